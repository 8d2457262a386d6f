// merge of a set another tool wrote: pieces NAME.001 … cut by coreutils split, and the NAME.crc
// sidecar of two-panel file managers, whose size and CRC-32 the join must match before its
// output takes a name, and whose filename= names that output only when it is a plain name.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSourceSize = 2 * kMiB + 5;

// The CRC-32 of a file as zlib gives it (through Python's zlib), in upper-case hex.
std::string Crc32Of(const std::string& path)
{
    const std::string command = "python3 -c 'import sys, zlib; print(\"%08X\" % zlib.crc32(open(sys.argv[1], \"rb\").read()))' '" +
                                path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char text[16] = {};
    const bool bRead = pipe && std::fgets(text, sizeof text, pipe);
    if (pipe) ::pclose(pipe);
    return bRead ? std::string(text, 8) : std::string();
}

// A set as the other tools leave it: in/film.avi.001 … of 1 MiB from a source of kSourceSize
// bytes (kept as source/film.avi), and an out/ folder to join into.
class CliNumberedSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.file("in"));
        fs::create_directories(dir.file("out"));
        fs::create_directories(dir.file("source"));
        source = dir.file("source/film.avi");
        WritePatternFile(source, kSourceSize, 9);
        Cut(3);
        crc = Crc32Of(source);
        ASSERT_EQ(crc.size(), 8u);
    }
    // Cuts the source into in/film.avi.NNN with nDigits digits.
    void Cut(int nDigits)
    {
        ASSERT_EQ(Shell("cd '" + dir.file("in") + "' && split -b 1M -a " + std::to_string(nDigits) +
                        " --numeric-suffixes=1 ../source/film.avi film.avi."),
                  0);
    }
    void WriteSidecar(const std::string& text)
    {
        WriteFile(dir.file("in/film.avi.crc"), std::vector<unsigned char>(text.begin(), text.end()));
    }
    // The sidecar as the file managers write it: CRLF, upper-case hex.
    std::string Sidecar(const std::string& name) const
    {
        return "filename=" + name + "\r\nsize=" + std::to_string(kSourceSize) + "\r\ncrc32=" + crc + "\r\n";
    }
    TempDir dir;
    std::string source, crc;
};

struct JoinCase {
    const char* name;
    const char* chosen;   // the file of the set merge is given
    const char* sidecar;  // nullptr: no sidecar; else its filename= ("" leaves the line out)
    const char* joined;   // the output's name in out/
    int nDigits = 3;
};
void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliNumberedJoin : public CliNumberedSet, public ::testing::WithParamInterface<JoinCase> {};

// The pieces joined in number order give the source back byte for byte, under the sidecar's
// filename= when there is one, else NAME; out/ holds nothing else, and the output has piece 1's
// mode (a private set stays private).
TEST_P(CliNumberedJoin, GivesTheSourceBack)
{
    const JoinCase& c = GetParam();
    if (c.nDigits != 3) {
        for (const auto& entry : fs::directory_iterator(dir.file("in"))) fs::remove(entry.path());
        Cut(c.nDigits);
    }
    if (c.sidecar && *c.sidecar) WriteSidecar(Sidecar(c.sidecar));
    else if (c.sidecar) WriteSidecar("size=" + std::to_string(kSourceSize) + "\r\ncrc32=" + crc + "\r\n");
    const std::string first = dir.file(c.nDigits == 3 ? "in/film.avi.001" : "in/film.avi.0001");
    ASSERT_EQ(::chmod(first.c_str(), 0640), 0);

    CliResult r = RunCli({"merge", dir.file(std::string("in/") + c.chosen), "--to", dir.file("out"), "--verbose"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string joined = dir.file(std::string("out/") + c.joined);
    EXPECT_TRUE(FilesEqual(joined, source));
    EXPECT_EQ(FolderEntries(dir.file("out")), std::vector<std::string>{c.joined});
    EXPECT_EQ(fs::status(joined).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_NE(r.out.find("'" + dir.file("in/film.avi") + "': 3 pieces, " + std::to_string(kSourceSize) + " bytes, to '" + joined + "'"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(c.sidecar ? "': the CRC-32 matches\n" : "': joined\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CliNumberedJoin,
    ::testing::Values(JoinCase{"FirstPieceNoSidecar", "film.avi.001", nullptr, "film.avi"},
                      JoinCase{"LastPieceSidecarNamesIt", "film.avi.003", "movie (1).avi", "movie (1).avi"},
                      JoinCase{"SidecarChosen", "film.avi.crc", "movie.avi", "movie.avi"},
                      JoinCase{"SidecarWithoutName", "film.avi.002", "", "film.avi"},
                      JoinCase{"FourDigits", "film.avi.0002", "movie.avi", "movie.avi", 4}),
    [](const auto& test) { return std::string(test.param.name); });

struct RefusedJoin {
    const char* name;
    // Damages the set in in/ (dir is the case's folder); the case's sidecar is written before.
    std::function<void(const TempDir& dir)> damage;
    const char* sidecarName;  // filename= of the sidecar the case writes; nullptr for none
    std::vector<std::string> extraArgs;
    int nStatus;
    const char* message;  // a part of what tarvex-cli says on standard error
};
void PrintTo(const RefusedJoin& c, std::ostream* os)
{
    *os << c.name;
}

class CliNumberedRefusal : public CliNumberedSet, public ::testing::WithParamInterface<RefusedJoin> {};

// A set whose bytes or size do not match its sidecar, or whose sidecar would choose where the
// join writes, is refused: no file takes the output's name, an existing one given up with
// --force keeps its bytes, nothing is written outside out/, and the pieces stay as they were.
TEST_P(CliNumberedRefusal, LeavesEveryFileAsItWas)
{
    const RefusedJoin& c = GetParam();
    if (c.sidecarName) WriteSidecar(Sidecar(c.sidecarName));
    c.damage(dir);
    const std::vector<unsigned char> older = PatternBytes(1000, 4);
    WriteFile(dir.file("out/movie.avi"), older);
    const std::vector<std::string> inBefore = FolderEntries(dir.file("in"));
    std::vector<std::vector<unsigned char>> pieces;
    for (const std::string& name : inBefore) pieces.push_back(ReadFile(dir.file("in/" + name)));

    std::vector<std::string> args = {"merge", dir.file("in/film.avi.001"), "--to", dir.file("out"), "--force"};
    for (const std::string& arg : c.extraArgs) args.push_back(arg == "IN" ? dir.file("in") : arg);
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, c.nStatus) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir.file("out/movie.avi")), older);
    EXPECT_FALSE(FileExists(dir.file("out/film.avi")));
    EXPECT_FALSE(FileExists(dir.file("x")));
    EXPECT_FALSE(FileExists(dir.file("out/a")));
    // Only a join that ran keeps what it joined, under the partial name.
    for (const std::string& name : FolderEntries(dir.file("out")))
        EXPECT_TRUE(name == "movie.avi" || (c.nStatus == 1 && name == "movie.avi.part")) << name;
    EXPECT_EQ(FolderEntries(dir.file("in")), inBefore);
    for (size_t i = 0; i < inBefore.size(); ++i) EXPECT_EQ(ReadFile(dir.file("in/" + inBefore[i])), pieces[i]) << inBefore[i];
}

void NoDamage(const TempDir&) {}

INSTANTIATE_TEST_SUITE_P(
    Sets, CliNumberedRefusal,
    ::testing::Values(
        RefusedJoin{"WrongCrc", [](const TempDir& d) { FlipByte(d.file("in/film.avi.002"), 77); }, "movie.avi", {}, 1,
                    "merge failed: the pieces joined do not match the CRC-32 in '"},
        RefusedJoin{"WrongSize",
                    [](const TempDir& d) {
                        WriteFile(d.file("in/film.avi.crc"), {'s', 'i', 'z', 'e', '=', '9', '\n', 'f', 'i', 'l', 'e', 'n', 'a', 'm',
                                                              'e', '=', 'm', 'o', 'v', 'i', 'e', '.', 'a', 'v', 'i', '\n'});
                    },
                    "movie.avi", {}, 3, "film.avi.crc' says 9 bytes, the pieces hold 2097157"},
        RefusedJoin{"NameLeadsUp", NoDamage, "../x", {}, 3, "film.avi.crc' is not a filename=/size=/crc32= list"},
        RefusedJoin{"NameHasAFolder", NoDamage, "a/b", {}, 3, "film.avi.crc' is not a filename=/size=/crc32= list"},
        RefusedJoin{"NameIsDotDot", NoDamage, "..", {}, 3, "film.avi.crc' is not a filename=/size=/crc32= list"},
        // The set ends at the first missing number; the sidecar's size shows that it lost one.
        RefusedJoin{"GapInTheMiddle",
                    [](const TempDir& d) {
                        fs::copy_file(d.file("in/film.avi.003"), d.file("in/film.avi.004"));
                        fs::remove(d.file("in/film.avi.003"));
                    },
                    "movie.avi", {}, 3, "says 2097157 bytes, the pieces hold 2097152; '"},
        RefusedJoin{"PieceIsALink",
                    [](const TempDir& d) {
                        fs::rename(d.file("in/film.avi.002"), d.file("elsewhere"));
                        fs::create_symlink(d.file("elsewhere"), d.file("in/film.avi.002"));
                    },
                    "movie.avi", {}, 4, "cannot join: '"},
        RefusedJoin{"LastPieceLarger", [](const TempDir& d) { WritePatternFile(d.file("in/film.avi.003"), kMiB + 1, 2); },
                    "movie.avi", {}, 3, "holds 1048577 bytes, more than piece 1's 1048576"},
        RefusedJoin{"VerifyWithoutSidecar", NoDamage, nullptr, {"--verify"}, 3, "--verify needs the set's CRC-32: '"},
        RefusedJoin{"OutputWouldBeAPiece", NoDamage, "film.avi.002", {"--to", "IN"}, 3, "is a file of the set itself"}),
    [](const auto& test) { return std::string(test.param.name); });

// The sidecar's CRC-32 in any case, a CRC that does match with --verify, and --dry-run, which
// checks all and writes nothing.
TEST_F(CliNumberedSet, VerifyAndDryRunBehaveAsForTheOwnMerge)
{
    std::string lower = crc;
    for (char& ch : lower) ch = char(std::tolower(ch));
    WriteSidecar("FileName=movie.avi\nSIZE=" + std::to_string(kSourceSize) + "\ncrc32=" + lower + "\n");
    CliResult dry = RunCli({"merge", dir.file("in/film.avi.002"), "--to", dir.file("out"), "--dry-run", "--verify"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "'" + dir.file("in/film.avi") + "': 3 pieces, 2097157 bytes, to '" + dir.file("out/movie.avi") + "'\n");
    EXPECT_TRUE(FolderEntries(dir.file("out")).empty());

    CliResult r = RunCli({"merge", dir.file("in/film.avi.002"), "--to", dir.file("out"), "--verify"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(FilesEqual(dir.file("out/movie.avi"), source));
}

// Without a sidecar there is no size to hold the set to: it ends at the first missing number,
// so 001 and 002 are joined and 004 is left out, with a warning that names the missing 003.
TEST_F(CliNumberedSet, AGapWithoutSidecarEndsTheSet)
{
    fs::rename(dir.file("in/film.avi.003"), dir.file("in/film.avi.004"));
    CliResult r = RunCli({"merge", dir.file("in/film.avi.001"), "--to", dir.file("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tarvex-cli: warning: '" + dir.file("in/film.avi.003") + "' is missing, so the set ends at '" +
                         dir.file("in/film.avi.002") + "' and the pieces after it are not part of it\n");
    std::vector<unsigned char> expected = ReadFile(dir.file("in/film.avi.001"));
    const std::vector<unsigned char> second = ReadFile(dir.file("in/film.avi.002"));
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ReadFile(dir.file("out/film.avi")), expected);
    CliResult verify = RunCli({"verify", dir.file("in/film.avi.001")});
    EXPECT_EQ(verify.status, 0);
    EXPECT_NE(verify.err.find("film.avi.003' is missing"), std::string::npos) << verify.err;
}

}  // namespace
