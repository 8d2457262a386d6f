#include "framework/core/CHeadlessTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_TEST = WM_USER + 7;

// Posts from several threads at once: every post that says TRUE arrives exactly once, and the
// messages of one thread arrive in the order it posted them.
TEST(PostMessage, FromManyThreadsKeepsEachThreadsOrder)
{
    constexpr int nThreads = 4, nPosts = 5000;
    CHeadlessTarget target;
    std::vector<std::thread> posters;
    std::atomic<int> nAccepted{0};
    for (int t = 0; t < nThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < nPosts; ++i)
                if (PostMessage(target.GetSafeHwnd(), WM_TEST, WPARAM(t), LPARAM(i))) nAccepted.fetch_add(1);
        });
    for (std::thread& t : posters) t.join();

    EXPECT_EQ(nAccepted.load(), nThreads * nPosts);
    EXPECT_EQ(target.Count(), size_t(nThreads * nPosts));
    std::vector<LPARAM> next(nThreads, 0);
    for (const CPostedMessage& m : target.Messages()) {
        ASSERT_EQ(m.message, WM_TEST);
        ASSERT_LT(m.wParam, WPARAM(nThreads));
        ASSERT_EQ(m.lParam, next[m.wParam]) << "thread " << m.wParam;
        ++next[m.wParam];
    }
}

// A handle destroyed while a worker posts to it: once DestroyHandle has returned nothing more
// reaches the target, and every later post says FALSE, as for a window that has closed.
TEST(PostMessage, NothingArrivesOnceTheHandleIsGone)
{
    CHeadlessTarget target;
    target.SetKeepMessages(FALSE);
    const HWND hWnd = target.GetSafeHwnd();
    std::atomic<bool> bGone{false};
    std::atomic<int> nLate{0};
    target.SetOnPost([&](const CPostedMessage&) {
        if (bGone.load()) nLate.fetch_add(1);
    });
    std::atomic<int> nAccepted{0}, nRefused{0};
    std::atomic<bool> bStarted{false};
    std::thread poster([&] {
        // Until well after the end: the loop stops only on refusals.
        for (int i = 0; nRefused.load() < 1000; ++i) {
            if (PostMessage(hWnd, WM_TEST, 0, i)) nAccepted.fetch_add(1);
            else nRefused.fetch_add(1);
            bStarted.store(true);
        }
    });
    while (!bStarted.load()) std::this_thread::yield();
    target.DestroyHandle();
    bGone.store(true);
    poster.join();

    EXPECT_EQ(nLate.load(), 0);
    EXPECT_GT(nRefused.load(), 0);
    EXPECT_EQ(target.Count(), size_t(nAccepted.load()));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_FALSE(PostMessage(hWnd, WM_TEST, 0, 0));
}

// Handles are never reused: a message meant for a closed window never reaches a newer one.
TEST(PostMessage, AClosedHandleNeverNamesANewerTarget)
{
    HWND hOld;
    {
        CHeadlessTarget old;
        hOld = old.GetSafeHwnd();
        EXPECT_TRUE(IsWindow(hOld));
    }
    std::vector<std::unique_ptr<CHeadlessTarget>> targets;
    for (int i = 0; i < 100; ++i) {
        targets.push_back(std::make_unique<CHeadlessTarget>());
        EXPECT_NE(targets.back()->GetSafeHwnd(), hOld);
    }
    EXPECT_FALSE(PostMessage(hOld, WM_TEST, 0, 0));
    EXPECT_FALSE(PostMessage(nullptr, WM_TEST, 0, 0));
    for (const auto& t : targets) EXPECT_EQ(t->Count(), 0u);
}

// A waiter on another thread sees a message posted after it began to wait.
TEST(PostMessage, WaitForWakesOnTheMessage)
{
    CHeadlessTarget target;
    std::thread poster([&] {
        PostMessage(target.GetSafeHwnd(), WM_TEST + 1, 0, 0);
        PostMessage(target.GetSafeHwnd(), WM_TEST, 1, 2);
    });
    EXPECT_TRUE(target.WaitFor(WM_TEST));
    poster.join();
    ASSERT_EQ(target.Messages().size(), 2u);
    EXPECT_EQ(target.Messages().back().lParam, 2);
}

}  // namespace
