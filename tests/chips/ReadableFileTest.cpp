// Which files a front end may read: regular ones that open, never a folder, FIFO or device.

#include "chips/ReadableFile.h"
#include "WorkerHarness.h"

#include "RuleCases.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// pszMake must leave the path under test at "f" and put helpers under other names, as
// linkToRegular does with g. nSize counts only where the verdict is ok, so the other rows hold 0.
struct KindCase {
    const char* name;
    const char* pszMake;  // shell command run in the temporary folder; makes "f"
    FileVerdict verdict;
    ULONGLONG nSize;
};
RULE_CASE_PRINTS_ITS_NAME(KindCase)

const KindCase kKinds[] = {
    {"regular", "head -c 1234 /dev/zero > f", FileVerdict::ok, 1234},
    {"empty", ": > f", FileVerdict::ok, 0},
    {"linkToRegular", "head -c 7 /dev/zero > g && ln -s g f", FileVerdict::ok, 7},
    {"missing", "true", FileVerdict::fileError, 0},
    {"danglingLink", "ln -s nowhere f", FileVerdict::fileError, 0},
    {"folder", "mkdir f", FileVerdict::notRegular, 0},
    {"fifo", "mkfifo f", FileVerdict::notRegular, 0},
    {"linkToFifo", "mkfifo g && ln -s g f", FileVerdict::notRegular, 0},
    {"characterDevice", "ln -s /dev/null f", FileVerdict::notRegular, 0},
    {"socket", "python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('f')\"", FileVerdict::notRegular, 0},
};

class ReadableFile : public ::testing::TestWithParam<KindCase> {};

TEST_P(ReadableFile, IsARegularFileThatOpens)
{
    TempDir dir;
    // A setup command that fails stops the test here. Otherwise a folder without "f" would look
    // like the missing row, which runs "true" so that setup succeeds and makes nothing.
    ASSERT_EQ(Shell("cd " + dir.path() + " && " + GetParam().pszMake), 0);
    const READABLEFILE file = CheckReadableFile(dir.cfile("f"));
    EXPECT_EQ(file.verdict, GetParam().verdict);
    if (file.verdict == FileVerdict::ok) {
        EXPECT_EQ(file.nSize, GetParam().nSize);
        // The name is that of the path asked for, not of a link's target: linkToRegular reports
        // "f" with the 7 bytes of g.
        EXPECT_EQ(file.strFileName, CString(u"f"));
    }
    if (file.verdict == FileVerdict::fileError) {
        EXPECT_EQ(file.error.GetErrorMessage(), dir.cfile("f") + u" was not found.");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadableFile, ::testing::ValuesIn(kKinds),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CheckReadableFile, FileHeldByAnotherProgramIsASharingViolation)
{
    TempDir dir;
    WriteFile(dir.file("f"), {1, 2, 3});
    CLockHolder holder(dir.file("f"));
    // Without a held lock the file would be an ordinary readable one, and the sharing check below
    // would prove nothing.
    ASSERT_TRUE(holder.IsHeld());
    const READABLEFILE file = CheckReadableFile(dir.cfile("f"));
    EXPECT_EQ(file.verdict, FileVerdict::fileError);
    EXPECT_EQ(file.error.GetErrorMessage(), u"A sharing violation occurred while accessing " + dir.cfile("f") + u".");
}

TEST(CheckReadableFile, SparseFileBeyondFourGiBHasItsWholeSize)
{
    TempDir dir;
    WriteFile(dir.file("f"), {});
    // Growing by truncate writes no data. The size is 5368709123; cut to 32 bits it would read
    // 1073741827.
    ASSERT_EQ(::truncate(dir.file("f").c_str(), (5ll << 30) + 3), 0);
    EXPECT_EQ(CheckReadableFile(dir.cfile("f")).nSize, (5ull << 30) + 3);
}

}  // namespace
