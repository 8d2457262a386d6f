// Real faults during a run: a destination that fills up, a read that fails. The run ends with the
// I/O failure status and one line in the program's own words that names the file, quoted, and
// the system's reason.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

// A tmpfs of nBytes on a new folder for the test's length.
class CSmallTmpfs {
public:
    CSmallTmpfs(const std::string& path, uint64_t nBytes) : m_path(path)
    {
        fs::create_directories(path);
        m_bMounted = mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + std::to_string(nBytes)).c_str()) == 0;
    }
    ~CSmallTmpfs()
    {
        if (m_bMounted) umount2(m_path.c_str(), MNT_DETACH);
    }
    bool IsMounted() const { return m_bMounted; }

private:
    std::string m_path;
    bool m_bMounted = false;
};

TEST(CliFault, SplitOntoAFullFileSystem)
{
    TempDir dir;
    WritePatternFile(dir.file("film.avi"), 3 * kMiB + 1, 4);
    CSmallTmpfs small(dir.file("small"), 2 * kMiB);
    if (!small.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    CliResult r = RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("small"), "--checksum"});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.err.find("tarvex-cli: split failed: cannot write '" + dir.file("small/film.avi.D0")), 0u) << r.err;
    EXPECT_NE(r.err.find("': No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("while accessing"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir.file("small/film.avi.DQK")));
    EXPECT_FALSE(FileExists(dir.file("small/film.avi.sha256")));
}

TEST(CliFault, MergeOntoAFullFileSystem)
{
    TempDir dir;
    WriteSet(dir.file("f"), {kMiB, kMiB, kMiB}, 3);
    CSmallTmpfs small(dir.file("small"), 2 * kMiB);
    if (!small.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    CliResult r = RunCli({"merge", dir.file("f.DQK"), "--to", dir.file("small")});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.err.find("tarvex-cli: merge failed: cannot write '" + dir.file("small/f") + "': No space left on device"), 0u)
        << r.err;
    EXPECT_EQ(r.err.find("while accessing"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// A read error while hashing the set: verify stops with the I/O status and names the chip.
TEST(CliFault, VerifyReadError)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 2 * kMiB + 9, 4);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path(), "--checksum"}).status, 0);
    CChildProcess tracer({"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P",
                          dir.file("f.D02"), "-e", "trace=read", "-e", "inject=read:error=EIO", CliPath(), "verify",
                          dir.file("f.DQK")},
                         dir.path());
    CliResult r = tracer.Wait();
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_EQ(r.err, "tarvex-cli: cannot read '" + dir.file("f.D02") + "': Input/output error\n");
}

// A read error in the check of merge --verify: strace counts per thread, and only the check's
// threads read chip 2 twice (1 MiB at a time; the copy moves it in the kernel and reads once, at
// its end). The merge fails with the I/O status and names the chip, rather than waiting on a
// hashing that has stopped.
TEST(CliFault, MergeVerifyReadError)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 4 * kMiB + 9, 4);
    fs::create_directories(dir.file("set"));
    fs::create_directories(dir.file("back"));
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "2", "--to", dir.file("set"), "--checksum"}).status, 0);
    CChildProcess tracer({"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0", "-P",
                          dir.file("set/f.D02"), "-e", "trace=read", "-e", "inject=read:error=EIO:when=2", CliPath(), "merge",
                          dir.file("set/f.DQK"), "--to", dir.file("back"), "--verify"},
                         dir.path());
    CliResult r = tracer.Wait();
    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_NE(r.err.find("tarvex-cli: merge failed: cannot read '" + dir.file("set/f.D02") + "': Input/output error"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(FileExists(dir.file("back/f")));
}

}  // namespace
