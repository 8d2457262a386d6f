/*
 * Passes the string to the shell's open verb, with the desktop as parent window.
 */
#include "controls/CLinkString.h"

#include "framework/ui/Desktop.h"
#include "framework/ui/Shell.h"

HINSTANCE CLinkString::Launch() const
{
    if (IsEmpty()) return nullptr;
    return ShellExecuteW(GetDesktopWindow(), u"open", GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}
