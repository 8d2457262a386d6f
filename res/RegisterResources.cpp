#include "res/RegisterResources.h"

#include "res/ResourceParts.h"

void RegisterResources()
{
    // A second call would hand out new icon handles for the same icon.
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    RegisterStringTable();
    RegisterMenus();
    RegisterIcons();
    RegisterAboutDialog();
    RegisterComminuteDialog();
    RegisterMergeDialog();
}
