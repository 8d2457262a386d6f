// verify on sets that are not whole: each damage is named by the chip it concerns, and the exit
// status says the set is not whole. The sets come from a real split --checksum.

#include "CliFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

struct DamageCase {
    const char* name;
    std::function<void(const std::string& base)> damage;
    const char* reported;  // a line verify must print, with BASE for the set's base path
    bool bChecksums;       // whether the set keeps its checksum file
    const char* chosen = ".DQK";  // the file of the set that verify is given
};

// Failures print the case's name, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// A set of four chips of 1 MiB, the last one 1000 bytes, with its checksum file.
class CliVerifyDamage : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override
    {
        WritePatternFile(dir.file("film.avi"), 3 * kMiB + 1000, 6);
        fs::create_directories(dir.file("set"));
        CliResult r = RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--checksum"});
        ASSERT_EQ(r.status, 0) << r.err;
        base = dir.file("set/film.avi");
    }
    TempDir dir;
    std::string base;
};

std::string Expand(std::string text, const std::string& base)
{
    for (size_t at; (at = text.find("BASE")) != std::string::npos;) text.replace(at, 4, base);
    return text;
}

TEST_P(CliVerifyDamage, NamesTheChipAndSaysNotWhole)
{
    const DamageCase& c = GetParam();
    if (!c.bChecksums) fs::remove(base + ".sha256");
    c.damage(base);
    CliResult r = RunCli({"verify", base + c.chosen});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(Expand(c.reported, base)), std::string::npos) << r.out << r.err;
}

TEST_F(CliVerifyDamage, AWholeSetPassesQuietly)
{
    CliResult r = RunCli({"verify", base + ".DQK"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

// A list as people edit it: a comment, a blank line, a line of another tool, a line naming a
// file outside the folder. The unreadable lines are warned about; the set still checks whole.
TEST_F(CliVerifyDamage, ListLinesItCannotReadAreWarnedAboutNotFatal)
{
    std::string text = "# made by hand\n\n" + ReadText(base + ".sha256") + "MD5 (film.avi) = 0123\n" +
                       Sha256Of(ChipName(base, 1)) + "  ../x/film.avi.D01\n";
    WriteFile(base + ".sha256", std::vector<unsigned char>(text.begin(), text.end()));
    CliResult r = RunCli({"verify", base + ".DQK", "--verbose"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("every checksum matches"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("film.avi.sha256': line 8 is not a SHA-256 checksum line"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("film.avi.sha256': line 9 is not a SHA-256 checksum line"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 1 "), std::string::npos) << r.err;
}

// verify --json: one object a script can read, with each problem by file.
TEST_F(CliVerifyDamage, JsonNamesEachProblem)
{
    CliResult whole = RunCli({"verify", base + ".DQK", "--json"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, "{\"set\": \"" + base + "\", \"chips\": 4, \"whole\": true, \"checksums\": true, "
                         "\"problems\": []}\n");
    fs::remove(ChipName(base, 2));
    CliResult r = RunCli({"verify", base + ".D01", "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "{\"set\": \"" + base + "\", \"chips\": 4, \"whole\": false, \"checksums\": true, "
                     "\"problems\": [{\"file\": \"" + ChipName(base, 2) + "\", \"problem\": \"missing\"}]}\n");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CliVerifyDamage,
    ::testing::Values(
        DamageCase{"MissingFirstChip", [](const std::string& b) { fs::remove(ChipName(b, 1)); }, "'BASE.D01': missing",
                   true},
        DamageCase{"MissingLastChip", [](const std::string& b) { fs::remove(ChipName(b, 4)); }, "'BASE.D04': missing",
                   true},
        DamageCase{"ShortMiddleChip", [](const std::string& b) { fs::resize_file(ChipName(b, 2), kMiB - 1); },
                   "'BASE.D02': holds 1048575 bytes, chip 1 holds 1048576", false},
        DamageCase{"LongMiddleChip", [](const std::string& b) { fs::resize_file(ChipName(b, 3), kMiB + 1); },
                   "'BASE.D03': holds 1048577 bytes, chip 1 holds 1048576", true},
        DamageCase{"LastChipLargerThanFirst",
                   [](const std::string& b) { fs::resize_file(ChipName(b, 4), kMiB + 1); },
                   "'BASE.D04': holds 1048577 bytes, more than chip 1's 1048576", false},
        DamageCase{"EmptyLastChip", [](const std::string& b) { fs::resize_file(ChipName(b, 4), 0); },
                   "'BASE.D04': empty", false},
        DamageCase{"AlteredChip", [](const std::string& b) { FlipByte(ChipName(b, 3), 777, 0x40); },
                   "'BASE.D03': checksum does not match", true, ".D03"},
        DamageCase{"AlteredLastByte", [](const std::string& b) { FlipByte(ChipName(b, 4), 999, 0x40); },
                   "'BASE.D04': checksum does not match", true},
        DamageCase{"ChipReplacedByFolder",
                   [](const std::string& b) {
                       fs::remove(ChipName(b, 2));
                       fs::create_directory(ChipName(b, 2));
                   },
                   "'BASE.D02': not a regular file", true},
        DamageCase{"MissingHeader", [](const std::string& b) { fs::remove(b + ".DQK"); },
                   "'BASE.DQK' is missing: the set is unfinished", true, ".D02"},
        DamageCase{"HeaderCountsMoreChips",
                   [](const std::string& b) { WriteHeader(b, {5, 0, 0, 0}); }, "'BASE.D05': missing", false},
        DamageCase{"HeaderCountsOne", [](const std::string& b) { WriteHeader(b, {1, 0, 0, 0}); },
                   "bad header chip: 'BASE.DQK' counts ", true},
        DamageCase{"HeaderCountsHundredAndOne", [](const std::string& b) { WriteHeader(b, {101, 0, 0, 0}); },
                   "bad header chip: 'BASE.DQK' counts ", true},
        DamageCase{"ChecksumLineGarbled",
                   [](const std::string& b) { WriteFile(b + ".sha256", {'x', 'y', '\n'}); },
                   "'BASE.sha256': no SHA-256 checksum lines", true}),
    [](const auto& test) { return std::string(test.param.name); });

// Two damages at once are both named, not only the first.
TEST_F(CliVerifyDamage, NamesEveryBadChip)
{
    fs::remove(ChipName(base, 1));
    FlipByte(ChipName(base, 3), 5, 0x40);
    CliResult r = RunCli({"verify", base + ".DQK"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("'" + ChipName(base, 1) + "': missing\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("'" + ChipName(base, 3) + "': checksum does not match\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(ChipName(base, 2)), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the set is not whole: 2 problems"), std::string::npos) << r.err;
}

// The joined file is checked after joining: a chip changed together with its own checksum line
// passes the chip check but not the whole file's.
TEST_F(CliVerifyDamage, MergeVerifyCatchesAJoinedFileThatDoesNotMatch)
{
    FlipByte(ChipName(base, 2), 10, 0x40);
    std::string text = ReadText(base + ".sha256");
    const std::string chipLine = "  film.avi.D02\n";
    const size_t at = text.find(chipLine);
    ASSERT_NE(at, std::string::npos);
    text.replace(at - 64, 64, Sha256Of(ChipName(base, 2)));
    WriteFile(base + ".sha256", std::vector<unsigned char>(text.begin(), text.end()));
    fs::create_directories(dir.file("out"));

    CliResult r = RunCli({"merge", base + ".DQK", "--to", dir.file("out"), "--verify"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("does not match its checksum"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir.file("out/film.avi"))) << "a join that fails its checksum takes no name";
}

// A damaged chip found by the list: with --force the good file that the join would have replaced
// keeps its bytes, and the message names the chip.
TEST_F(CliVerifyDamage, ForcedMergeVerifyKeepsTheGoodFile)
{
    fs::create_directories(dir.file("out"));
    const std::vector<unsigned char> good{'g', 'o', 'o', 'd'};
    WriteFile(dir.file("out/film.avi"), good);
    FlipByte(ChipName(base, 2), 10, 0x40);

    CliResult r = RunCli({"merge", base + ".DQK", "--to", dir.file("out"), "--verify", "--force"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(ChipName(base, 2) + "' does not match its checksum"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir.file("out/film.avi")), good);
}

// A set another tool wrote: NAME.001 … and the NAME.crc sidecar of two-panel file managers.
TEST(CliVerifyNumbered, PiecesAndSidecarAreChecked)
{
    TempDir dir;
    WritePatternFile(dir.file("film.avi"), 2 * kMiB + 5, 3);
    ASSERT_EQ(Shell("cd '" + dir.path() + "' && split -b 1M -a 3 --numeric-suffixes=1 film.avi film.avi. && "
                    "python3 -c 'import zlib; print(\"filename=film.avi\\r\\nsize=%d\\r\\ncrc32=%08X\\r\" % (2097157, "
                    "zlib.crc32(open(\"film.avi\", \"rb\").read())))' > film.avi.crc"),
              0);
    CliResult whole = RunCli({"verify", dir.file("film.avi.002"), "--verbose"});
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_NE(whole.out.find("3 pieces of 'film.avi', whole; the CRC-32 matches"), std::string::npos) << whole.out;
    EXPECT_EQ(RunCli({"verify", dir.file("film.avi.crc")}).status, 0);

    // A changed byte fails the CRC; a missing middle piece ends the set early and its size is wrong.
    WriteFile(dir.file("film.avi.003"), {1, 2, 3, 4, 6});
    CliResult altered = RunCli({"verify", dir.file("film.avi.001")});
    EXPECT_EQ(altered.status, 1);
    EXPECT_NE(altered.out.find("film.avi.crc': the pieces joined do not match its CRC-32"), std::string::npos) << altered.out;
    std::filesystem::remove(dir.file("film.avi.002"));
    CliResult cut = RunCli({"verify", dir.file("film.avi.001")});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("film.avi.crc': says 2097157 bytes, the pieces hold 1048576"), std::string::npos) << cut.out;

    CliResult merge = RunCli({"merge", dir.file("film.avi.001"), "--to", dir.file("out")});
    EXPECT_EQ(merge.status, 3) << merge.err;
}

// What a script reads from verify --json: one line on standard output that parses as one JSON
// object (checked by Python's own parser), and, when the check could not be made, whose "error"
// is the first message on standard error and whose "status" is the exit status.
void ExpectOneJsonObject(const CliResult& r, const std::string& folder, bool bError)
{
    ASSERT_FALSE(r.out.empty()) << r.err;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    const std::string path = folder + "/verify.json";
    WriteFile(path, std::vector<unsigned char>(r.out.begin(), r.out.end()));
    std::string script = "import json, sys; d = json.load(open(sys.argv[1])); "
                         "assert isinstance(d['set'], str) and isinstance(d['chips'], int) and isinstance(d['problems'], list); "
                         "assert d['whole'] is (sys.argv[2] == '0' and sys.argv[4] == 'no')";
    if (bError)
        script += "; assert d['status'] == int(sys.argv[2]) and d['error'] == sys.argv[3], (d['status'], d['error'])";
    else
        script += "; assert 'error' not in d";
    const std::string prefix = "tarvex-cli: ";
    const std::string firstError = r.err.starts_with(prefix) ? r.err.substr(prefix.size(), r.err.find('\n') - prefix.size()) : "";
    std::string quoted;
    for (char c : firstError) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    EXPECT_EQ(Shell("python3 -c \"" + script + "\" '" + path + "' " + std::to_string(r.status) + " '" + quoted + "' " +
                    (bError ? "yes" : "no")),
              0)
        << r.out << r.err;
}

struct JsonErrorCase {
    const char* name;
    // Prepares the folder and gives verify's arguments (--json among them).
    std::function<std::vector<std::string>(const TempDir& dir)> setUp;
    int nStatus;
};
void PrintTo(const JsonErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliVerifyJsonError : public ::testing::TestWithParam<JsonErrorCase> {};

// Every early refusal or error of verify --json still gives a script its JSON object.
TEST_P(CliVerifyJsonError, IsOneJsonObjectWithTheErrorAndStatus)
{
    const JsonErrorCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = {"verify"};
    for (const std::string& arg : c.setUp(dir)) args.push_back(arg);
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, c.nStatus) << r.err;
    ExpectOneJsonObject(r, dir.path(), true);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliVerifyJsonError,
    ::testing::Values(
        JsonErrorCase{"NoFile", [](const TempDir&) { return std::vector<std::string>{"--json"}; }, 2},
        JsonErrorCase{"UnknownOption", [](const TempDir& d) { return std::vector<std::string>{d.file("a.DQK"), "--json", "--force"}; }, 2},
        JsonErrorCase{"TwoFiles", [](const TempDir& d) { return std::vector<std::string>{"--json", d.file("a.D01"), d.file("b.D01")}; }, 2},
        JsonErrorCase{"JsonTakesNoValue", [](const TempDir& d) { return std::vector<std::string>{d.file("a.DQK"), "--json=yes"}; }, 2},
        JsonErrorCase{"MissingFile", [](const TempDir& d) { return std::vector<std::string>{d.file("gone.DQK"), "--json"}; }, 4},
        JsonErrorCase{"NotAChip",
                      [](const TempDir& d) {
                          WriteFile(d.file("notes.txt"), {'x'});
                          return std::vector<std::string>{d.file("notes.txt"), "--json"};
                      },
                      3},
        JsonErrorCase{"AFolder",
                      [](const TempDir& d) {
                          fs::create_directories(d.file("film.avi.DQK"));
                          return std::vector<std::string>{d.file("film.avi.DQK"), "--json"};
                      },
                      3},
        JsonErrorCase{"NoHeaderChip",
                      [](const TempDir& d) {
                          WriteSet(d.file("film.avi"), {kMiB, 10}, -1);
                          return std::vector<std::string>{d.file("film.avi.D01"), "--json"};
                      },
                      1},
        JsonErrorCase{"HeaderCountsOne",
                      [](const TempDir& d) {
                          WriteSet(d.file("film.avi"), {kMiB}, 1);
                          return std::vector<std::string>{d.file("film.avi.DQK"), "--json"};
                      },
                      1},
        JsonErrorCase{"UnreadableList",
                      [](const TempDir& d) {
                          WriteSet(d.file("film.avi"), {kMiB, 10}, 2);
                          WriteFile(d.file("film.avi.sha256"), {'n', 'o', ' ', 'l', 'i', 's', 't', '\n'});
                          return std::vector<std::string>{d.file("film.avi.DQK"), "--json"};
                      },
                      1},
        JsonErrorCase{"NoFirstPiece",
                      [](const TempDir& d) {
                          WriteFile(d.file("raw.crc"), {'s', 'i', 'z', 'e', '=', '1', '\n'});
                          return std::vector<std::string>{d.file("raw.crc"), "--json"};
                      },
                      1},
        JsonErrorCase{"SidecarWillNotRead",
                      [](const TempDir& d) {
                          WriteFile(d.file("raw.001"), {1, 2, 3});
                          fs::create_directories(d.file("raw.crc"));
                          return std::vector<std::string>{d.file("raw.001"), "--json"};
                      },
                      4}),
    [](const auto& test) { return std::string(test.param.name); });

// A set with recovery chips answers --json too, with whether it can be repaired.
TEST(CliVerifyJson, RecoverySetsAnswerInJson)
{
    TempDir dir;
    WritePatternFile(dir.file("film.avi"), 3 * kMiB + 10, 8);
    fs::create_directories(dir.file("set"));
    ASSERT_EQ(RunCli({"split", dir.file("film.avi"), "--size", "1", "--to", dir.file("set"), "--recovery", "1"}).status, 0);
    const std::string base = dir.file("set/film.avi");
    CliResult whole = RunCli({"verify", base + ".DQK", "--json"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    ExpectOneJsonObject(whole, dir.path(), false);
    EXPECT_NE(whole.out.find("\"whole\": true, \"checksums\": true, \"problems\": [], \"repairable\": true}"), std::string::npos)
        << whole.out;

    fs::remove(ChipName(base, 2));
    CliResult damaged = RunCli({"verify", base + ".D01", "--json"});
    EXPECT_EQ(damaged.status, 6) << damaged.err;
    ExpectOneJsonObject(damaged, dir.path(), false);
    EXPECT_NE(damaged.out.find("{\"file\": \"" + ChipName(base, 2) + "\""), std::string::npos) << damaged.out;
    EXPECT_NE(damaged.out.find("\"repairable\": true}"), std::string::npos) << damaged.out;
}

}  // namespace
