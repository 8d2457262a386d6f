// CFileFlusher with real files and real refusals: the kernel will not flush a character device
// (fsync of /dev/null fails with EINVAL), which stands for a disk that fails a write-back.

#include "support/TempDir.h"

#include "framework/core/CFileFlusher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

size_t OpenHandles()
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.path().filename() != "." ? 1 : 0;
    return n;
}

// Polls cond until it holds; false when it has not in a minute. Waits for the thread, times nothing.
bool Eventually(const std::function<bool()>& cond)
{
    for (int i = 0; i < 60000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

const auto kNeverStopped = [] { return FALSE; };

// What the flusher is handed, in order: a regular file, or /dev/null where it is to fail.
struct FlushCase {
    const char* name;
    std::vector<bool> failing;
    size_t nDurable;  // files on the disk when it is over
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

const FlushCase kCases[] = {
    {"none", {}, 0},
    {"one", {false}, 1},
    {"many", {false, false, false, false, false, false, false, false}, 8},
    {"firstFails", {true, false, false}, 0},
    {"middleFails", {false, false, true, false}, 2},
    {"lastFails", {false, false, true}, 2},
};

class FileFlusherRuns : public testing::TestWithParam<FlushCase> {};

// Files are flushed in order; the count stops at the first failure, which names its file, and the
// files after it are not flushed. The writer's own handles stay open and its files as they were.
TEST_P(FileFlusherRuns, FlushesInOrderUpToTheFirstFailure)
{
    const FlushCase& c = GetParam();
    TempDir dir;
    const size_t nHandlesBefore = OpenHandles();
    std::vector<int> fds;
    std::vector<std::string> paths;
    {
        CFileFlusher flusher;
        ASSERT_TRUE(flusher.Start());
        for (size_t i = 0; i < c.failing.size(); ++i) {
            const std::string path = c.failing[i] ? "/dev/null" : dir.file("chip" + std::to_string(i));
            if (!c.failing[i]) WriteFile(path, PatternBytes(70000 + i, i));
            fds.push_back(::open(path.c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_GE(fds.back(), 0);
            paths.push_back(path);
            CFileException e;
            ASSERT_TRUE(flusher.Add(fds.back(), CString::FromUtf8(path), &e)) << e.GetErrorMessage().ToUtf8();
        }
        const bool bFails = std::find(c.failing.begin(), c.failing.end(), true) != c.failing.end();
        EXPECT_EQ(flusher.WaitAll(kNeverStopped), bFails ? FALSE : TRUE);
        EXPECT_EQ(flusher.GetDurable(), c.nDurable);
        CFileException e;
        EXPECT_EQ(flusher.IsSound(&e), bFails ? FALSE : TRUE);
        if (bFails) {
            EXPECT_EQ(e.m_lOsError, EINVAL);
            EXPECT_EQ(e.m_strFileName.ToUtf8(), "/dev/null");
        }
        for (int fd : fds) EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the writer's handle is its own";
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!c.failing[i]) {
            EXPECT_TRUE(ReadFile(paths[i]) == PatternBytes(70000 + i, i)) << paths[i];
        }
    }
    for (int fd : fds) ::close(fd);
    EXPECT_TRUE(Eventually([&] { return OpenHandles() == nHandlesBefore; })) << "the duplicates are closed";
}

INSTANTIATE_TEST_SUITE_P(Queues, FileFlusherRuns, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A stop ends the wait without a failure, and an abandoned flusher lets go of every handle it was
// given, the queued ones too, without the writer waiting for it.
TEST(FileFlusher, StopAndAbandonLeaveNoHandle)
{
    TempDir dir;
    const size_t nHandlesBefore = OpenHandles();
    {
        CFileFlusher flusher;
        ASSERT_TRUE(flusher.Start());
        for (int i = 0; i < 20; ++i) {
            const std::string path = dir.file("chip" + std::to_string(i));
            WriteFile(path, PatternBytes(300000, i));
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_TRUE(flusher.Add(fd, CString::FromUtf8(path)));
            ::close(fd);
        }
        const BOOL bAll = flusher.WaitAll([] { return TRUE; });
        // A stop is seen before the next wait, unless every file was already on the disk.
        EXPECT_TRUE(!bAll || flusher.GetDurable() == 20);
        EXPECT_TRUE(flusher.IsSound());
        flusher.Abandon();
        EXPECT_FALSE(flusher.IsStarted());
        EXPECT_EQ(flusher.GetDurable(), 0u) << "an abandoned flusher reports nothing";
    }
    EXPECT_TRUE(Eventually([&] { return OpenHandles() == nHandlesBefore; }));
}

// A flusher that was not started takes nothing and has nothing to wait for.
TEST(FileFlusher, NotStartedRefusesFiles)
{
    TempDir dir;
    WriteFile(dir.file("chip"), PatternBytes(10, 1));
    const int fd = ::open(dir.file("chip").c_str(), O_RDWR | O_CLOEXEC);
    CFileFlusher flusher;
    CFileException e;
    EXPECT_FALSE(flusher.Add(fd, dir.cfile("chip"), &e));
    EXPECT_EQ(e.m_strFileName.ToUtf8(), dir.file("chip"));
    EXPECT_TRUE(flusher.WaitAll(kNeverStopped));
    ::close(fd);
}

}  // namespace
