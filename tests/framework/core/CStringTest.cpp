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
    const std::string s = "/tmp/文件 ファイル/😀.bin";
    EXPECT_EQ(CString::FromUtf8(s).ToUtf8(), s);
    EXPECT_EQ(CString::FromUtf8("\xC3").ToUtf8(), "\xEF\xBF\xBD");  // a cut sequence becomes U+FFFD
}

TEST(CStringPieces, LeftRightMidFind)
{
    CString s(u"/dir/film.avi.DQK");
    EXPECT_EQ(s.Left(s.GetLength() - 4), CString(u"/dir/film.avi"));
    EXPECT_EQ(s.Right(2), CString(u"QK"));
    EXPECT_EQ(s.Mid(s.ReverseFind(u'/') + 1), CString(u"film.avi.DQK"));
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Mid(40), CString());
    EXPECT_EQ(s.Find(u"film"), 5);
    EXPECT_EQ(s.Find(u'z'), -1);
}

}  // namespace
