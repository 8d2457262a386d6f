// The menus: menu 128, the frame's menu bar while no language file is loaded.

#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/ui/MenuResource.h"

namespace {

const AFX_MENU_ITEM g_menuMainFrame[] = {
    {0, MF_POPUP, 0, u"&File"},
        {1, MF_STRING, ID_FILE_COMMINUTE, u"File &Comminute"},
        {1, MF_STRING, ID_FILE_MERGE, u"File &Merge"},
        {1, MF_SEPARATOR, 0, nullptr},
        {1, MF_STRING, ID_APP_EXIT, u"E&xit"},
    {0, MF_POPUP, 0, u"&Help"},
        {1, MF_STRING, ID_APP_ABOUT, u"&About Tarvex for Doc"},
};

}  // namespace

void RegisterMenus()
{
    AfxRegisterMenu(IDR_MAINFRAME, g_menuMainFrame, sizeof g_menuMainFrame / sizeof g_menuMainFrame[0]);
}
