/*
 * Writes small UTF-16 language files into a temporary folder, loads them with CIniReader and
 * compares everything the reader then holds with an expected list. Most tests follow the same
 * path: WriteFile, SetFilePath, Load, then Dump for the whole content or GetValue and the Find
 * calls for single answers. Loading merges into what a reader already holds, so tests that need a
 * clean start make their own reader. The later tests provoke failures with odd paths, permissions,
 * a lock and an injected read error, and use child processes where the test's own process must not
 * be changed.
 */
#include "LangTestSupport.h"
#include "support/TempDir.h"

#include "framework/core/CFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One file content with the entries it must yield. Entries are grouped by section in order of
// first appearance, and keys likewise within a section, so "repeated_section" expects A's a and c
// before B's b.
struct ParseCase {
    const char* name;
    // Raw bytes rather than text, so that a case can lack the mark, use another encoding or end in
    // half a unit.
    std::vector<unsigned char> bytes;
    // Section, key and value as UTF-8. An empty list means that nothing was found, while Load
    // still has to succeed.
    std::vector<Entry> expected;
};

// Puts the mark in front because the reader drops the first unit whatever it is; without it a text
// would lose its first character.
std::vector<unsigned char> Bom(const std::u16string& text) { return Utf16Le(BOM + text); }

std::vector<ParseCase> ParseCases()
{
    // Lengths are chosen around a piece size of 499 units. "a=" takes two, so 497 more fill a
    // piece exactly, while 495 and the CR LF also make 499 and 496 with them make 500.
    const std::u16string x497(497, u'x'), y97(97, u'y'), x495(495, u'x'), x496(496, u'x');
    // A line is a header if it starts with '[' and ends with ']', even with '=' inside, and the
    // brackets at both ends go: "[[Name]]" gives "Name". Otherwise it splits at its first '=', so
    // "a=b=c" gives "a" and "b=c", and a line without '=' is dropped. A ';' makes a comment in the
    // first position alone. LF ends a line, but is removed only together with a CR before it; that
    // is why "[S]" with a bare LF is no header and its key lands in the section with the empty
    // name.
    return {
        {"bom_crlf", Bom(u"[Application]\r\nTitle=X\r\n"), {{"Application", "Title", "X"}}},
        // Without a byte-order mark the '[' is dropped and the header becomes a line without '='.
        {"no_bom", Utf16Le(u"[Application]\r\nTitle=X\r\n"), {{"", "Title", "X"}}},
        {"first_unit_any", Utf16Le(u"X[S]\r\nk=v\r\n"), {{"S", "k", "v"}}},
        {"bare_lf_kept", Bom(u"[S]\r\nk=v\n"), {{"S", "k", "v\n"}}},
        {"header_bare_lf", Bom(u"[S]\nk=v\r\n"), {{"", "k", "v"}}},
        {"lone_cr_kept", Bom(u"[S]\r\nk=v\r"), {{"S", "k", "v\r"}}},
        {"cr_cr_lf", Bom(u"[S]\r\nk=v\r\r\n"), {{"S", "k", "v\r"}}},
        {"no_line_end", Bom(u"[S]\r\nk=v"), {{"S", "k", "v"}}},
        {"spaces_kept", Bom(u"[S]\r\nTitle = X\r\n\tk\t=\t\r\n"), {{"S", "Title ", " X"}, {"S", "\tk\t", "\t"}}},
        {"equals", Bom(u"[S]\r\na=b=c\r\n=v\r\nk=\r\n"), {{"S", "a", "b=c"}, {"S", "", "v"}, {"S", "k", ""}}},
        {"duplicate_key", Bom(u"[S]\r\nk=1\r\nj=0\r\nk=2\r\n"), {{"S", "k", "2"}, {"S", "j", "0"}}},
        {"repeated_section", Bom(u"[A]\r\na=1\r\n[B]\r\nb=1\r\n[A]\r\nc=1\r\n"),
         {{"A", "a", "1"}, {"A", "c", "1"}, {"B", "b", "1"}}},
        {"brackets", Bom(u"[[Name]]\r\nn=1\r\n[]\r\ne=1\r\n[]]\r\nf=1\r\n[a=b]\r\ng=1\r\n"),
         {{"Name", "n", "1"}, {"", "e", "1"}, {"", "f", "1"}, {"a=b", "g", "1"}}},
        {"not_headers", Bom(u"[S]\r\n [T]=1\r\n[U=2\r\n[V\r\nW]\r\n"), {{"S", " [T]", "1"}, {"S", "[U", "2"}}},
        {"before_header", Bom(u"k=0\r\n[S]\r\nk=1\r\n"), {{"", "k", "0"}, {"S", "k", "1"}}},
        {"case_sensitive", Bom(u"[application]\r\ntitle=x\r\n[Application]\r\nTitle=X\r\n"),
         {{"application", "title", "x"}, {"Application", "Title", "X"}}},
        {"comments", Bom(u"[S]\r\n;k=1\r\n ;j=2\r\n;[T]\r\nm=3\r\n"), {{"S", " ;j", "2"}, {"S", "m", "3"}}},
        {"no_equals", Bom(u"[S]\r\na=1\r\nstray words\r\nb=2\r\n"), {{"S", "a", "1"}, {"S", "b", "2"}}},
        {"empty_lines", Bom(u"\r\n[S]\r\n\r\n\r\na=1\r\n\r\n"), {{"S", "a", "1"}}},
        {"cjk_units", Bom(u"[言語]\r\n題=日本語\r\n"), {{"言語", "題", "日本語"}}},
        // 600 units with their CR LF: 499 units without a line end, then 101 that lose it.
        {"line_600", Bom(u"[S]\r\na=" + x497 + u"b=" + y97 + u"\r\n"), {{"S", "a", U8(x497)}, {"S", "b", U8(y97)}}},
        {"line_499", Bom(u"[S]\r\na=" + x495 + u"\r\n"), {{"S", "a", U8(x495)}}},
        // 500 units: the CR ends the first piece, the LF alone is the next one.
        {"line_500", Bom(u"[S]\r\na=" + x496 + u"\r\n"), {{"S", "a", U8(x496) + "\r"}}},
        {"empty_file", {}, {}},
        {"bom_only", Bom(u""), {}},
        {"odd_last_byte", Bom(u"[S]\r\nk=v") + std::vector<unsigned char>{0x41}, {{"S", "k", "v"}}},
        {"big_endian", {0xFE, 0xFF, 0x00, '[', 0x00, 'S', 0x00, ']', 0x00, '\r', 0x00, '\n', 0x00, 'k', 0x00, '=', 0x00, 'v'}, {}},
        {"utf8", {0xEF, 0xBB, 0xBF, '[', 'S', ']', '\r', '\n', 'k', '=', 'v', '\r', '\n'}, {}},
    };
}

TEST(CIniReaderParse, Table)
{
    TempDir dir;
    for (const ParseCase& c : ParseCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".lang");
        WriteFile(path, c.bytes);
        // A new reader for each case, since entries of the previous file would otherwise stay and
        // show up in Dump.
        CIniReader reader;
        reader.SetFilePath(CString::FromUtf8(path));
        // Even an empty file or one in a foreign encoding counts as loaded; it merely yields no
        // entries.
        EXPECT_TRUE(reader.Load());
        EXPECT_EQ(Dump(reader), c.expected);
        EXPECT_TRUE(reader.GetError().IsEmpty());
    }
}

TEST(CIniReaderLookup, ValuesAndErrorTexts)
{
    TempDir dir;
    // The last line has a space before '=', so its key is "Title " and it does not replace the
    // value of "Title".
    WriteFile(dir.file("a.lang"), Bom(u"[Application]\r\nTitle=Tarvex\r\nEmpty=\r\nTitle = X\r\n"));
    CIniReader reader;
    EXPECT_EQ(reader.GetFilePath(), CString());
    reader.SetFilePath(dir.cfile("a.lang"));
    EXPECT_EQ(reader.GetFilePath(), dir.cfile("a.lang"));
    ASSERT_TRUE(reader.Load());

    EXPECT_EQ(reader.GetValue(u"Application", u"Title"), CString(u"Tarvex"));
    // A key with an empty value answers the same as a failed lookup. The error text is what tells
    // the two apart, which is why it is checked right after.
    EXPECT_EQ(reader.GetValue(u"Application", u"Empty"), CString());
    EXPECT_TRUE(reader.GetError().IsEmpty());

    // Names are compared with case. A missing section is reported with the "key" wording and the
    // section name in brackets, a missing key with the "value" wording.
    EXPECT_EQ(reader.GetValue(u"application", u"Title"), CString());
    EXPECT_EQ(reader.GetError(), CString(u"Unable to locate specified key: [application]"));
    EXPECT_EQ(reader.GetValue(u"Application", u"Title "), CString(u" X"));
    EXPECT_EQ(reader.GetValue(u"Application", u"Caption"), CString());
    EXPECT_EQ(reader.GetError(), CString(u"Unable to locate specified value: Caption."));
    // A success does not clear the last failure.
    EXPECT_EQ(reader.GetValue(u"Application", u"Title"), CString(u"Tarvex"));
    EXPECT_EQ(reader.GetError(), CString(u"Unable to locate specified value: Caption."));

    EXPECT_EQ(reader.FindSection(u"Application"), 0);
    EXPECT_EQ(reader.FindSection(u"Nope"), -1);
    // Positions follow the file: "Title" is 0, "Empty" 1 and "Title " 2.
    EXPECT_EQ(reader.FindKey(0, u"Empty"), 1);
    // Section indexes outside the list give -1 too, so the -1 of a failed FindSection can be
    // passed straight on.
    EXPECT_EQ(reader.FindKey(-1, u"Title"), -1);
    EXPECT_EQ(reader.FindKey(7, u"Title"), -1);
}

TEST(CIniReaderLookup, EmptyReaderAnswersEmpty)
{
    CIniReader reader;
    // The section with the empty name does not exist until an entry is put in it, so this lookup
    // fails at the section.
    EXPECT_EQ(reader.GetValue(u"", u""), CString());
    EXPECT_EQ(reader.GetError(), CString(u"Unable to locate specified key: []"));
    // The first call creates both section and key; the second has to replace the value in place,
    // which the key count of 1 confirms.
    reader.SetValue(u"S", u"k", u"1");
    reader.SetValue(u"S", u"k", u"2");
    EXPECT_EQ(reader.GetValue(u"S", u"k"), CString(u"2"));
    EXPECT_EQ(reader.GetSection(0).m_keys.size(), 1u);
}

TEST(CIniReaderLoad, SecondFileOverlaysTheFirst)
{
    TempDir dir;
    WriteFile(dir.file("one.lang"), Bom(u"[S]\r\na=1\r\nb=1\r\n[T]\r\nt=1\r\n"));
    WriteFile(dir.file("two.lang"), Bom(u"[U]\r\nu=2\r\n[S]\r\nc=2\r\nb=2\r\n"));
    CIniReader reader;
    reader.SetFilePath(dir.cfile("one.lang"));
    ASSERT_TRUE(reader.Load());
    reader.SetFilePath(dir.cfile("two.lang"));
    ASSERT_TRUE(reader.Load());
    // Old names keep their positions and new ones go to the end: b stays before c with its new
    // value although two.lang lists c first, and U follows T although two.lang starts with it.
    const std::vector<Entry> overlaid = {{"S", "a", "1"}, {"S", "b", "2"}, {"S", "c", "2"}, {"T", "t", "1"}, {"U", "u", "2"}};
    EXPECT_EQ(Dump(reader), overlaid);

    // Reading the same file again changes nothing; a missing one keeps everything.
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(Dump(reader), overlaid);
    reader.SetFilePath(dir.cfile("three.lang"));
    EXPECT_FALSE(reader.Load());
    EXPECT_EQ(Dump(reader), overlaid);
    // The path is stored even though nothing could be loaded from it.
    EXPECT_EQ(reader.GetFilePath(), dir.cfile("three.lang"));
}

// Thousands of keys over hundreds of sections, each key name used in every section, some
// twice, and names that differ only in case or a trailing space: every lookup answers the value
// that came last and every index is the position of the name's first appearance, also in a copy
// of the reader that grows on its own.
TEST(CIniReaderLoad, ManyKeysKeepTheirFirstPositionsAndLastValues)
{
    TempDir dir;
    // Each key number yields three names, so there are 300 * 20 * 3 = 18000 distinct entries, and
    // two passes write 36000 lines.
    const int nSections = 300, nKeys = 20;
    std::u16string text(1, BOM);
    // The second pass repeats every name. Values must change to those of pass 1 while positions
    // stay those of pass 0.
    for (int pass = 0; pass < 2; ++pass) {
        for (int s = 0; s < nSections; ++s) {
            CString line;
            line.Format(u"[S%d]\r\n", s);
            text += line.Str();
            for (int k = 0; k < nKeys; ++k) {
                // For k = 4 the names are "k4", "K4" and "k4 " with a trailing space, at positions
                // 12, 13 and 14 of their section.
                line.Format(u"k%d=%d.%d.%d\r\nK%d=upper\r\nk%d =space\r\n", k, pass, s, k, k, k);
                text += line.Str();
            }
        }
    }
    WriteFile(dir.file("many.lang"), Utf16Le(text));
    CIniReader reader;
    reader.SetFilePath(dir.cfile("many.lang"));
    ASSERT_TRUE(reader.Load());
    ASSERT_EQ(reader.GetSectionCount(), nSections);

    // Both readers are queried after the copy has grown, so any lookup data shared between them
    // would give wrong answers here.
    CIniReader copy = reader;
    copy.SetValue(u"S0", u"new", u"only in the copy");
    copy.SetValue(u"new section", u"k0", u"only in the copy");
    for (int s = 0; s < nSections; ++s) {
        CString strSection;
        strSection.Format(u"S%d", s);
        ASSERT_EQ(reader.FindSection(strSection), s);
        ASSERT_EQ(copy.FindSection(strSection), s);
        for (int k = 0; k < nKeys; ++k) {
            CString strKey, strExpected;
            strKey.Format(u"k%d", k);
            strExpected.Format(u"1.%d.%d", s, k);
            ASSERT_EQ(reader.FindKey(s, strKey), 3 * k);
            ASSERT_EQ(reader.GetValue(strSection, strKey), strExpected);
            ASSERT_EQ(copy.GetValue(strSection, strKey), strExpected);
            // Mid(1) cuts off the small k, so "k4" becomes "K4".
            ASSERT_EQ(reader.GetValue(strSection, CString(u"K") + strKey.Mid(1)), CString(u"upper"));
            ASSERT_EQ(reader.FindKey(s, strKey + u" "), 3 * k + 2);
        }
    }
    EXPECT_EQ(reader.FindKey(0, u"new"), -1);
    // The 60 keys from the file hold positions 0 to 59, and the added one comes next.
    EXPECT_EQ(copy.FindKey(0, u"new"), 3 * nKeys);
    EXPECT_EQ(reader.FindSection(u"new section"), -1);
    EXPECT_EQ(copy.FindSection(u"new section"), nSections);
}

struct FailCase {
    const char* name;
    std::string path;
    bool bErrorSet;  // "Unable to open file" reported, rather than the path counting as missing
};

// Loads pszPath into a reader that already holds one entry and a failure text, and checks that
// Load fails without touching the entry; returns the error text afterwards.
CString LoadFails(const std::string& path)
{
    CIniReader reader;
    reader.SetValue(u"S", u"k", u"kept");
    // Fails on purpose to plant an error text. If it is still there after Load, Load reported
    // nothing of its own.
    reader.GetValue(u"Nope", u"k");
    reader.SetFilePath(CString::FromUtf8(path));
    EXPECT_FALSE(reader.Load());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Dump(reader), (std::vector<Entry>{{"S", "k", "kept"}}));
    return reader.GetError();
}

TEST(CIniReaderLoad, PathsThatCannotBeRead)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("folder.lang").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo.lang").c_str(), 0644), 0);
    // The link's target is not created, so the link exists but leads nowhere.
    ASSERT_EQ(::symlink(dir.file("gone.lang").c_str(), dir.file("dangling.lang").c_str()), 0);
    const FailCase cases[] = {
        {"missing", dir.file("missing.lang"), false},
        {"empty_path", "", false},
        {"dangling_link", dir.file("dangling.lang"), false},
        {"missing_folder", dir.file("no/such/ENG.lang"), false},
        {"folder", dir.file("folder.lang"), true},
        // A pipe without a writer must neither block nor count as an empty language file.
        {"fifo", dir.file("fifo.lang"), true},
        // A device would never reach its end.
        {"device", "/dev/zero", true},
    };
    // A regression here would hang in open or read for ever: fail loudly instead.
    ::alarm(20);
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The text planted by LoadFails, expected unchanged where the path counts as missing.
        CString strExpected(u"Unable to locate specified key: [Nope]");
        if (c.bErrorSet) strExpected.Format(u"Unable to open file: \"%s\"!!", CString::FromUtf8(c.path));
        EXPECT_EQ(LoadFails(c.path).ToUtf8(), strExpected.ToUtf8());
    }
    ::alarm(0);
}

// Permission bits only bind another user than root: load as "nobody" in a child process.
int LoadAsNobody(const std::string& path)
{
    // Giving up root cannot be undone, so a child does it and answers through its exit code: 10
    // loaded, 20 failed without a text, 30 failed with the open error, 40 failed with another
    // text, 90 could not change user.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to go first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        CIniReader reader;
        reader.SetFilePath(CString::FromUtf8(path));
        BOOL bLoaded = reader.Load();
        CString strOpen;
        strOpen.Format(u"Unable to open file: \"%s\"!!", CString::FromUtf8(path));
        if (bLoaded) ::_exit(10);
        if (reader.GetError().IsEmpty()) ::_exit(20);
        ::_exit(reader.GetError() == strOpen ? 30 : 40);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 stands for a child ended by a signal, which matches none of the codes above.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CIniReaderLoad, PermissionsOfAnotherUser)
{
    TempDir dir;
    const std::string open = dir.file("open"), shut = dir.file("shut");
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(shut.c_str(), 0700), 0);
    // The other user must be able to pass through the temporary folder itself, or even the public
    // file would be out of reach.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    WriteFile(open + "/private.lang", Bom(u"[S]\r\nk=v\r\n"));
    WriteFile(open + "/public.lang", Bom(u"[S]\r\nk=v\r\n"));
    WriteFile(shut + "/hidden.lang", Bom(u"[S]\r\nk=v\r\n"));
    ASSERT_EQ(::chmod((open + "/private.lang").c_str(), 0600), 0);

    EXPECT_EQ(LoadAsNobody(open + "/public.lang"), 10);   // loads
    EXPECT_EQ(LoadAsNobody(open + "/private.lang"), 30);  // exists, cannot be opened
    EXPECT_EQ(LoadAsNobody(shut + "/hidden.lang"), 20);   // cannot even be seen: missing
}

TEST(CIniReaderLoad, ReadsAFileLockedByAnotherOpen)
{
    TempDir dir;
    const std::string path = dir.file("locked.lang");
    WriteFile(path, Bom(u"[S]\r\nk=v\r\n"));
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open of the file, so a second open conflicts with it even within
    // one process. LOCK_NB makes a failure show at once instead of waiting.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    CFile locked;
    EXPECT_FALSE(locked.Open(CString::FromUtf8(path), CFile::modeRead));  // the lock holds

    CIniReader reader;
    reader.SetFilePath(CString::FromUtf8(path));
    // Load must get through where the CFile open above was refused.
    EXPECT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetValue(u"S", u"k"), CString(u"v"));
    ::close(fd);
}

// Run by ReadErrorMidwayKeepsWhatWasRead in a child process under strace; skipped otherwise.
TEST(CIniReaderFaultChild, LoadAndReport)
{
    const char* pszFile = std::getenv("TARVEX_LANG_FAULT_FILE");
    const char* pszOut = std::getenv("TARVEX_LANG_FAULT_OUT");
    // In a normal run neither variable is set, and the test must not count as failed.
    if (!pszFile || !pszOut) GTEST_SKIP() << "only run as the child of ReadErrorMidwayKeepsWhatWasRead";
    CIniReader reader;
    reader.SetFilePath(CString::FromUtf8(pszFile));
    BOOL bLoaded = reader.Load();
    std::ofstream out(pszOut);
    out << "load=" << bLoaded << "\n";
    // One line per entry as section|key|value, the form the parent test compares with.
    for (const Entry& e : Dump(reader)) out << e[0] << "|" << e[1] << "|" << e[2] << "\n";
}

TEST(CIniReaderLoad, ReadErrorMidwayKeepsWhatWasRead)
{
    TempDir dir;
    const std::string path = dir.file("big.lang"), out = dir.file("out.txt");
    std::u16string text = BOM + std::u16string(u"[S]\r\n");
    const int nLines = 2000;
    for (int i = 0; i < nLines; ++i) {
        CString line;
        line.Format(u"k%04d=value %04d\r\n", i, i);
        text += line.Str();
    }
    WriteFile(path, Utf16Le(text));

    // The second read of the file fails with EIO. The leak checker of sanitizer builds cannot
    // run under ptrace, so the child goes without it.
    const std::string cmd = "TARVEX_LANG_FAULT_FILE='" + path + "' TARVEX_LANG_FAULT_OUT='" + out +
                            "' ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq -o /dev/null -P '" + path +
                            "' -e trace=read -e inject=read:error=EIO:when=2 /proc/" + std::to_string(::getpid()) +
                            "/exe --gtest_filter=CIniReaderFaultChild.LoadAndReport >/dev/null 2>&1";
    // The child is this same executable, named by process ID because "self" would mean another
    // process inside the command. The -P filter limits the injected error to reads of the language
    // file, so other reads do not use up the count.
    ASSERT_EQ(Shell(cmd), 0);

    std::ifstream in(out);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // An error after the first read still counts as a successful load.
    EXPECT_EQ(line, "load=1");
    int nRead = 0;
    // The entries must be an unbroken run from number 0, each with its full value; a gap or a line
    // cut short fails here.
    while (std::getline(in, line)) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "S|k%04d|value %04d", nRead, nRead);
        ASSERT_EQ(line, expected);
        ++nRead;
    }
    EXPECT_GT(nRead, 0);
    // Fewer than all lines proves that the error really struck; without this check a run with no
    // injected error would pass.
    EXPECT_LT(nRead, nLines);
}

}  // namespace
