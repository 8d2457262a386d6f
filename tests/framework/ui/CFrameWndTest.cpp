/*
 * Tests frame windows through both the framework's calls and the Qt widgets beneath them. A menu
 * and its strings are registered before the tests run; CTestFrame then loads itself from them with
 * LoadFrame and builds a pane and a status bar while it is being created. A command goes from a
 * QAction, by way of a posted message, to the frame's message map and then to the application's,
 * so Pump() has to run before its effect can be seen. Frames are made with new, and destroying the
 * window deletes the object, so a frame pointer is dead after DestroyWindow or WM_CLOSE.
 */
#include "framework/core/StringTable.h"
#include "framework/ui/CCmdUI.h"
#include "framework/ui/CFrameWnd.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/CStatusBar.h"
#include "framework/ui/CWinApp.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/Cursor.h"
#include "framework/ui/Icon.h"
#include "framework/ui/IconImpl.h"
#include "framework/ui/InstanceHandle.h"
#include "framework/ui/MenuResource.h"
#include "framework/ui/WndClass.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

// LoadFrame(IDR_TEST) uses this one number for both the menu and the caption string.
constexpr UINT IDR_TEST = 7200;
constexpr UINT ID_FRAME_CMD = 7201;     // handled by the frame
constexpr UINT ID_APP_CMD = 7202;       // handled by the application
constexpr UINT ID_NOBODY_CMD = 7203;    // handled by nobody
constexpr UINT ID_CHECKED_CMD = 7204;   // only an update handler, which checks it
constexpr UINT ID_REFUSED_CMD = 7205;   // handled, but its update handler disables it

// The first column is the nesting depth: rows of depth 1 belong to the popup of depth 0 above
// them. The tests address items by position and the separator counts, so Nobody is 3, Checked 4
// and Refused 5; adding a row in the middle shifts those indices.
const AFX_MENU_ITEM g_menu[] = {
    {0, MF_POPUP, 0, u"&Test"},
        {1, MF_STRING, ID_FRAME_CMD, u"&Frame"},
        {1, MF_STRING, ID_APP_CMD, u"&App"},
        {1, MF_SEPARATOR, 0, nullptr},
        {1, MF_STRING, ID_NOBODY_CMD, u"&Nobody"},
        {1, MF_STRING, ID_CHECKED_CMD, u"&Checked"},
        {1, MF_STRING, ID_REFUSED_CMD, u"&Refused"},
};
// For a command, the text before the line break is the status bar prompt. ID_NOBODY_CMD is left
// out on purpose of the prompt test, which expects "Ready" for an item without a string.
const AFX_STRING_ENTRY g_strings[] = {
    {IDR_TEST, u"Test Frame"},
    {ID_FRAME_CMD, u"Does the frame's thing\nFrame"},
    {ID_APP_CMD, u"Does the application's thing"},
};
// The comma operator makes both registrations run while this constant is initialized, before main
// starts any test; the value itself is just true.
const bool g_bRegistered = (AfxRegisterMenu(IDR_TEST, g_menu, std::size(g_menu)),
                            AfxRegisterStringTable(g_strings, std::size(g_strings)), true);

// Handling one event can queue another, such as a layout after a resize, so several rounds are
// run. It does not wait for a condition: work that needs time to pass is not covered.
void Pump()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class CTestApp : public CWinApp {
public:
    // Constructing the object is enough for frames to find it as the application; no test calls
    // Run.
    CTestApp() : CWinApp(u"FrameTest") {}
    int m_nAppCommands = 0;
    void OnAppCommand() { ++m_nAppCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_APP_CMD, OnAppCommand)
END_MESSAGE_MAP()

// A frame with a client pane and a status bar, as applications build them; it reports its end.
class CTestFrame : public CFrameWnd {
public:
    // The flag pointed to must outlive the frame, since the destructor writes to it; null means
    // nobody is told.
    explicit CTestFrame(bool* pbDeleted = nullptr, bool bOwnClass = false) : m_pbDeleted(pbDeleted), m_bOwnClass(bOwnClass) {}
    ~CTestFrame() override
    {
        if (m_pbDeleted) *m_pbDeleted = true;
    }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The class has to be filled in before the base call. Registered without an icon, it
        // leaves the frame with none, even when LoadFrame names a resource that has one.
        if (m_bOwnClass) cs.lpszClass = AfxRegisterWndClass(0);
        return CFrameWnd::PreCreateWindow(cs);
    }

    CWnd m_wndPane;
    CStatusBar m_wndStatusBar;
    int m_nFrameCommands = 0;

protected:
    // Returning -1 makes the creation fail, so a successful LoadFrame also proves that the pane
    // and the bar exist.
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
        // The empty rectangle is enough, because the frame's layout sizes the child with this ID
        // to fill the client area.
        if (!m_wndPane.CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this,
                                AFX_IDW_PANE_FIRST))
            return -1;
        // Pane 0, the separator, takes the messages; the other three show the strings of their
        // IDs.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
        return 0;
    }
    void OnFrameCommand() { ++m_nFrameCommands; }
    // This command has no ON_COMMAND entry, and such items are greyed by default. The explicit
    // Enable() keeps the item available, so that only the check mark shows in its state.
    void OnUpdateChecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); pCmdUI->Enable(); }
    void OnUpdateRefused(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // Does nothing, but its presence counts: with a handler in the map, the item can be greyed
    // only by OnUpdateRefused.
    void OnRefused() {}

    DECLARE_MESSAGE_MAP()

private:
    bool* m_pbDeleted;
    bool m_bOwnClass;
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_FRAME_CMD, OnFrameCommand)
    ON_UPDATE_COMMAND_UI(ID_CHECKED_CMD, OnUpdateChecked)
    ON_COMMAND(ID_REFUSED_CMD, OnRefused)
    ON_UPDATE_COMMAND_UI(ID_REFUSED_CMD, OnUpdateRefused)
END_MESSAGE_MAP()

QMainWindow* Widget(CWnd* pWnd)
{
    // Null for a window whose peer is not a QMainWindow, so the callers pass frames only.
    return qobject_cast<QMainWindow*>(pWnd->GetPeerWidget());
}

// nIndex counts the entries of the menu bar and must be in range, as QList::at requires.
QMenu* Popup(CWnd* pFrame, int nIndex)
{
    return Widget(pFrame)->menuBar()->actions().at(nIndex)->menu();
}

TEST(CFrameWnd, LoadFrameTakesCaptionMenuAndClassIconAndStaysHidden)
{
    bool bDeleted = false;
    // On the heap because the frame deletes itself when its window ends; a local object would be
    // destroyed twice.
    auto* pFrame = new CTestFrame(&bDeleted);
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    EXPECT_EQ(pFrame->GetWindowText(), u"Test Frame");
    EXPECT_FALSE(pFrame->IsWindowVisible());
    CMenu* pMenu = pFrame->GetMenu();
    ASSERT_NE(pMenu, nullptr);
    // The bar holds the single entry "&Test"; its popup holds six, the separator included.
    ASSERT_EQ(pMenu->GetMenuItemCount(), 1u);
    EXPECT_EQ(pMenu->GetSubMenu(0)->GetMenuItemCount(), 6u);
    // There is no icon IDR_TEST; with icon 128 the class icon is the window's icon.
    EXPECT_TRUE(Widget(pFrame)->windowIcon().isNull());
    // Without a given size the frame takes three quarters of the free screen area in each
    // direction: 1920 x 1040 gives 1440 x 780.
    QSize expected = QGuiApplication::primaryScreen()->availableGeometry().size() * 3 / 4;
    EXPECT_EQ(Widget(pFrame)->size(), expected);
    pFrame->DestroyWindow();
    EXPECT_TRUE(bDeleted);

    auto* pIconFrame = new CTestFrame;
    ASSERT_TRUE(pIconFrame->LoadFrame(128));
    EXPECT_FALSE(Widget(pIconFrame)->windowIcon().isNull());
    pIconFrame->DestroyWindow();

    // The same number 128 with a class of the frame's own: no icon appears, so it comes with the
    // default class and not from LoadFrame alone.
    auto* pOwnClass = new CTestFrame(nullptr, true);
    ASSERT_TRUE(pOwnClass->LoadFrame(128));
    EXPECT_TRUE(Widget(pOwnClass)->windowIcon().isNull());
    pOwnClass->DestroyWindow();
}

TEST(CFrameWnd, ThePaneFillsTheClientAreaAboveTheStatusBarInsideItsEdge)
{
    auto* pFrame = new CTestFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST));
    pFrame->ShowWindow(SW_SHOW);
    // Growing first and then shrinking shows that the layout follows in both directions.
    for (QSize size : {QSize(400, 300), QSize(640, 480), QSize(320, 200)}) {
        Widget(pFrame)->resize(size);
        Pump();
        QWidget* pPane = pFrame->m_wndPane.GetPeerWidget();
        QWidget* pBar = pFrame->m_wndStatusBar.GetPeerWidget();
        QWidget* pMenuBar = Widget(pFrame)->menuBar();
        EXPECT_EQ(pPane->parentWidget(), Widget(pFrame));
        // The client edge is two pixels wide and lies outside the pane's widget: for a width of
        // 400 the pane starts at 2 and is 396 wide.
        EXPECT_EQ(pPane->x(), 2);
        EXPECT_EQ(pPane->width(), size.width() - 4);
        // QRect::bottom() is the last row inside, so + 1 gives the first row below and + 2 skips
        // the edge. A menu bar 20 high at y = 0 has bottom 19, which puts the pane at 22.
        EXPECT_EQ(pPane->y(), pMenuBar->geometry().bottom() + 1 + 2);
        EXPECT_EQ(pPane->geometry().bottom() + 1 + 2, pBar->y());
        EXPECT_EQ(pBar->geometry().bottom() + 1, size.height());
    }
    EXPECT_EQ(pFrame->GetDlgItem(AFX_IDW_PANE_FIRST), &pFrame->m_wndPane);
    pFrame->DestroyWindow();
}

TEST(CFrameWnd, CommandsGoToTheFrameThenTheApplication)
{
    CTestApp app;
    auto* pFrame = new CTestFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST));
    QMenu* pPopup = Popup(pFrame, 0);
    // Index 2 is the separator, hence the jump from 1 to 3.
    pPopup->actions().at(0)->trigger();  // Frame
    pPopup->actions().at(1)->trigger();  // App
    pPopup->actions().at(3)->trigger();  // Nobody
    // The commands come after the menu has closed, as posted messages.
    EXPECT_EQ(pFrame->m_nFrameCommands, 0);
    Pump();
    EXPECT_EQ(pFrame->m_nFrameCommands, 1);
    EXPECT_EQ(app.m_nAppCommands, 1);

    AFX_CMDHANDLERINFO info;
    // Given an info structure, OnCmdMsg only looks the handler up and records its target. That is
    // why the application's count is still 1 below.
    EXPECT_TRUE(pFrame->OnCmdMsg(ID_APP_CMD, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &app);
    EXPECT_FALSE(pFrame->OnCmdMsg(ID_NOBODY_CMD, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(app.m_nAppCommands, 1);
    pFrame->DestroyWindow();
}

TEST(CFrameWnd, BeforeAPopupOpensItsItemsAreUpdatedAndUnhandledOnesDisabled)
{
    struct Case {
        const char* name;
        bool withApp;
        UINT expected[6];  // GetMenuState by position
    };
    constexpr UINT kOff = MF_GRAYED | MF_DISABLED;
    // Only position 1 differs: without an application nobody handles App, so it is greyed too.
    // Checked is MF_CHECKED alone because its update handler enables it.
    const Case cases[] = {
        {"withApp", true, {0, 0, MF_SEPARATOR, kOff, MF_CHECKED, kOff}},
        {"withoutApp", false, {0, kOff, MF_SEPARATOR, kOff, MF_CHECKED, kOff}},
    };
    for (const Case& c : cases) {
        // Destroyed at the end of each round, so the second case really runs without an
        // application.
        std::unique_ptr<CTestApp> pApp(c.withApp ? new CTestApp : nullptr);
        auto* pFrame = new CTestFrame;
        ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST));
        pFrame->ShowWindow(SW_SHOW);
        QMenu* pPopup = Popup(pFrame, 0);
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        pPopup->popup(QPoint(10, 10));
        Pump();
        CMenu* pMenu = pFrame->GetMenu()->GetSubMenu(0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(pMenu->GetMenuState(UINT(i), MF_BYPOSITION), c.expected[i]) << c.name << " " << i;
        // The states must have reached the Qt actions too, not only the CMenu.
        EXPECT_TRUE(pPopup->actions().at(4)->isChecked()) << c.name;
        EXPECT_FALSE(pPopup->actions().at(3)->isEnabled()) << c.name;
        pPopup->hide();
        pFrame->DestroyWindow();
    }
}

TEST(CFrameWnd, TheMessagePaneShowsAHighlightedItemsPromptElseReady)
{
    auto* pFrame = new CTestFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST));
    pFrame->ShowWindow(SW_SHOW);
    CStatusBar& bar = pFrame->m_wndStatusBar;
    EXPECT_EQ(bar.GetPaneText(0), u"Ready");
    EXPECT_EQ(bar.GetWindowText(), u"Ready");

    QMenu* pPopup = Popup(pFrame, 0);
    pPopup->popup(QPoint(10, 10));
    Pump();
    // hover() emits the signal directly, without a mouse, and the pane changes within the call, so
    // no Pump() is needed.
    pPopup->actions().at(0)->hover();
    EXPECT_EQ(bar.GetPaneText(0), u"Does the frame's thing");  // up to the line break
    pPopup->actions().at(1)->hover();
    EXPECT_EQ(bar.GetPaneText(0), u"Does the application's thing");
    pPopup->actions().at(3)->hover();  // no prompt of its own
    EXPECT_EQ(bar.GetPaneText(0), u"Ready");
    // Puts a prompt back first; otherwise the pane would already say "Ready" and closing the menu
    // would prove nothing.
    pPopup->actions().at(0)->hover();
    pPopup->hide();
    Pump();
    EXPECT_EQ(bar.GetPaneText(0), u"Ready");

    pFrame->SetMessageText(u"Something else");
    EXPECT_EQ(bar.GetPaneText(0), u"Something else");
    // Given an ID instead of a text, it shows the string registered under that ID.
    pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(bar.GetPaneText(0), u"Ready");
    pFrame->DestroyWindow();
}

TEST(CStatusBar, IndicatorsShowTheirStringsDimmedAndMissingStringsFail)
{
    auto* pFrame = new CTestFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST));
    CStatusBar& bar = pFrame->m_wndStatusBar;
    ASSERT_EQ(bar.GetCount(), 4);
    const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    const char16_t* texts[] = {u"Ready", u"CAP", u"NUM", u"SCRL"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.GetItemID(i), ids[i]);
        EXPECT_EQ(bar.GetPaneText(i), texts[i]);
        // The indicators start out dimmed; only the message pane, index 0, is not.
        EXPECT_EQ((bar.GetPaneStyle(i) & SBPS_DISABLED) != 0, i > 0);
    }
    auto labels = bar.GetPeerWidget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4);
    // Labels are told apart by their text, so the order findChildren returns them in does not
    // matter.
    for (QLabel* pLabel : labels) EXPECT_EQ(pLabel->isEnabled(), pLabel->text() == "Ready");

    // No string has the ID 7299, and one missing string makes the whole call fail.
    const UINT unknown[] = {ID_SEPARATOR, 7299};
    EXPECT_FALSE(bar.SetIndicators(unknown, 2));
    pFrame->DestroyWindow();
}

TEST(CFrameWnd, CloseEndsTheMainWindowAndWithItTheObject)
{
    CTestApp app;
    bool bDeleted = false;
    auto* pFrame = new CTestFrame(&bDeleted);
    app.m_pMainWnd = pFrame;
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST));
    // Both handles are copied now because pFrame is dangling after WM_CLOSE.
    HWND hWnd = pFrame->m_hWnd;
    HMENU hMenu = pFrame->GetMenu()->m_hMenu;
    // SendMessage returns after the close has been handled, so the checks can follow without
    // pumping.
    pFrame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(bDeleted);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(CMenu::FromHandle(hMenu), nullptr);  // the menu bar went with the window
}

}  // namespace
