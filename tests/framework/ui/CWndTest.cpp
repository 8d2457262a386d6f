/*
 * Tests how a window receives messages, commands and timer ticks, and how its text converts to
 * numbers. Small CWnd subclasses record what their message maps deliver, and the tests pump the Qt
 * event loop until enough has arrived. The windows here are local objects: DestroyWindow ends the
 * window but leaves the object, so its records can still be read to show that nothing came in
 * afterwards.
 */
#include "framework/ui/CWnd.h"
#include "support/gui/GuiDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_TEST_PING = WM_USER + 7;

class CPingWnd : public CWnd {
public:
    // Needs no lock although another thread posts: the handler fills it on the thread that pumps.
    std::vector<WPARAM> m_received;
    int m_nCommands = 0;
    LRESULT OnPing(WPARAM w, LPARAM) { m_received.push_back(w); return 0; }
    void OnPingCommand() { ++m_nCommands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPingWnd, CWnd)
    ON_MESSAGE(WM_TEST_PING, OnPing)
    ON_COMMAND(4242, OnPingCommand)
END_MESSAGE_MAP()

TEST(CWndMessages, PostedFromAnotherThreadArriveInOrderAndStopWithTheWindow)
{
    CPingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"ping", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    HWND h = wnd.m_hWnd;
    // The worker gets only a copy of the handle and never touches the CWnd object.
    std::thread worker([h] {
        for (WPARAM i = 1; i <= 1000; ++i) ::PostMessage(h, WM_TEST_PING, i, 0);
    });
    // Joining before pumping means that all 1000 posts are made without the receiver handling
    // events meanwhile.
    worker.join();
    PumpUntil([&] { return wnd.m_received.size() == 1000; });
    ASSERT_EQ(wnd.m_received.size(), 1000u);
    // The values start at 1, so index 0 must hold 1 and index 999 must hold 1000; a lost, doubled
    // or swapped message breaks the row.
    for (WPARAM i = 0; i < 1000; ++i) ASSERT_EQ(wnd.m_received[i], i + 1);

    ::PostMessage(h, WM_TEST_PING, 5000, 0);
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_FALSE(::PostMessage(h, WM_TEST_PING, 1, 0));
    QApplication::processEvents();
    EXPECT_EQ(wnd.m_received.size(), 1000u);  // the one queued before the end is dropped too
}

TEST(CWndMessages, CommandsReachTheMapAndUnknownOnesDoNot)
{
    CPingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"cmd", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // The low word carries the command ID; the high word 0 is the notification code of a menu
    // command.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(4242, 0), 0);
    EXPECT_EQ(wnd.m_nCommands, 1);
    EXPECT_FALSE(wnd.OnCmdMsg(4243, CN_COMMAND, nullptr, nullptr));
    AFX_CMDHANDLERINFO info;
    // With an info structure the handler is found but not run, so the count stays at 1.
    EXPECT_TRUE(wnd.OnCmdMsg(4242, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &wnd);
    EXPECT_EQ(wnd.m_nCommands, 1);
}

class CTimerWnd : public CWnd {
public:
    std::vector<UINT_PTR> m_ticks;
    void OnTimer(UINT_PTR nIDEvent) { m_ticks.push_back(nIDEvent); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTimerWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// Two timers tick with their own IDs, a killed one stops, and none ticks once the window is gone.
TEST(CWndMessages, TimersTickWithTheirIDsUntilKilledOrTheWindowEnds)
{
    CTimerWnd wnd;
    // 0 is the failure result of SetTimer, here for want of a window and below because 0 is no
    // valid timer ID.
    EXPECT_EQ(wnd.SetTimer(7, 10), 0u);  // no window yet
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"timer", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_EQ(wnd.SetTimer(0, 10), 0u);
    ASSERT_EQ(wnd.SetTimer(7, 10), 7u);
    ASSERT_EQ(wnd.SetTimer(9, 10), 9u);
    auto count = [&](UINT_PTR n) { return std::count(wnd.m_ticks.begin(), wnd.m_ticks.end(), n); };
    // Waits for counts instead of a fixed time, so a slow machine does not fail; two ticks of each
    // show that the timers repeat.
    EXPECT_TRUE(PumpUntil([&] { return count(7) >= 2 && count(9) >= 2; }));

    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    const auto nSevens = count(7);
    const auto nNines = count(9);
    // Timer 9 serves as the clock: both have a 10 ms period, so after three more of its ticks a
    // living timer 7 would have shown up as well.
    EXPECT_TRUE(PumpUntil([&] { return count(9) >= nNines + 3; }));
    EXPECT_EQ(count(7), nSevens);

    wnd.DestroyWindow();
    const size_t nTicks = wnd.m_ticks.size();
    // Long enough for about six periods of 10 ms, had a timer survived the window.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < tEnd) QApplication::processEvents();
    EXPECT_EQ(wnd.m_ticks.size(), nTicks);
}

class CLineEditWnd : public CWnd {
protected:
    // Gives the window a line edit as its peer, so its text is that of a real field. The Qt parent
    // owns the widget.
    QWidget* CreatePeerWidget(const CREATESTRUCT&, QWidget* pParent) override { return new QLineEdit(pParent); }
};

TEST(CWndText, GetDlgItemIntFollowsTheConversionRules)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    CLineEditWnd edit;
    ASSERT_TRUE(edit.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 12), &parent, 1002));
    ASSERT_EQ(parent.GetDlgItem(1002), &edit);

    struct Case { const char16_t* text; BOOL bSigned; UINT value; BOOL ok; };
    // Failure always gives 0, so only the flag tells "" from "0". Leading spaces are skipped, but
    // one trailing letter spoils the number. Signed input ends at 2147483647, where one more
    // fails; a signed -3 comes back as its bit pattern 4294967293, and unsigned input refuses the
    // minus sign.
    const Case cases[] = {
        {u"", TRUE, 0, FALSE},
        {u"0", TRUE, 0, TRUE},
        {u"42", TRUE, 42, TRUE},
        {u"  7", TRUE, 7, TRUE},
        {u"12a", TRUE, 0, FALSE},
        {u"2147483647", TRUE, 2147483647u, TRUE},
        {u"2147483648", TRUE, 0, FALSE},
        {u"-3", TRUE, UINT(-3), TRUE},
        {u"-3", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE},
        {u"99999999999", FALSE, 0, FALSE},
    };
    for (const auto& c : cases) {
        edit.SetWindowText(c.text);
        // Neither TRUE nor FALSE, so a call that forgot to write the flag would be noticed.
        BOOL ok = -1;
        EXPECT_EQ(parent.GetDlgItemInt(1002, &ok, c.bSigned), c.value) << CString(c.text).ToUtf8();
        EXPECT_EQ(ok, c.ok) << CString(c.text).ToUtf8();
    }
    // The signed flag decides the text: the same bits would read 4294967293 as an unsigned number.
    parent.SetDlgItemInt(1002, UINT(-3), TRUE);
    EXPECT_EQ(edit.GetWindowText(), CString(u"-3"));
    parent.DestroyWindow();
    EXPECT_EQ(edit.m_hWnd, nullptr);  // children end with their parent
}

}  // namespace
