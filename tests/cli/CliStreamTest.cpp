// tarvex-cli in pipelines: merge --to - into a reader (sha256sum, head, /dev/full), stopping
// before a chip that does not match what the set's list or recovery chips say of it; split -
// from a writer (cat, head), its chips merging back byte for byte, with no header chip when the
// stream is too long, refused or cancelled.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs a bash script with $1 = tarvex-cli and args as $2 …; the script ends with the status it
// wants seen (the cli's own, from PIPESTATUS).
CliResult RunPipeline(const std::string& script, const std::vector<std::string>& args, const std::string& dir)
{
    std::vector<std::string> argv{"/bin/bash", "-c", script, "bash", CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    CChildProcess child(argv, dir);
    return child.Wait();
}

std::vector<unsigned char> Prefix(const std::string& path, uint64_t nSize)
{
    std::vector<unsigned char> bytes = ReadFile(path);
    bytes.resize(std::min<uint64_t>(nSize, bytes.size()));
    return bytes;
}

int Lines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

// What a set carries beside its chips for a merge to standard output to check them against.
enum class Checks { none, list, recovery };

struct MergeCase {
    const char* name;
    Checks checks;
};

// A case's row name, for the cases' names.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// A source of five chips of 1 MiB, the last one 777 bytes, split with what the case needs.
class CliStreamMerge : public ::testing::TestWithParam<MergeCase> {
protected:
    void SetUp() override
    {
        WritePatternFile(dir.file("film.avi"), 4 * kMiB + 777, 21);
        fs::create_directories(dir.file("set"));
        std::vector<std::string> args{"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set")};
        if (GetParam().checks == Checks::list) args.push_back("--checksum");
        if (GetParam().checks == Checks::recovery) args.insert(args.end(), {"--recovery", "2"});
        const CliResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        base = dir.file("set/film.avi");
    }
    TempDir dir;
    std::string base;
};

TEST_P(CliStreamMerge, PipedIntoSha256sumGivesTheSourcesDigest)
{
    const CliResult r = RunPipeline("\"$1\" merge \"$2\" --to - | sha256sum > \"$3\"; exit ${PIPESTATUS[0]}",
                                    {ChipName(base, 2), dir.file("sum")}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadText(dir.file("sum")).substr(0, 64), Sha256Of(dir.file("film.avi")));
    // Nothing is written beside the set.
    EXPECT_FALSE(FileExists(dir.file("set/film.avi")));
}

// Without a list or recovery chips nothing can tell a damaged chip, and the chips go out as they
// are; with either, exactly the chips before the damaged one do.
TEST_P(CliStreamMerge, AFlippedByteInChip3EndsTheStreamBeforeIt)
{
    FlipByte(ChipName(base, 3), 1000);
    const CliResult r = RunPipeline("\"$1\" merge \"$2\" --to - > \"$3\"; exit $?", {ChipName(base, 1), dir.file("out")},
                                    dir.path());
    const std::vector<unsigned char> sent = ReadFile(dir.file("out"));
    if (GetParam().checks == Checks::none) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sent.size(), 4 * kMiB + 777);
        return;
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(sent, Prefix(dir.file("film.avi"), 2 * kMiB));
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("tarvex-cli: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("film.avi.D03' does not match"), std::string::npos) << r.err;

    // With the progress line drawn, the message still starts a line of its own.
    const CliResult drawn = RunPipeline("\"$1\" merge \"$2\" --to - --progress > /dev/null",
                                        {ChipName(base, 1)}, dir.path());
    EXPECT_EQ(drawn.status, 1) << drawn.err;
    EXPECT_NE(drawn.err.find("\ntarvex-cli: "), std::string::npos) << drawn.err;
}

TEST_P(CliStreamMerge, AFullDiskFailsWithTheWriteStatus)
{
    const CliResult r = RunPipeline("\"$1\" merge \"$2\" --to - > /dev/full", {ChipName(base, 1)}, dir.path());
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("write error on standard output: No space left on device"), std::string::npos) << r.err;
}

// A reader that has read enough closes the pipe: the merge ends at once and says nothing, by
// SIGPIPE as cat does, or, when its parent left SIGPIPE ignored, with the write status.
TEST_P(CliStreamMerge, AClosedReaderEndsItQuietly)
{
    for (const auto& [prelude, nStatus] : {std::pair<std::string, int>{"", 128 + SIGPIPE}, {"trap '' PIPE; ", 5}}) {
        const CliResult r = RunPipeline(prelude + "\"$1\" merge \"$2\" --to - | head -c 10 > \"$3\"; exit ${PIPESTATUS[0]}",
                                        {ChipName(base, 1), dir.file("head")}, dir.path());
        EXPECT_EQ(r.status, nStatus) << prelude << r.err;
        EXPECT_EQ(r.err, "") << prelude;
        EXPECT_EQ(ReadFile(dir.file("head")), Prefix(dir.file("film.avi"), 10)) << prelude;
    }
}

INSTANTIATE_TEST_SUITE_P(Checks, CliStreamMerge,
                         ::testing::Values(MergeCase{"plain", Checks::none}, MergeCase{"list", Checks::list},
                                           MergeCase{"recovery", Checks::recovery}),
                         RowName<MergeCase>);

// A pipe and a file take the bytes from the kernel; a file opened for appending refuses that, and
// the bytes go through the buffer instead, from where the kernel left off.
TEST(CliStreamMergeOutputs, EveryKindOfStandardOutputGetsTheJoinedBytes)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 3 * kMiB + 12345, 6);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path() + "/"}).status, 0);
    for (const char* pszTo : {"| cat > \"$3\"", "> \"$3\"", ">> \"$3\""}) {
        std::remove(dir.file("out").c_str());
        const CliResult r = RunPipeline(std::string("\"$1\" merge \"$2\" --to - ") + pszTo + "; exit ${PIPESTATUS[0]}",
                                        {dir.file("f.DQK"), dir.file("out")}, dir.path());
        EXPECT_EQ(r.status, 0) << pszTo << r.err;
        EXPECT_TRUE(FilesEqual(dir.file("out"), dir.file("f"))) << pszTo;
    }
}

// A chip written to after it was hashed is not the chip that was checked: strace holds the merge
// for 2 s at the seek back to chip 1's start, between its hash and its send, and the test writes
// one byte of chip 1 over with the value it had, which leaves the bytes as they were but not
// the file. A slow machine that is still hashing then changes the file all the same.
TEST(CliStreamMergeList, AChipThatChangesBetweenItsHashAndItsSendFailsTheMerge)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 2 * kMiB + 9, 4);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path() + "/", "--checksum"}).status, 0);
    CChildProcess tracer({"/bin/bash", "-c",
                          "exec strace -f -qq -o /dev/null -E ASAN_OPTIONS=detect_leaks=0 -e trace=lseek "
                          "-e inject=lseek:delay_exit=2000000 \"$1\" merge \"$2\" --to - > \"$3\"",
                          "bash", CliPath(), dir.file("f.DQK"), dir.file("out")},
                         dir.path());
    const pid_t nCli = TracedChild(tracer.pid());
    ASSERT_GT(nCli, 0);
    ASSERT_TRUE(WaitForOpenFileOfSize(nCli, dir.path(), kMiB));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<unsigned char> chip = ReadFile(dir.file("f.D01"));
    {
        std::fstream file(dir.file("f.D01"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put(char(chip[100]));
    }
    const CliResult r = tracer.Wait();
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("f.D01' changed while it was being merged"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

// A reader that holds the pipe open and reads nothing leaves the merge waiting for room; a
// signal still ends it at once, by that signal.
TEST(CliStreamStalled, AMergeIntoAReaderThatReadsNothingStillEndsByItsSignal)
{
    TempDir dir;
    WriteSet(dir.file("f"), {kMiB, kMiB, 5}, 3);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    const int nReader = ::open(dir.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(nReader, 0);
    CChildProcess child({"/bin/bash", "-c", "exec \"$1\" merge \"$2\" --to - > \"$3\"", "bash", CliPath(), dir.file("f.DQK"),
                         dir.file("pipe")},
                        dir.path());
    // The pipe holds 64 KiB; the rest waits.
    for (int i = 0; i < 500; ++i) {
        int nQueued = 0;
        if (::ioctl(nReader, FIONREAD, &nQueued) == 0 && nQueued >= 65536) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child.pid(), SIGTERM);
    const CliResult r = child.Wait();
    ::close(nReader);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_NE(r.err.find("merge cancelled"), std::string::npos) << r.err;
}

// The whole file's digest in the list is checked once every chip has gone out.
TEST(CliStreamMergeList, AWholeDigestThatDoesNotMatchFailsAtTheEnd)
{
    TempDir dir;
    WritePatternFile(dir.file("f"), 2 * kMiB + 9, 4);
    ASSERT_EQ(RunCli({"split", dir.file("f"), "--size", "1", "--to", dir.path() + "/", "--checksum"}).status, 0);
    std::string list = ReadText(dir.file("f.sha256"));
    const size_t nLast = list.rfind("  f\n");
    ASSERT_NE(nLast, std::string::npos);
    list.replace(nLast - 64, 64, std::string(64, 'a'));
    std::ofstream(dir.file("f.sha256"), std::ios::binary | std::ios::trunc) << list;

    const CliResult r =
        RunPipeline("\"$1\" merge \"$2\" --to - > \"$3\"", {dir.file("f.DQK"), dir.file("out")}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("'f' as joined from the chips does not match"), std::string::npos) << r.err;
    EXPECT_TRUE(FilesEqual(dir.file("out"), dir.file("f")));
}

// A set a merge cannot send whole, or cannot check when asked to, is refused before its first byte.
struct RefusedMergeCase {
    const char* name;
    std::vector<uint64_t> sizes;
    std::vector<std::string> options;
    int nStatus;
    const char* pszSaid;
};

class CliStreamMergeRefused : public ::testing::TestWithParam<RefusedMergeCase> {};

TEST_P(CliStreamMergeRefused, BeforeTheFirstByte)
{
    const RefusedMergeCase& c = GetParam();
    TempDir dir;
    WriteSet(dir.file("f"), c.sizes, 3);
    std::string words;
    for (const std::string& option : c.options) words += " " + option;
    const CliResult r = RunPipeline("\"$1\" merge \"$2\" --to -" + words + " > \"$3\"", {dir.file("f.DQK"), dir.file("out")},
                                    dir.path());
    EXPECT_EQ(r.status, c.nStatus) << r.err;
    EXPECT_NE(r.err.find(c.pszSaid), std::string::npos) << r.err;
    EXPECT_EQ(FileSize(dir.file("out")), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CliStreamMergeRefused,
    ::testing::Values(RefusedMergeCase{"chipMissing", {kMiB, kMiB}, {}, 3, "f.D03': No such file"},
                      RefusedMergeCase{"chipTooLarge", {kMiB, kMiB + 1, 5}, {}, 3, "f.D02' holds 1048577 bytes"},
                      RefusedMergeCase{"verifyWithNothingToCheck", {kMiB, kMiB, 5}, {"--verify"}, 3, "nothing to verify"}),
    RowName<RefusedMergeCase>);

// Another tool's numbered pieces join into a folder only.
TEST(CliStreamMergeRefusedNumbered, AnotherToolsPiecesAreNotSent)
{
    TempDir dir;
    WriteFile(dir.file("f.001"), PatternBytes(1000, 2));
    WriteFile(dir.file("f.002"), PatternBytes(10, 3));
    const CliResult r =
        RunPipeline("\"$1\" merge \"$2\" --to - > \"$3\"", {dir.file("f.001"), dir.file("out")}, dir.path());
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("numbered set of another tool"), std::string::npos) << r.err;
    EXPECT_EQ(FileSize(dir.file("out")), 0u);
}

// A split of standard input, from a pipe whose writer is given as shell words for $2 ….
class CliStreamSplit : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("set"));
        fs::create_directories(dir.file("out"));
    }
    // Pipes what writer writes into split - --name film.avi --to set, with extra options, under
    // umask 027.
    CliResult Split(const std::string& writer, const std::vector<std::string>& options = {})
    {
        std::string words;
        for (const std::string& option : options) words += " " + option;
        return RunPipeline("umask 027; " + writer + " | \"$1\" split - --name film.avi --to \"$2\"" + words +
                               "; exit ${PIPESTATUS[1]}",
                           {dir.file("set"), dir.file("film.avi")}, dir.path());
    }
    TempDir dir;
};

struct RoundTripCase {
    const char* name;
    uint64_t nSize;
    const char* pszOptions;
    int nChips;
};

class CliStreamRoundTrip : public CliStreamSplit, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CliStreamRoundTrip, MergesBackByteForByte)
{
    const RoundTripCase& c = GetParam();
    WritePatternFile(dir.file("film.avi"), c.nSize, 7);
    const CliResult r = Split("cat \"$3\"", {c.pszOptions});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (int i = 1; i <= c.nChips; ++i) {
        struct stat st {};
        ASSERT_EQ(::stat(ChipName(dir.file("set/film.avi"), i).c_str(), &st), 0) << i;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << i;
    }
    EXPECT_FALSE(FileExists(ChipName(dir.file("set/film.avi"), c.nChips + 1)));
    EXPECT_EQ(ReadFile(dir.file("set/film.avi.DQK")),
              (std::vector<unsigned char>{(unsigned char)c.nChips, 0, 0, 0}));

    const CliResult merged = RunCli({"merge", dir.file("set/film.avi.DQK"), "--to", dir.file("out"), "--verify"});
    if (std::string(c.pszOptions).find("--checksum") == std::string::npos) {
        EXPECT_EQ(merged.status, 3) << "no list to verify against: " << merged.err;
        ASSERT_EQ(RunCli({"merge", dir.file("set/film.avi.DQK"), "--to", dir.file("out")}).status, 0);
    } else {
        EXPECT_EQ(merged.status, 0) << merged.err;
    }
    EXPECT_TRUE(FilesEqual(dir.file("out/film.avi"), dir.file("film.avi")));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CliStreamRoundTrip,
    ::testing::Values(RoundTripCase{"twoChipsAndAByte", 2 * kMiB + 1, "--size 1", 3},
                      RoundTripCase{"wholeChips", 3 * kMiB, "--size 1", 3},
                      RoundTripCase{"notAMultipleOfABlock", 2 * kMiB + 65536 * 3 + 17, "--size 2", 2},
                      RoundTripCase{"withChecksumsAndKit", 4 * kMiB + 777, "--size 1 --checksum --join-kit", 5}),
    RowName<RoundTripCase>);

// An older set of the same name stays whole and counted when the stream cannot make a set.
struct NoSetCase {
    const char* name;
    const char* pszWriter;
    int nStatus;
    const char* pszSaid;
};

class CliStreamNoSet : public CliStreamSplit, public ::testing::WithParamInterface<NoSetCase> {};

TEST_P(CliStreamNoSet, LeavesAnOlderSetAsItWas)
{
    const NoSetCase& c = GetParam();
    WriteSet(dir.file("set/film.avi"), {kMiB, 300}, 2);
    const std::vector<unsigned char> olderChip = ReadFile(dir.file("set/film.avi.D01"));
    const std::vector<std::string> before = FolderEntries(dir.file("set"));
    const CliResult r = Split(c.pszWriter, {"--size", "1"});
    EXPECT_EQ(r.status, c.nStatus) << r.err;
    EXPECT_NE(r.err.find(c.pszSaid), std::string::npos) << r.err;
    EXPECT_EQ(FolderEntries(dir.file("set")), before);
    EXPECT_EQ(ReadFile(dir.file("set/film.avi.D01")), olderChip);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CliStreamNoSet,
    ::testing::Values(NoSetCase{"empty", "printf ''", 3, "standard input is empty"},
                      NoSetCase{"lessThanAChip", "head -c 1000 /dev/urandom", 3, "fits in one chip"},
                      NoSetCase{"exactlyOneChip", "head -c 1048576 /dev/urandom", 3, "fits in one chip"}),
    RowName<NoSetCase>);

// Command lines that a stream cannot serve are refused before anything is read or written.
TEST_F(CliStreamSplit, RefusesWhatAStreamCannotGive)
{
    for (const auto& [options, said] :
         {std::pair<std::string, std::string>{"--parts 3 --name f", "--parts needs the source's length"},
          {"--size 1 --name f --recovery 2", "--recovery needs the whole source"},
          {"--size 1 --name a/b", "without a folder"},
          {"--name f", "needs --size N"},
          {"--size 1", "needs --name NAME"}}) {
        const CliResult r = RunPipeline("printf abc | \"$1\" split - --to \"$2\" " + options + "; exit ${PIPESTATUS[1]}",
                                        {dir.file("set")}, dir.path());
        EXPECT_EQ(r.status, 2) << options << r.err;
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    }
    EXPECT_TRUE(FolderEntries(dir.file("set")).empty());
}

// 100 chips are a set; the byte after them makes the stream too long, and the split stops there,
// also over the complete set the first run left.
TEST_F(CliStreamSplit, AStreamOfMoreThan100ChipsLeavesNoHeaderChip)
{
    for (const auto& [nExtra, nStatus] : {std::pair<int, int>{0, 0}, {1, 5}}) {
        const CliResult r =
            Split("head -c " + std::to_string(100 * kMiB + uint64_t(nExtra)) + " /dev/zero", {"--size", "1"});
        EXPECT_EQ(r.status, nStatus) << r.err;
        EXPECT_EQ(FileSize(dir.file("set/film.avi.D100")), kMiB);
        EXPECT_FALSE(FileExists(dir.file("set/film.avi.D101")));
        EXPECT_EQ(FileExists(dir.file("set/film.avi.DQK")), nExtra == 0);
        if (nExtra) {
            EXPECT_NE(r.err.find("standard input is too long for --size 1"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("is unfinished (no header chip)"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("film.avi.D01' to '" + dir.file("set/film.avi.D100") + "' stay"), std::string::npos)
                << r.err;
        }
    }
}

// A writer that holds the pipe open and sends nothing more leaves the split waiting for bytes; a
// signal still cancels it at once: the complete chips stay, no header chip, death by the signal.
TEST_F(CliStreamSplit, AWriterThatFallsSilentStillLetsASignalCancel)
{
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // Read and write: the open does not wait for a reader, and the pipe never reaches its end.
    const int nWriter = ::open(dir.file("pipe").c_str(), O_RDWR);
    ASSERT_GE(nWriter, 0);
    CChildProcess child({"/bin/bash", "-c", "exec \"$1\" split - --size 1 --name film.avi --to \"$2\" < \"$3\"", "bash",
                         CliPath(), dir.file("set"), dir.file("pipe")},
                        dir.path());
    const std::vector<unsigned char> bytes = PatternBytes(2 * kMiB + 100, 5);
    for (size_t nDone = 0; nDone < bytes.size();) {
        const ssize_t n = ::write(nWriter, bytes.data() + nDone, bytes.size() - nDone);
        ASSERT_GT(n, 0);
        nDone += size_t(n);
    }
    ASSERT_TRUE(WaitForFile(dir.file("set/film.avi.D02")));
    ::kill(child.pid(), SIGTERM);
    const CliResult r = child.Wait();
    ::close(nWriter);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_NE(r.err.find("split cancelled"), std::string::npos) << r.err;
    EXPECT_EQ(FolderEntries(dir.file("set")), (std::vector<std::string>{"film.avi.D01", "film.avi.D02"}));
}

// Ctrl-C on the terminal reaches the whole pipeline while the writer is silent: the split keeps
// the chips it completed, drops the one being filled, writes no header chip and ends by SIGINT.
TEST_F(CliStreamSplit, CtrlCLeavesNoHeaderChip)
{
    WritePatternFile(dir.file("film.avi"), 3 * kMiB + 5, 3);
    CPtyShell shell("{ cat \"$1\"; sleep 30; } | \"$2\" split - --size 1 --name film.avi --to \"$3\"; echo \"after: $?\"",
                    {dir.file("film.avi"), CliPath(), dir.file("set")});
    ASSERT_TRUE(WaitForFile(dir.file("set/film.avi.D03")));
    shell.Type("\x03");
    const CliResult r = shell.Wait();

    EXPECT_EQ(r.status, 128 + SIGINT) << r.out;
    EXPECT_EQ(r.out.find("after"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("split cancelled"), std::string::npos) << r.out;
    EXPECT_EQ(FolderEntries(dir.file("set")),
              (std::vector<std::string>{"film.avi.D01", "film.avi.D02", "film.avi.D03"}));
    EXPECT_EQ(Prefix(dir.file("film.avi"), kMiB), ReadFile(dir.file("set/film.avi.D01")));
}

}  // namespace
