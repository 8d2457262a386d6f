// The icons: icon 128, the frame's, made from MainFrame.png by the build.

#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/ui/Icon.h"

#include <cstddef>

extern const unsigned char g_pngMainFrame[];
extern const std::size_t g_pngMainFrameSize;

void RegisterIcons()
{
    AfxRegisterIcon(IDR_MAINFRAME, g_pngMainFrame, g_pngMainFrameSize);
}
