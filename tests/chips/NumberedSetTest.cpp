// The names and the sidecar of sets that other tools write.

#include "chips/NumberedSet.h"

#include <gtest/gtest.h>

namespace {

// A chosen name is taken when its ending is a nonzero number of at least three digits, whose
// length becomes the width, or when it is the .crc sidecar, which gives width 0. Something must
// also stand before the ending, so "/o/.001" is refused.
TEST(NumberedSet, ChosenNamesGiveTheBaseAndWidth)
{
    const struct {
        const char16_t* chosen;
        const char16_t* base;  // nullptr: refused
        int nDigits;
    } cases[] = {
        {u"/o/film.avi.001", u"/o/film.avi", 3},  {u"/o/film.avi.017", u"/o/film.avi", 3},
        {u"/o/film.avi.0001", u"/o/film.avi", 4}, {u"/o/film.avi.crc", u"/o/film.avi", 0},
        {u"/o/film.avi.000", nullptr, 0},         {u"/o/film.avi.01", nullptr, 0},
        {u"/o/film.avi.D01", nullptr, 0},         {u"/o/film.avi.0x1", nullptr, 0},
        {u"/o/.001", nullptr, 0},
    };
    for (const auto& c : cases) {
        CString strBase;
        // Starting at -1 lets the width 0 of a .crc name be told from a value that was not set.
        int nDigits = -1;
        const BOOL bTaken = NumberedBaseOfChosen(c.chosen, strBase, nDigits);
        EXPECT_EQ(bTaken, c.base != nullptr) << CString(c.chosen).ToUtf8();
        if (c.base) {
            EXPECT_EQ(strBase, CString(c.base));
            EXPECT_EQ(nDigits, c.nDigits);
        }
    }
    EXPECT_EQ(NumberedPiecePath(u"/o/f", 7, 3), CString(u"/o/f.007"));
    // The width is a minimum: 1234 keeps all four digits at width 3.
    EXPECT_EQ(NumberedPiecePath(u"/o/f", 1234, 3), CString(u"/o/f.1234"));
    EXPECT_EQ(NumberedPiecePath(u"/o/f", 2, 4), CString(u"/o/f.0002"));
}

TEST(NumberedSet, SidecarFields)
{
    CRCSIDECAR sidecar;
    ASSERT_TRUE(ParseCrcSidecar("filename=film.avi\r\nsize=5000000\r\ncrc32=0A1B2C3D\r\n", sidecar));
    EXPECT_EQ(sidecar.fileName, "film.avi");
    EXPECT_TRUE(sidecar.bHasSize);
    EXPECT_EQ(sidecar.nSize, 5000000u);
    EXPECT_TRUE(sidecar.bHasCrc);
    EXPECT_EQ(sidecar.nCrc, 0x0A1B2C3Du);

    // The same struct is parsed into again, so the size and checksum flags set by the first text
    // must be cleared. Keys match in any case, and the section line and the unknown key are passed
    // over.
    ASSERT_TRUE(ParseCrcSidecar("[x]\nFILENAME=a b\nother=1\n", sidecar));
    EXPECT_EQ(sidecar.fileName, "a b");
    EXPECT_FALSE(sidecar.bHasSize);
    EXPECT_FALSE(sidecar.bHasCrc);

    // A name that is not a plain name in the folder would let the file choose where a join writes.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded zero; a plain C string would end there and
    // test the valid name "a". Nine hex digits are refused because they do not fit a 32-bit
    // checksum.
    for (const std::string& bad : {"filename=../x\n"s, "filename=/etc/x\n"s, "filename=a/b\n"s, "filename=..\n"s,
                                   "filename=.\r\n"s, "filename=a\0b\n"s, "filename=\n"s, "size=12a\n"s, "size=-1\n"s,
                                   "crc32=123456789\n"s, "crc32=zz\n"s})
        EXPECT_FALSE(ParseCrcSidecar(bad, sidecar)) << bad;
}

}  // namespace
