/*
 * Tests menus built from a registered table or by hand: how their items are found, who owns a
 * popup, and how a bar appears in a frame. A CMenu destroys its handle when it ends unless Detach
 * gave it up; appending a detached popup hands it to the new parent, which from then on destroys
 * it. CMenu::FromHandle returning null is how the tests see that a menu is gone. The last test
 * compares the framework's bar with the QMenuBar on screen.
 */
#include "framework/ui/CFrameWnd.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/MenuResource.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDM_NESTED = 7101;

// The first column is the depth. A row one deeper than a popup goes into it, and a smaller depth
// returns to an outer level: "&D" follows the two rows of "&Deeper" but is the fourth entry of
// "&One".
const AFX_MENU_ITEM g_nested[] = {
    {0, MF_POPUP, 0, u"&One"},
        {1, MF_STRING, 101, u"&A"},
        {1, MF_POPUP, 0, u"&Deeper"},
            {2, MF_STRING, 102, u"&B"},
            {2, MF_STRING | MF_GRAYED, 103, u"&C"},
        {1, MF_SEPARATOR, 0, nullptr},
        {1, MF_STRING | MF_CHECKED, 104, u"&D"},
    {0, MF_POPUP, 0, u"&Two"},
        {1, MF_STRING, 105, u"&E"},
};
const bool g_bRegistered = (AfxRegisterMenu(IDM_NESTED, g_nested, std::size(g_nested)), true);

// An item that is not found leaves the string empty, so the result is "" and not an error.
std::string Text(const CMenu& menu, UINT nItem, UINT nFlags)
{
    CString s;
    menu.GetMenuString(nItem, s, nFlags);
    return s.ToUtf8();
}

// Reads the captions from Qt, not from the CMenu, and so shows what the window displays. The peer
// must be a QMainWindow.
std::vector<std::string> BarTexts(CWnd& wnd)
{
    std::vector<std::string> texts;
    auto* pWindow = qobject_cast<QMainWindow*>(wnd.GetPeerWidget());
    for (QAction* a : pWindow->menuBar()->actions()) texts.push_back(a->text().toStdString());
    return texts;
}

TEST(CMenu, LoadMenuBuildsTheTableWithItsLevelsAndStates)
{
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDM_NESTED));
    ASSERT_EQ(bar.GetMenuItemCount(), 2u);
    EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&One");
    // An entry that opens a popup has no command ID and reports UINT(-1), while a separator
    // reports 0.
    EXPECT_EQ(bar.GetMenuItemID(0), UINT(-1));

    CMenu* pOne = bar.GetSubMenu(0);
    ASSERT_NE(pOne, nullptr);
    ASSERT_EQ(pOne->GetMenuItemCount(), 4u);
    EXPECT_EQ(pOne->GetMenuItemID(0), 101u);
    EXPECT_EQ(pOne->GetMenuItemID(2), 0u);  // the separator
    EXPECT_EQ(pOne->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
    // For a popup entry the item count sits above the low eight bits: "&Deeper" holds two items,
    // which gives MF_POPUP | 0x200.
    EXPECT_EQ(pOne->GetMenuState(1, MF_BYPOSITION), MF_POPUP | (2u << 8));
    EXPECT_EQ(pOne->GetMenuState(104, MF_BYCOMMAND), MF_CHECKED);

    // By command, an item is found in the popups too.
    EXPECT_EQ(Text(bar, 102, MF_BYCOMMAND), "&B");
    // The table only says MF_GRAYED, yet the state reads back with MF_DISABLED as well.
    EXPECT_EQ(bar.GetMenuState(103, MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(bar.GetMenuState(999, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(Text(bar, 999, MF_BYCOMMAND), "");

    // CheckMenuItem returns the state before the call. The table starts 104 checked, so the first
    // call returns MF_CHECKED and the second MF_UNCHECKED.
    EXPECT_EQ(bar.CheckMenuItem(104, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(bar.CheckMenuItem(104, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(bar.GetMenuState(104, MF_BYCOMMAND), MF_CHECKED);

    EXPECT_FALSE(CMenu().LoadMenu(7199));
    // The plain API call does not find the registered table; only CMenu::LoadMenu does.
    EXPECT_EQ(::LoadMenuW(nullptr, MAKEINTRESOURCE(IDM_NESTED)), nullptr);
}

TEST(CMenu, DeletingAPopupEntryDestroysThePopupAndWhatItHolds)
{
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDM_NESTED));
    // The handles are taken first, since the popups can't be reached through the bar once their
    // entry is deleted.
    HMENU hOne = bar.GetSubMenu(0)->m_hMenu;
    HMENU hDeeper = bar.GetSubMenu(0)->GetSubMenu(1)->m_hMenu;
    HMENU hTwo = bar.GetSubMenu(1)->m_hMenu;

    EXPECT_TRUE(bar.DeleteMenu(0, MF_BYPOSITION));
    EXPECT_EQ(CMenu::FromHandle(hOne), nullptr);
    EXPECT_EQ(CMenu::FromHandle(hDeeper), nullptr);
    ASSERT_EQ(bar.GetMenuItemCount(), 1u);
    EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&Two");

    // A plain item goes by command, from inside its popup.
    EXPECT_TRUE(bar.DeleteMenu(105, MF_BYCOMMAND));
    // Only the item went: its popup still exists, now empty.
    EXPECT_EQ(CMenu::FromHandle(hTwo)->GetMenuItemCount(), 0u);
    // One entry is left, so position 5 is out of range.
    EXPECT_FALSE(bar.DeleteMenu(5, MF_BYPOSITION));
}

TEST(CMenu, OwnershipFollowsAttachDetachAndAppend)
{
    HMENU hPopup = nullptr;
    {
        CMenu popup;
        ASSERT_TRUE(popup.CreatePopupMenu());
        hPopup = popup.m_hMenu;
    }
    EXPECT_EQ(CMenu::FromHandle(hPopup), nullptr);  // destroyed with its object

    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    {
        CMenu popup;
        popup.CreatePopupMenu();
        popup.AppendMenu(MF_STRING, 201, u"&Item");
        hPopup = popup.m_hMenu;
        // Detach is what keeps the popup alive: without it the destructor at the end of this block
        // would destroy the menu the bar has just taken.
        ASSERT_TRUE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), u"&Menu"));
    }
    ASSERT_NE(CMenu::FromHandle(hPopup), nullptr);  // the bar owns it now
    EXPECT_EQ(bar.GetSubMenu(0)->m_hMenu, hPopup);
    // A popup is an entry of one menu only, and a bar is no popup.
    EXPECT_FALSE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), u"again"));
    CMenu other;
    other.CreateMenu();
    // This menu comes from CreateMenu, not CreatePopupMenu, and is refused; it stays with its
    // object.
    EXPECT_FALSE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(other.m_hMenu), u"bar"));

    // Takes the appended popup along and clears the handle, after which appending fails.
    EXPECT_TRUE(bar.DestroyMenu());
    EXPECT_EQ(CMenu::FromHandle(hPopup), nullptr);
    EXPECT_EQ(bar.m_hMenu, nullptr);
    EXPECT_FALSE(bar.AppendMenu(MF_STRING, 1, u"x"));
}

TEST(CMenu, AMenuBarShowsInItsFrameAndFollowsItsChanges)
{
    auto* pFrame = new CFrameWnd;
    ASSERT_TRUE(pFrame->CreateEx(0, nullptr, u"menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDM_NESTED));
    ASSERT_TRUE(pFrame->SetMenu(&bar));
    EXPECT_EQ(pFrame->GetMenu(), &bar);
    EXPECT_EQ(BarTexts(*pFrame), (std::vector<std::string>{"&One", "&Two"}));

    bar.DeleteMenu(0, MF_BYPOSITION);
    CMenu popup;
    popup.CreatePopupMenu();
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), u"&Three");
    // The changes above are expected on screen after this call, as with the Windows API.
    pFrame->DrawMenuBar();
    EXPECT_EQ(BarTexts(*pFrame), (std::vector<std::string>{"&Two", "&Three"}));

    // A plain window has no menu bar.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, u"plain", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    CMenu bar2;
    bar2.CreateMenu();
    // The refused bar stays usable and is given to the frame below.
    EXPECT_FALSE(plain.SetMenu(&bar2));
    EXPECT_EQ(plain.GetMenu(), nullptr);

    // SetMenu leaves the menu it replaces alive; a destroyed bar leaves the window.
    ASSERT_TRUE(pFrame->SetMenu(&bar2));
    EXPECT_NE(CMenu::FromHandle(bar.m_hMenu), nullptr);
    // bar2 has no entries yet, so an empty list proves that the old captions are gone.
    EXPECT_TRUE(BarTexts(*pFrame).empty());
    bar2.DestroyMenu();
    EXPECT_EQ(pFrame->GetMenu(), nullptr);
    pFrame->DestroyWindow();
}

}  // namespace
