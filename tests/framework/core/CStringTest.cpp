/*
 * Checks CString's printf-style formatting, its UTF-8 conversion in both directions, and its
 * slicing and searching. The first two run mostly from tables whose rows carry a name that is
 * printed on a mismatch. The conversion tests compare the UTF-16 units as well as the bytes that
 * come back, so a loss in either direction shows.
 */
#include "framework/core/CString.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    CString result;
    const char16_t* expected;
};

TEST(CStringFormat, Table)
{
    auto fmt = [](auto... a) { CString s; s.Format(a...); return s; };
    // The 2 in %02d is a minimum width that counts the sign: 100 keeps its three digits and -3
    // gets no zero. A conversion without an argument yields nothing, so "a%db" becomes "ab".
    const FormatCase cases[] = {
        {"chip1", fmt(u".D%02d", 1), u".D01"},
        {"chip99", fmt(u".D%02d", 99), u".D99"},
        {"chip100", fmt(u".D%02d", 100), u".D100"},
        {"negative", fmt(u".D%02d", -3), u".D-3"},
        {"string", fmt(u"Unable to open file: \"%s\"!!", u"/a b"), u"Unable to open file: \"/a b\"!!"},
        {"cstring", fmt(u"[%s]", CString(u"x")), u"[x]"},
        {"percent", fmt(u"%d%%", 66), u"66%"},
        {"unsigned", fmt(u"%u", 4294967295u), u"4294967295"},
        {"width", fmt(u"%5d|%-3d|", 42, 7), u"   42|7  |"},
        {"missingArg", fmt(u"a%db"), u"ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result.Str(), std::u16string(c.expected)) << c.name;
}

TEST(CStringUtf8, RoundTripsNonAscii)
{
    // The emoji lies beyond U+FFFF, so it takes a surrogate pair in UTF-16 and four bytes in
    // UTF-8.
    const std::string s = "/tmp/文件 ファイル/😀.bin";
    EXPECT_EQ(CString::FromUtf8(s).ToUtf8(), s);
}

// Names are bytes: whatever is not well-formed UTF-8 comes back byte for byte, and never reads
// as the character an overlong form imitates.
TEST(CStringUtf8, KeepsBytesThatAreNotUtf8)
{
    // Each byte that fails to decode becomes the unit 0xDC00 plus the byte, one by one: E9 gives
    // DCE9.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"latin1", "caf\xe9", u"caf\xDCE9"},
        {"cutSequence", "\xC3", u"\xDCC3"},
        {"cutAtTheEnd", "a\xE6\x96", u"a\xDCE6\xDC96"},
        {"overlongSlash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"overlongNul", "\xC0\x80", u"\xDCC0\xDC80"},
        {"overlongThreeBytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
        {"encodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"beyondUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"loneContinuation", "\x80x", u"\xDC80x"},
        {"ff", "\xFF", u"\xDCFF"},
        {"wellFormedStays", "\xC3\xA9", u"\u00E9"},
        {"largestCharacter", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const auto& c : cases) {
        const CString str = CString::FromUtf8(c.bytes);
        EXPECT_EQ(str.Str(), c.text) << c.name;
        EXPECT_EQ(str.ToUtf8(), c.bytes) << c.name;
    }
    // A lone surrogate that stands for no byte has no bytes to go back to.
    EXPECT_EQ(CString(u"a\xD800" u"b").ToUtf8(), "a\xEF\xBF\xBD" "b");
    // DC41 would stand for byte 41, plain ASCII that is never escaped, so it becomes U+FFFD.
    EXPECT_EQ(CString(u"\xDC41").ToUtf8(), "\xEF\xBF\xBD");
}

TEST(CStringPieces, LeftRightMidFind)
{
    CString s(u"/dir/film.avi.DQK");
    // 17 units less the 4 of ".DQK" leave 13.
    EXPECT_EQ(s.Left(s.GetLength() - 4), CString(u"/dir/film.avi"));
    EXPECT_EQ(s.Right(2), CString(u"QK"));
    EXPECT_EQ(s.Mid(s.ReverseFind(u'/') + 1), CString(u"film.avi.DQK"));
    // A count past the end is cut to the length; a start past it gives an empty string.
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Mid(40), CString());
    EXPECT_EQ(s.Find(u"film"), 5);
    EXPECT_EQ(s.Find(u'z'), -1);
}

}  // namespace
