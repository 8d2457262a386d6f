/*
 * Pins, with tables of plain strings, how the paths of a split set are built and read back, how
 * the header chip's count is laid out in bytes, and what the fixed-size path buffer accepts. No
 * file is created, so the paths need not exist. The writer's names are tested first, and the
 * reader's functions then take such names apart again. HeaderPathOf, ChipBaseOf and OutputNameOf
 * cut by character position and accept other endings too, while IsHeaderChipPath and
 * SetBaseOfChosen judge the ending itself. Table rows use non-fatal checks, so one wrong row does
 * not hide the next.
 */
#include "chips/ChipNaming.h"
#include "chips/HeaderChip.h"
#include "chips/PathBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The function under test runs while the table is being built, so result already holds its answer
// when ExpectTable starts.
struct NameCase {
    const char* name;
    CString result;
    const char16_t* expected;
};

// A row's expected text must not be null, because a std::u16string is built from it.
void ExpectTable(const std::initializer_list<NameCase>& cases)
{
    for (const auto& c : cases) EXPECT_EQ(c.result.Str(), std::u16string(c.expected)) << c.name;
}

// Extensions are appended, not swapped in: x.DQK gets the header x.DQK.DQK. Chip numbers are
// padded to two digits, so 1 gives .D01 and 100 gives .D100. PathInFolder adds a slash unless the
// folder already ends in one; a closing backslash is an ordinary character and still gets the
// slash.
TEST(ChipNaming, WriterNames)
{
    ExpectTable({
        {"folder", PathInFolder(u"/home/u/out", u"film.avi"), u"/home/u/out/film.avi"},
        {"folderWithSlash", PathInFolder(u"/home/u/out/", u"film.avi"), u"/home/u/out/film.avi"},
        {"root", PathInFolder(u"/", u"film.avi"), u"/film.avi"},
        {"backslashIsPlain", PathInFolder(u"/mnt/c:\\", u"x"), u"/mnt/c:\\/x"},
        {"chip1", ChipPath(u"/o/film.avi", 1), u"/o/film.avi.D01"},
        {"chip9", ChipPath(u"/o/film.avi", 9), u"/o/film.avi.D09"},
        {"chip10", ChipPath(u"/o/film.avi", 10), u"/o/film.avi.D10"},
        {"chip99", ChipPath(u"/o/film.avi", 99), u"/o/film.avi.D99"},
        {"chip100", ChipPath(u"/o/film.avi", 100), u"/o/film.avi.D100"},
        {"header", HeaderChipPath(u"/o/film.avi"), u"/o/film.avi.DQK"},
        {"rootChip", ChipPath(PathInFolder(u"/", u"film.avi"), 1), u"/film.avi.D01"},
        {"rootHeader", HeaderChipPath(PathInFolder(u"/", u"film.avi")), u"/film.avi.DQK"},
        {"headerAsName", HeaderChipPath(PathInFolder(u"/o", u"x.DQK")), u"/o/x.DQK.DQK"},
        {"headerAsNameChip", ChipPath(PathInFolder(u"/o", u"x.DQK"), 1), u"/o/x.DQK.D01"},
    });
}

TEST(ChipNaming, ReaderFindsTheSetFromAnyOfItsTwoDigitChips)
{
    const CString strBase = u"/o/film.avi";
    // The endings .DQK, .D01, .D05 and .D99 are all four characters long, so a cut of fixed length
    // leads each back to the same base.
    for (const CString& strChosen : {HeaderChipPath(strBase), ChipPath(strBase, 1), ChipPath(strBase, 5), ChipPath(strBase, 99)}) {
        SCOPED_TRACE(strChosen.ToUtf8());
        EXPECT_EQ(HeaderPathOf(strChosen), HeaderChipPath(strBase));
        EXPECT_EQ(ChipBaseOf(strChosen), strBase);
        EXPECT_EQ(OutputNameOf(strChosen), CString(u"film.avi"));
    }
}

// HeaderPathOf puts QK in place of the last two characters, so .D100 becomes .D1QK. ChipBaseOf
// drops the last four whatever they are: .zip goes as .DQK does, and .D100 leaves its dot behind.
// OutputNameOf makes the same cut after the last slash and gives an empty name when too little is
// there, as with .DQ.
TEST(ChipNaming, ReaderNames)
{
    ExpectTable({
        // Chip 100 has a three-digit number, so its last characters are not the extension's.
        {"chip100Header", HeaderPathOf(u"/o/film.avi.D100"), u"/o/film.avi.D1QK"},
        {"chip100Base", ChipBaseOf(u"/o/film.avi.D100"), u"/o/film.avi."},
        {"chip100Name", OutputNameOf(u"/o/film.avi.D100"), u"film.avi."},
        {"nameEndingInDqk", OutputNameOf(u"/o/x.DQK.DQK"), u"x.DQK"},
        {"nameEndingInDqkBase", ChipBaseOf(u"/o/x.DQK.DQK"), u"/o/x.DQK"},
        {"anyExtension", ChipBaseOf(u"/o/film.avi.zip"), u"/o/film.avi"},
        {"fileNameOnly", OutputNameOf(u"film.avi.DQK"), u"film.avi"},
        {"colonAndBackslashArePlain", OutputNameOf(u"/o/a:b\\c.DQK"), u"a:b\\c"},
        {"shortName", OutputNameOf(u"/o/.DQ"), u""},
        {"shortPath", HeaderPathOf(u"Q"), u"QK"},
        {"outputAtRoot", PathInFolder(u"/", OutputNameOf(u"/o/film.avi.DQK")), u"/film.avi"},
        {"mergeTarget", MergeTargetOf(u"/c/film.avi.D05", u"/out"), u"/out/film.avi"},
        {"mergeTargetAtRoot", MergeTargetOf(u"/c/film.avi.DQK", u"/"), u"/film.avi"},
    });
}

// Something must precede the extension, but it is counted over the whole path: .DQK alone fails,
// while /o/.DQK passes.
TEST(ChipNaming, HeaderChipPathsEndInTheExactExtension)
{
    const struct {
        const char16_t* path;
        bool bHeader;
    } cases[] = {
        {u"/o/film.avi.DQK", true},
        {u"x.DQK", true},
        {u"/o/.DQK", true},
        {u".DQK", false},
        {u"DQK", false},
        {u"", false},
        {u"/o/film.avi.dqk", false},
        {u"/o/film.avi.DqK", false},
        {u"/o/film.avi.D01", false},
        {u"/o/film.avi.DQK.D01", false},
        {u"/o/film.aviDQK", false},
        {u"/o/film.avi.DQK ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(bool(IsHeaderChipPath(c.path)), c.bHeader) << CString(c.path).ToUtf8();
}

// A number is taken only as ChipPath writes it, from 1 to 100: 7 must be D07, so D007 is refused.
// Unlike IsHeaderChipPath, this refuses /o/.DQK, where no name would remain.
TEST(ChipNaming, SetBaseOfChosenTakesExactlyTheNamesTheWriterGives)
{
    const struct {
        const char* name;
        const char16_t* chosen;
        const char16_t* base;  // nullptr: refused
    } cases[] = {
        {"header", u"/o/film.avi.DQK", u"/o/film.avi"},
        {"chip1", u"/o/film.avi.D01", u"/o/film.avi"},
        {"chip99", u"/o/film.avi.D99", u"/o/film.avi"},
        {"chip100", u"/o/film.avi.D100", u"/o/film.avi"},
        {"headerOfAHeader", u"/o/x.DQK.DQK", u"/o/x.DQK"},
        {"relative", u"film.D07", u"film"},
        {"chip0", u"/o/film.avi.D00", nullptr},
        {"chip101", u"/o/film.avi.D101", nullptr},
        {"chip999", u"/o/film.avi.D999", nullptr},
        {"oneDigit", u"/o/film.avi.D1", nullptr},
        {"threeDigitsBelow100", u"/o/film.avi.D007", nullptr},
        {"lowerCase", u"/o/film.avi.d01", nullptr},
        {"lowerCaseHeader", u"/o/film.avi.dqk", nullptr},
        {"otherExtension", u"/o/film.avi", nullptr},
        {"signedNumber", u"/o/film.avi.D+1", nullptr},
        {"onlyTheExtension", u"/o/.DQK", nullptr},
        {"dotInTheFolder", u"/o.D01/film", nullptr},
    };
    for (const auto& c : cases) {
        // The marker text would show a refusal that still wrote to the argument.
        CString strBase = u"untouched";
        const BOOL bTaken = SetBaseOfChosen(c.chosen, strBase);
        EXPECT_EQ(bTaken, c.base != nullptr) << c.name;
        EXPECT_EQ(strBase.Str(), std::u16string(c.base ? c.base : u"untouched")) << c.name;
    }
}

// The four different bytes of 0x12345678 fix the order. UINT(-3) shows that the conversion checks
// no range.
TEST(HeaderChip, IsTheCountLittleEndian)
{
    const struct {
        UINT nCount;
        BYTE bytes[HEADER_CHIP_SIZE];
    } cases[] = {
        {1, {1, 0, 0, 0}},
        {100, {100, 0, 0, 0}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {UINT(-3), {0xFD, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        BYTE bytes[HEADER_CHIP_SIZE];
        EncodeChipCount(c.nCount, bytes);
        EXPECT_TRUE(std::equal(bytes, bytes + HEADER_CHIP_SIZE, c.bytes)) << c.nCount;
        EXPECT_EQ(DecodeChipCount(c.bytes), c.nCount);
    }
}

TEST(PathBuffer, TakesPathsUpToTheLongestAndNothingLonger)
{
    static WCHAR szBuffer[AFX_MAX_PATH];
    // One place in the buffer goes to the closing nul, so this is the longest path that fits.
    const CString strLongest(u'a', int(AFX_MAX_PATH) - 1);
    ASSERT_TRUE(CopyToPathBuffer(szBuffer, strLongest));
    EXPECT_EQ(PathFromBuffer(szBuffer), strLongest);

    EXPECT_FALSE(PathFitsBuffer(CString(u'b', int(AFX_MAX_PATH))));
    EXPECT_FALSE(CopyToPathBuffer(szBuffer, CString(u'b', int(AFX_MAX_PATH))));
    EXPECT_EQ(PathFromBuffer(szBuffer), strLongest) << "a refused path leaves the buffer as it was";

    // The explicit length 4 keeps the nul and the b; without it the text would end at /a.
    EXPECT_FALSE(PathFitsBuffer(CString(u"/a\0b", 4))) << "an inner nul would cut the path";

    // Follows the longest path on purpose: reading must stop at the new nul, whatever older
    // letters lie behind it.
    ASSERT_TRUE(CopyToPathBuffer(szBuffer, CString(u"/tmp/f")));
    EXPECT_EQ(PathFromBuffer(szBuffer), CString(u"/tmp/f"));
}

TEST(PathBuffer, ReadsNoFurtherThanTheBuffer)
{
    static WCHAR szBuffer[AFX_MAX_PATH];
    // With no nul anywhere, only the buffer's size can end the read.
    std::fill(std::begin(szBuffer), std::end(szBuffer), u'x');
    EXPECT_EQ(PathFromBuffer(szBuffer).GetLength(), int(AFX_MAX_PATH));
}

}  // namespace
