/*
 * Pins the language table to literal values and checks the functions that work with it:
 * FindLanguage from code to row, LanguageOfLangID from system language to row, and
 * BuildLangFilePath from code to file path. Rows are identified by their index, so the order of
 * the table matters as much as its content. The path tests replace the module path through
 * CModuleFileOverride, except the last, which uses the real executable and the files beside it.
 */
#include "lang/LangTable.h"
// The resource IDs the table must agree with.
#include "res/Resource.h"

#include "framework/core/FileStatus.h"
#include "framework/testing/CModuleFileOverride.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

TEST(LangTable, Rows)
{
    const struct { const char16_t* code; UINT id; const char16_t* key; LANGID ui; } rows[] = {
        {u"ENG", 61215, u"1000", 0x0409},
        {u"CHS", 61216, u"1001", 0x0804},
        {u"CHT", 61217, u"1002", 0x0404},
        {u"JAP", 61218, u"1003", 0x0411},
    };
    // Must stop the test on a mismatch, since the loop uses one index for both arrays.
    ASSERT_EQ(std::size(g_langTable), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(std::u16string(g_langTable[i].szCode), rows[i].code) << i;
        EXPECT_EQ(g_langTable[i].nCmdID, rows[i].id) << i;
        EXPECT_EQ(std::u16string(g_langTable[i].szMenuKey), rows[i].key) << i;
        EXPECT_EQ(g_langTable[i].nUILanguage, rows[i].ui) << i;
        EXPECT_EQ(FindLanguage(rows[i].code), int(i));
    }
    // Ties the resource constants to the same numbers at compile time, so that changing one side
    // alone is noticed.
    static_assert(ID_LANG_ENG == 61215 && ID_LANG_CHS == 61216 && ID_LANG_CHT == 61217 && ID_LANG_JAP == 61218);
    // Lies outside the row indexes 0 to 3, so it cannot be taken for a language.
    EXPECT_EQ(LANG_NONE, 99);
}

TEST(LangTable, FindsOnlyTheTablesCodesInTheirCase)
{
    // Covers wrong case, a code not in the table, the empty text, a trailing space and a mere
    // prefix; the match has to be exact.
    for (const char16_t* pszCode : {u"chs", u"Eng", u"FRA", u"", u"ENG ", u"EN"})
        EXPECT_EQ(FindLanguage(pszCode), LANG_NONE) << CString(pszCode).ToUtf8();
}

TEST(LangTable, SystemLanguages)
{
    // The low ten bits of a LANGID hold the primary language: 0x0C04 and 0x1404 both reduce to
    // 0x04, Chinese. Of those, 0x0404 alone gives row 2 and the others row 1, while languages
    // without a row, and zero, fall back to row 0.
    const struct { const char* name; LANGID lgid; int row; } cases[] = {
        {"zhTW", 0x0404, 2}, {"zhCN", 0x0804, 1}, {"zhHK", 0x0C04, 1}, {"zhSG", 0x1004, 1},
        {"zhMO", 0x1404, 1}, {"zhNeutral", 0x0004, 1}, {"jaJP", 0x0411, 3}, {"enUS", 0x0409, 0},
        {"deDE", 0x0407, 0}, {"koKR", 0x0412, 0}, {"zero", 0x0000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageOfLangID(c.lgid), c.row) << c.name;
}

using LangFilePath = ::testing::Test;

TEST_F(LangFilePath, CodesAndModulePaths)
{
    // A null path means the code or module is refused. Otherwise the part after the module's last
    // '/' is replaced by "Lang/", the code and ".lang", whether or not the table knows the code.
    // Two dots in a row are refused anywhere, as in "x..y", while the single one in "a.b" passes.
    // Backslash and colon do not separate folders in the module path, but a backslash in the code
    // is refused.
    const struct { const char* name; const char16_t* module; const char16_t* code; const char16_t* path; } cases[] = {
        {"eng", u"/opt/tarvex/lib/tarvex/tarvex", u"ENG", u"/opt/tarvex/lib/tarvex/Lang/ENG.lang"},
        {"lower_case", u"/opt/t/tarvex", u"chs", u"/opt/t/Lang/chs.lang"},
        {"outside_table", u"/opt/t/tarvex", u"FRA", u"/opt/t/Lang/FRA.lang"},
        {"single_dot", u"/opt/t/tarvex", u"a.b", u"/opt/t/Lang/a.b.lang"},
        {"root_folder", u"/tarvex", u"JAP", u"/Lang/JAP.lang"},
        {"odd_folder_name", u"/a\\b/c:d/tarvex", u"CHT", u"/a\\b/c:d/Lang/CHT.lang"},
        {"parent", u"/opt/t/tarvex", u"../x", nullptr},
        {"dot_dot", u"/opt/t/tarvex", u"..", nullptr},
        {"dots_inside", u"/opt/t/tarvex", u"x..y", nullptr},
        {"slash", u"/opt/t/tarvex", u"a/b", nullptr},
        {"absolute", u"/opt/t/tarvex", u"/etc/passwd", nullptr},
        {"backslash", u"/opt/t/tarvex", u"a\\b", nullptr},
        {"empty", u"/opt/t/tarvex", u"", nullptr},
        {"module_without_folder", u"tarvex", u"ENG", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CModuleFileOverride module(c.module);
        // Starts filled, so that a refusal which left the old text in place would show.
        CString strPath(u"stale");
        EXPECT_EQ(BuildLangFilePath(c.code, strPath), c.path ? TRUE : FALSE);
        EXPECT_EQ(strPath.ToUtf8(), CString(c.path).ToUtf8());
    }
}

TEST_F(LangFilePath, ModulePathTooLongBuildsNothing)
{
    // The name alone has AFX_MAX_PATH characters and "/tarvex" adds seven. The slash is there so
    // that the length, not a missing folder, is the reason for the refusal.
    CModuleFileOverride module(CString(u'a', int(AFX_MAX_PATH)) + u"/tarvex");
    CString strPath;
    EXPECT_FALSE(BuildLangFilePath(u"ENG", strPath));
    EXPECT_TRUE(strPath.IsEmpty());
}

// The build puts Lang/ beside every test program, as beside the installed program.
TEST_F(LangFilePath, RealExecutableFindsEveryShippedFile)
{
    char buf[4096];
    // readlink does not terminate the text, so its return value supplies the length for the string
    // below.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe(buf, size_t(n));
    // The + 1 keeps the final slash: "/b/test" gives "/b/".
    const std::string folder = exe.substr(0, exe.rfind('/') + 1);
    for (const LANGENTRY& row : g_langTable) {
        CString strPath;
        ASSERT_TRUE(BuildLangFilePath(row.szCode, strPath));
        EXPECT_EQ(strPath.ToUtf8(), folder + "Lang/" + CString(row.szCode).ToUtf8() + ".lang");
        EXPECT_TRUE(AfxPathExists(strPath)) << strPath.ToUtf8();
    }
}

}  // namespace
