// Dialog 100, "About Tarvex for File": the icon, the name and version, the legal notice, the
// contact address (made a mail link by the dialog) and a paragraph that a language file replaces.

#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/ui/DialogTemplate.h"

namespace {

const AFX_DLGITEM g_items[] = {
    {WC_STATIC, IDC_STATIC, MAKEINTRESOURCE(IDR_MAINFRAME), 11, 17, 20, 20, SS_ICON},
    {WC_STATIC, IDC_STATIC, u"Tarvex for File     V1.6", 39, 10, 116, 8, SS_LEFT | SS_NOPREFIX | WS_GROUP},
    {WC_STATIC, IDC_STATIC, u"Copyright (C) 2019-2026", 39, 29, 107, 10, SS_LEFT | WS_GROUP},
    {WC_BUTTON, IDOK, u"OK", 267, 148, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {WC_STATIC, IDC_STATIC, u"All rights reserved.", 239, 29, 88, 10, SS_LEFT | WS_GROUP},
    // A tab stop: what the mouse can open, the keyboard can reach and open too.
    {WC_STATIC, IDC_CONTACT_LINK, u"tarvex@example.org", 151, 29, 72, 10, SS_LEFT | WS_GROUP | WS_TABSTOP},
    {WC_STATIC, IDC_DESCRIPTION,
     u"Thank you for using Tarvex for File. We make other small applications too. To find them, "
     u"open the application store of your system and look for the maker of Tarvex.",
     9, 66, 317, 70, SS_LEFT | WS_GROUP, WS_EX_STATICEDGE},
};

const AFX_DLGTEMPLATE g_template = {
    IDD_ABOUTBOX, u"About Tarvex for File", u"MS Sans Serif", 8, 337, 172,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    g_items, sizeof g_items / sizeof g_items[0],
};

}  // namespace

void RegisterAboutDialog()
{
    AfxRegisterDialogTemplate(&g_template);
}
