// The icons: icon 128, the frame's, made from MainFrame.png by the build.

#include "res/Resource.h"

#include "framework/ui/Icon.h"

#include <cstddef>

extern const unsigned char g_pngMainFrame[];
extern const std::size_t g_pngMainFrameSize;

namespace {

// Registered when the program loads; the library is linked whole so that this runs.
const bool g_bRegistered = (AfxRegisterIcon(IDR_MAINFRAME, g_pngMainFrame, g_pngMainFrameSize), true);

}  // namespace
