#include "LangTestSupport.h"
#include "support/Paths.h"
#include "support/TempDir.h"

#include "lang/LangTable.h"
#include "lang/MessageTexts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The fixtures hold one short text (a caption, a File menu, a Help menu) in several encodings,
// and files of other kinds.
std::string Fixture(const char* pszName)
{
    return SourceDir() + "/tests/lang/fixtures/" + pszName;
}

BOOL LoadLanguage(CIniReader& reader, const std::string& path)
{
    reader.SetFilePath(CString::FromUtf8(path));
    return reader.LoadWithAnyOf(g_langSections, LANG_SECTION_COUNT);
}

// A reader that holds the shipped English texts, as after an English start.
CIniReader English()
{
    CString strPath;
    EXPECT_TRUE(BuildLangFilePath(u"ENG", strPath));
    CIniReader reader;
    EXPECT_TRUE(LoadLanguage(reader, strPath.ToUtf8()));
    return reader;
}

struct LoadCase {
    const char* name;
    const char* file;
    bool bLoaded;
    // After a load over the English texts: the caption, the File menu's title and the About item.
    const char* pszTitle;
    const char* pszFileMenu;
    const char* pszAbout;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

const LoadCase kLoadCases[] = {
    {"utf16le", "utf16le.lang", true, "Fixture Title", "&Fixture File", "Fixture About"},
    // A real file that lacks its byte-order mark loses its first header (here the caption's),
    // not the others.
    {"utf16leNoBom", "utf16le-no-bom.lang", true, "Tarvex for File", "&Fixture File", "Fixture About"},
    // A file with one section of the catalogue is a language file with keys missing.
    {"oneSectionOnly", "help-only.lang", true, "Tarvex for File", "&File", "Only About"},
    {"utf16be", "utf16be.lang", false, "", "", ""},
    {"utf8", "utf8.lang", false, "", "", ""},
    {"utf8NoBom", "utf8-no-bom.lang", false, "", "", ""},
    {"randomBytes", "random.lang", false, "", "", ""},
    {"empty", "empty.lang", false, "", "", ""},
    {"bomOnly", "bom-only.lang", false, "", "", ""},
    {"otherSections", "other-sections.lang", false, "", "", ""},
    {"headersWithoutEntries", "headers-only.lang", false, "", "", ""},
    {"entriesWithoutHeaders", "no-headers.lang", false, "", "", ""},
};

class LanguageFileLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LanguageFileLoad, OverTheEnglishTexts)
{
    const LoadCase& c = GetParam();
    CIniReader reader = English();
    const std::vector<Entry> before = Dump(reader);
    ASSERT_EQ(before.size(), 42u + size_t(MESSAGE_ID_COUNT));

    EXPECT_EQ(LoadLanguage(reader, Fixture(c.file)), c.bLoaded ? TRUE : FALSE);
    EXPECT_EQ(reader.GetFilePath(), CString::FromUtf8(Fixture(c.file)));
    if (!c.bLoaded) {
        // Nothing of the refused file is held, not even sections nobody looks up.
        EXPECT_EQ(Dump(reader), before);
        CString strExpected;
        strExpected.Format(u"No known section in file: \"%s\"!!", CString::FromUtf8(Fixture(c.file)));
        EXPECT_EQ(reader.GetError(), strExpected);
        return;
    }
    EXPECT_EQ(reader.GetValue(u"Application", u"Title").ToUtf8(), c.pszTitle);
    EXPECT_EQ(reader.GetValue(u"File Menu", u"1000").ToUtf8(), c.pszFileMenu);
    EXPECT_EQ(reader.GetValue(u"Help Menu", u"1001").ToUtf8(), c.pszAbout);
    EXPECT_EQ(reader.GetValue(u"Doc Merge Dialog", u"Merge"), CString(u"Merge"));  // kept from English
}

TEST_P(LanguageFileLoad, IntoAnEmptyReader)
{
    const LoadCase& c = GetParam();
    CIniReader reader;
    EXPECT_EQ(LoadLanguage(reader, Fixture(c.file)), c.bLoaded ? TRUE : FALSE);
    // What is taken is what a plain load of the same file holds, in the same order.
    CIniReader plain;
    plain.SetFilePath(CString::FromUtf8(Fixture(c.file)));
    ASSERT_TRUE(plain.Load());
    EXPECT_EQ(Dump(reader), c.bLoaded ? Dump(plain) : std::vector<Entry>{});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LanguageFileLoad, ::testing::ValuesIn(kLoadCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A second language file over a first keeps the order a plain load would give: sections and keys
// new to the reader go after the ones it holds, in the order of the new file.
TEST(LanguageFileOverlay, KeepsThePlainLoadsOrder)
{
    TempDir dir;
    WriteFile(dir.file("one.lang"), Utf16Le(BOM + std::u16string(u"[Help Menu]\r\n1001=a\r\n[Application]\r\nTitle=1\r\n")));
    WriteFile(dir.file("two.lang"), Utf16Le(BOM + std::u16string(u"[Other]\r\nx=2\r\n[Application]\r\nk=2\r\nTitle=2\r\n"
                                                                  u"[Help Menu]\r\n1000=b\r\n1001=c\r\n[Other]\r\ny=2\r\n")));
    CIniReader overlaid, plain;
    ASSERT_TRUE(LoadLanguage(overlaid, dir.file("one.lang")));
    ASSERT_TRUE(LoadLanguage(overlaid, dir.file("two.lang")));
    for (const char* name : {"one.lang", "two.lang"}) {
        plain.SetFilePath(dir.cfile(name));
        ASSERT_TRUE(plain.Load());
    }
    EXPECT_EQ(Dump(overlaid), Dump(plain));
    EXPECT_EQ(Dump(overlaid), (std::vector<Entry>{{"Help Menu", "1001", "c"}, {"Help Menu", "1000", "b"},
                                                  {"Application", "Title", "2"}, {"Application", "k", "2"},
                                                  {"Other", "x", "2"}, {"Other", "y", "2"}}));
}

// Paths that cannot be read fail as a plain load fails, with the same error texts.
TEST(LanguageFileOverlay, UnreadablePathsFailAsAPlainLoad)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("folder.lang").c_str(), 0755), 0);
    CIniReader reader = English();
    reader.GetValue(u"Nope", u"k");
    const std::vector<Entry> before = Dump(reader);

    EXPECT_FALSE(LoadLanguage(reader, dir.file("missing.lang")));
    EXPECT_EQ(reader.GetError(), CString(u"Unable to locate specified key: [Nope]"));
    EXPECT_FALSE(LoadLanguage(reader, dir.file("folder.lang")));
    CString strExpected;
    strExpected.Format(u"Unable to open file: \"%s\"!!", dir.cfile("folder.lang"));
    EXPECT_EQ(reader.GetError(), strExpected);
    EXPECT_EQ(Dump(reader), before);
}

}  // namespace
