// Icon resources: loading them by ID, sharing the loaded icon, and setting one on a window.

#include "framework/ui/CWnd.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Icon.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/InstanceHandle.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks that repeated loads of one icon ID give the same handle, that DestroyIcon refuses this
// shared icon but accepts a copy of it, and that an ID without a usable image gives null. The
// shared handle then goes to a window through WM_SETICON.
TEST(LoadIconW, ResourceIconsAreSharedAndOutliveDestroyIcon)
{
    HICON hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(128));
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(128)), hIcon);
    EXPECT_FALSE(hIcon->icon.isNull());
    EXPECT_EQ(hIcon->icon.availableSizes().value(0), QSize(64, 64));
    EXPECT_FALSE(::DestroyIcon(hIcon));
    EXPECT_FALSE(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(128))->icon.isNull());
    HICON hCopy = ::CopyIcon(hIcon);
    EXPECT_TRUE(::DestroyIcon(hCopy));

    EXPECT_EQ(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(7298)), nullptr);
    EXPECT_EQ(::LoadIconW(nullptr, MAKEINTRESOURCE(128)), nullptr);
    // The ID is registered but its bytes cannot be decoded, which must look to the caller like an
    // ID that was not registered at all. The array is static because nothing here takes the
    // registration back.
    static const unsigned char notPng[] = {'G', 'I', 'F', '8'};
    AfxRegisterIcon(7297, notPng, sizeof notPng);
    EXPECT_EQ(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(7297)), nullptr);

    // WM_SETICON makes it the window's icon and hands back the one it replaces.
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"icon", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // The window had no icon yet, so the first message returns 0; the second returns the handle
    // set by the first.
    EXPECT_EQ(wnd.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon)), 0);
    EXPECT_FALSE(wnd.GetPeerWidget()->windowIcon().isNull());
    EXPECT_EQ(wnd.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon)), reinterpret_cast<LRESULT>(hIcon));
}

}  // namespace
