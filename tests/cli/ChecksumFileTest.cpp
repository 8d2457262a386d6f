// The checksum list as sha256sum reads and writes it: a table of list texts and what they give,
// the writer's escaping read back, and the reader's limits on real files.

#include "cli/ChecksumFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

const std::string kLower = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
// The digest of kLower in capitals; the cases that use it expect kLower back, so the reader must
// normalise the case.
const std::string kUpper = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

// One list text with the entries and warnings it must give. Entries are pairs of name and digest.
struct ParseCase {
    const char* name;
    std::string text;
    CHECKSUMLIST list;            // what is read
    // Line numbers count from 1: in garbageAmongGood the bad text between two good lines gives 2.
    std::vector<size_t> skipped;  // lines warned about
};

// The strings are built at run time, so this table must stay below kLower and kUpper, which it
// uses. A backslash escape in a name is undone only if the line itself starts with a backslash:
// "a\\b" stays as it is on an unmarked line. Two characters part digest and name, so a third space
// belongs to the name. Comments and blank lines give no warning, but a digest of another algorithm
// does.
const ParseCase kParses[] = {
    {"plain", kLower + "  f.D01\n", {{"f.D01", kLower}}, {}},
    {"upperCaseHex", kUpper + "  f.D01\n", {{"f.D01", kLower}}, {}},
    {"binaryMarker", kLower + " *f.D01\n", {{"f.D01", kLower}}, {}},
    {"singleSpace", kLower + " f.D01\n", {{"f.D01", kLower}}, {}},
    {"crlf", kLower + "  f.D01\r\n" + kLower + "  f\r\n", {{"f.D01", kLower}, {"f", kLower}}, {}},
    {"noFinalLineBreak", kLower + "  f", {{"f", kLower}}, {}},
    {"nameWithSpaces", kLower + "   lead and trail \n", {{" lead and trail ", kLower}}, {}},
    {"comment", "# sha256 of the set\n" + kLower + "  f\n", {{"f", kLower}}, {}},
    {"blankLines", "\n  \n" + kLower + "  f\n\n", {{"f", kLower}}, {}},
    {"bsdTag", "SHA256 (f.D01) = " + kLower + "\n", {{"f.D01", kLower}}, {}},
    {"bsdTagNameWithParens", "SHA256 (a) = b) = " + kUpper + "\n", {{"a) = b", kLower}}, {}},
    {"bsdTagEscaped", "\\SHA256 (a\\nb) = " + kLower + "\n", {{"a\nb", kLower}}, {}},
    {"bsdOtherAlgorithm", "MD5 (f) = d41d8cd98f00b204e9800998ecf8427e\n" + kLower + "  f\n", {{"f", kLower}}, {1}},
    {"escapedBackslash", "\\" + kLower + "  a\\\\b\n", {{"a\\b", kLower}}, {}},
    {"escapedNewline", "\\" + kLower + "  a\\nb\n", {{"a\nb", kLower}}, {}},
    {"escapedCarriageReturn", "\\" + kLower + "  a\\rb\n", {{"a\rb", kLower}}, {}},
    {"unknownEscape", "\\" + kLower + "  a\\tb\n", {}, {1}},
    {"backslashUnescapedLine", kLower + "  a\\b\n", {{"a\\b", kLower}}, {}},
    {"dotSlashPrefix", kLower + "  ./f.D01\n", {{"f.D01", kLower}}, {}},
    {"parentFolder", kLower + "  ../x/f.D01\n" + kLower + "  f.D01\n", {{"f.D01", kLower}}, {1}},
    {"absolutePath", kLower + "  /etc/f.D01\n", {}, {1}},
    {"subFolder", kLower + "  sub/f.D01\n", {}, {1}},
    {"shortDigest", kLower.substr(1) + "  f\n", {}, {1}},
    {"notHex", std::string(64, 'g') + "  f\n", {}, {1}},
    {"noName", kLower + "  \n", {}, {1}},
    {"garbageAmongGood", kLower + "  f.D01\nxy\n" + kLower + "  f\n", {{"f.D01", kLower}, {"f", kLower}}, {2}},
};

class ParseList : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseList, ReadsWhatSha256sumReads)
{
    CHECKSUMLIST list;
    std::vector<size_t> skipped;
    // Both outputs are compared, so a line that is dropped without its warning fails as well.
    ParseChecksums(GetParam().text, list, skipped);
    EXPECT_EQ(list, GetParam().list);
    EXPECT_EQ(skipped, GetParam().skipped);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, ParseList, ::testing::ValuesIn(kParses),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ChecksumList, WriterEscapesAsSha256sumAndReadsBack)
{
    const CHECKSUMLIST list{{"plain", kLower}, {"a\\b", kLower}, {"line\nbreak", kLower}, {"cr\rhere", kLower}};
    const std::string text = FormatChecksums(list);
    // Only the lines whose names needed escaping start with a backslash; "plain" is written
    // without one. Reading the text back shows that both sides agree on the rule.
    EXPECT_EQ(text, kLower + "  plain\n\\" + kLower + "  a\\\\b\n\\" + kLower + "  line\\nbreak\n\\" + kLower +
                        "  cr\\rhere\n");
    CHECKSUMLIST back;
    std::vector<size_t> skipped;
    ParseChecksums(text, back, skipped);
    EXPECT_EQ(back, list);
    EXPECT_TRUE(skipped.empty());
}

TEST(ChecksumList, FileRoundTripAndLimits)
{
    TempDir dir;
    const CHECKSUMLIST list{{"f.D01", kLower}, {"f", kLower}};
    CString strFailure;
    CFileException e;
    // ASSERT, because the reads below need the file.
    ASSERT_TRUE(WriteChecksumFile(dir.cfile("f.sha256"), list, 0644, &e)) << e.GetErrorMessage().ToUtf8();
    CHECKSUMLIST back;
    std::vector<CString> warnings;
    ASSERT_TRUE(ReadChecksumFile(dir.cfile("f.sha256"), back, strFailure, &warnings));
    EXPECT_EQ(back, list);
    EXPECT_TRUE(warnings.empty());

    // At the cap a list is read; one byte beyond it, not at all.
    std::string big = kLower + "  f\n";
    // Fills the text up to exactly the cap. As the padding starts right after the first line
    // break, it is one long comment.
    big.resize(MAX_CHECKSUM_FILE, '#');
    big.back() = '\n';
    // Puts a line break and a new "#" four bytes before the end without changing the length, so
    // the text ends in a short comment line of its own.
    big.replace(big.size() - 2 - 2, 2, "\n#");
    WriteFile(dir.file("big.sha256"), std::vector<unsigned char>(big.begin(), big.end()));
    // Called without a warnings list, which is optional.
    EXPECT_TRUE(ReadChecksumFile(dir.cfile("big.sha256"), back, strFailure)) << strFailure.ToUtf8();
    // One more byte makes the file MAX_CHECKSUM_FILE + 1 long; it is still a well-formed list, so
    // only its size can be the reason for the refusal.
    big += '#';
    WriteFile(dir.file("big.sha256"), std::vector<unsigned char>(big.begin(), big.end()));
    EXPECT_FALSE(ReadChecksumFile(dir.cfile("big.sha256"), back, strFailure));
    EXPECT_NE(strFailure.Find(u"larger than any checksum list"), -1) << strFailure.ToUtf8();

    // A list with nothing to check fails; its unreadable lines are still each warned about.
    WriteFile(dir.file("junk.sha256"), {'x', '\n', '#', '\n', 'y', '\n'});
    warnings.clear();
    EXPECT_FALSE(ReadChecksumFile(dir.cfile("junk.sha256"), back, strFailure, &warnings));
    EXPECT_NE(strFailure.Find(u"no SHA-256 checksum lines"), -1) << strFailure.ToUtf8();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].Find(u"line 3 "), -1) << warnings[1].ToUtf8();

    // A missing file fails with the system's own words, so the user can tell it from an empty
    // list.
    EXPECT_FALSE(ReadChecksumFile(dir.cfile("none.sha256"), back, strFailure));
    EXPECT_NE(strFailure.Find(u"No such file or directory"), -1) << strFailure.ToUtf8();
}

// A link planted at the list's name is replaced, never written through.
TEST(ChecksumList, WriterReplacesALinkInsteadOfFollowingIt)
{
    TempDir dir;
    WriteFile(dir.file("victim"), {1, 2, 3});
    std::filesystem::create_symlink(dir.file("victim"), dir.file("f.sha256"));
    CFileException e;
    ASSERT_TRUE(WriteChecksumFile(dir.cfile("f.sha256"), {{"f", kLower}}, 0644, &e)) << e.GetErrorMessage().ToUtf8();
    // The untouched bytes show that nothing went through the link.
    EXPECT_EQ(ReadFile(dir.file("victim")), (std::vector<unsigned char>{1, 2, 3}));
    // The name itself must now be a file of its own; the check above would also pass if nothing
    // had been written.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("f.sha256")));
}

}  // namespace
