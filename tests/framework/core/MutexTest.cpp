/*
 * Checks a named mutex kept as a lock file, across processes and within one. XDG_RUNTIME_DIR is
 * pointed at a temporary folder first, and helper processes forked after that inherit it, so both
 * sides look for the lock in the same place. The last test forks a child per case with its own
 * /tmp, where the fallback folder can be prepared freely, and reads the outcome from the child's
 * exit code.
 */
#include "framework/core/Mutex.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char16_t* kName = u"Tarvex for File";

class ScopedEnv {
public:
    ScopedEnv(const char* pszName, const char* pszValue) : m_name(pszName)
    {
        // The old value is copied because the setenv below may invalidate the pointer from getenv;
        // m_bHad tells a variable that was empty from one that was unset.
        if (const char* p = std::getenv(pszName)) m_old = p, m_bHad = true;
        if (pszValue) setenv(pszName, pszValue, 1);
        else unsetenv(pszName);
    }
    ~ScopedEnv()
    {
        if (m_bHad) setenv(m_name.c_str(), m_old.c_str(), 1);
        else unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_bHad = false;
};

// Another process that creates the mutex and keeps it until it is killed.
class HolderProcess {
public:
    // The child reports one byte over the pipe and the parent's read waits for it, so Holds is
    // settled when the constructor returns. The child answers y only if it created the mutex
    // itself; finding an existing one counts as n.
    HolderProcess()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            HANDLE h = CreateMutexW(nullptr, TRUE, kName);
            char c = (h && GetLastError() == ERROR_SUCCESS) ? 'y' : 'n';
            if (write(fds[1], &c, 1) != 1) _exit(2);
            for (;;) pause();
        }
        // With the parent's write end closed, read returns 0 instead of hanging if the child dies
        // before it writes.
        close(fds[1]);
        char c = 0;
        m_bHolds = read(fds[0], &c, 1) == 1 && c == 'y';
        close(fds[0]);
    }
    ~HolderProcess() { Kill(); }
    bool Holds() const { return m_bHolds; }
    void Kill()
    {
        // m_pid is -1 after the first call, so the destructor may follow an explicit Kill;
        // kill(-1) would signal every process it may reach.
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        // Waiting ensures that the process is gone, and its file locks with it, before a test goes
        // on.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_bHolds = false;
};

// Runs fn in a child process with a /tmp of its own; returns its exit code.
int RunWithPrivateTmp(const std::function<int()>& fn)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Making the mounts private first keeps the new /tmp out of the parent's namespace. This
        // needs mount privileges; 100 means the setup failed, 101 below that the child did not
        // exit normally.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            _exit(100);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(CreateMutexW, ASecondProcessFindsItAndAKilledHolderLeavesNoLock)
{
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
    {
        HolderProcess holder;
        ASSERT_TRUE(holder.Holds());
        SetLastError(ERROR_SUCCESS);
        HANDLE h = CreateMutexW(nullptr, TRUE, kName);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_TRUE(CloseHandle(h));
        holder.Kill();
    }
    // The lock file is still there; only its lock died with the holder.
    EXPECT_TRUE(FileExists(runtime.file("Tarvex%20for%20File.lock")));
    HANDLE h = CreateMutexW(nullptr, TRUE, kName);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    {
        HolderProcess blocked;
        EXPECT_FALSE(blocked.Holds());
    }
    // Closing the creating handle ends the mutex.
    EXPECT_TRUE(CloseHandle(h));
    HolderProcess after;
    EXPECT_TRUE(after.Holds());
}

TEST(CreateMutexW, WithinOneProcessAndNamesThatCannotEscapeTheFolder)
{
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
    // Dots and slashes become %2E and %2F, so the name stays a single file in the folder. h1 and
    // h2 share it, hence two files for three handles.
    HANDLE h1 = CreateMutexW(nullptr, TRUE, u"../x/y");
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE h2 = CreateMutexW(nullptr, FALSE, u"../x/y");
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE h3 = CreateMutexW(nullptr, TRUE, u"another");
    ASSERT_NE(h3, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"%2E%2E%2Fx%2Fy.lock", "another.lock"}));

    EXPECT_TRUE(CloseHandle(h2));
    EXPECT_FALSE(CloseHandle(h2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(h1));
    EXPECT_TRUE(CloseHandle(h3));

    EXPECT_EQ(CreateMutexW(nullptr, TRUE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Where the lock goes without a usable $XDG_RUNTIME_DIR: a folder of our own under /tmp, and
// nothing else.
TEST(CreateMutexW, FallbackFolderMustBeOurOwnPrivateFolder)
{
    const std::string kFolder = "/tmp/afx-mutex-" + std::to_string(geteuid());
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* xdg;  // value of XDG_RUNTIME_DIR, null: unset
        bool works;
    };
    // chmod follows mkdir where 0777 is wanted, since the umask would strip bits from mkdir's
    // mode. The xdg cases expect success because the fallback folder is used instead.
    const Case cases[] = {
        {"absent", [] {}, nullptr, true},
        {"ours", [&] { mkdir(kFolder.c_str(), 0700); }, nullptr, true},
        {"symlink", [&] { mkdir("/tmp/elsewhere", 0700); EXPECT_EQ(symlink("/tmp/elsewhere", kFolder.c_str()), 0); }, nullptr, false},
        {"openToAll", [&] { mkdir(kFolder.c_str(), 0700); chmod(kFolder.c_str(), 0777); }, nullptr, false},
        {"readableByOthers", [&] { mkdir(kFolder.c_str(), 0755); }, nullptr, false},
        {"notOurs", [&] { mkdir(kFolder.c_str(), 0700); EXPECT_EQ(chown(kFolder.c_str(), 65534, 65534), 0); }, nullptr, false},
        {"aFile", [&] { close(open(kFolder.c_str(), O_CREAT | O_WRONLY, 0600)); }, nullptr, false},
        {"xdgOpenToAll", [] { mkdir("/tmp/xdg", 0700); chmod("/tmp/xdg", 0777); }, "/tmp/xdg", true},
        {"xdgRelative", [] {}, "relative/dir", true},
        {"xdgMissing", [] {}, "/tmp/none", true},
    };
    for (const Case& c : cases) {
        // The exit code says which check failed: 1 a bad folder was not refused as expected, 2
        // creation failed, 3 the folder is not a 0700 directory, 4 the lock file is not in it.
        int code = RunWithPrivateTmp([&] {
            ScopedEnv env("XDG_RUNTIME_DIR", c.xdg);
            c.setUp();
            HANDLE h = CreateMutexW(nullptr, TRUE, kName);
            if (!c.works) return h == nullptr && GetLastError() == ERROR_PATH_NOT_FOUND ? 0 : 1;
            struct stat st;
            if (!h || GetLastError() != ERROR_SUCCESS) return 2;
            if (lstat(kFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 0777) != 0700) return 3;
            return FileExists(kFolder + "/Tarvex%20for%20File.lock") ? 0 : 4;
        });
        EXPECT_EQ(code, 0) << c.name;
    }
}

}  // namespace
