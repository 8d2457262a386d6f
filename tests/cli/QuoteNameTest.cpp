// File names in messages, quoted as GNU tools quote them, so that any name prints on one line.

#include "cli/CliOutput.h"

#include <gtest/gtest.h>

namespace {

TEST(QuoteName, AsGnuToolsShowNames)
{
    // The test runs in whatever locale CTest gives; these rows hold in every one.
    const struct {
        const char* name;
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"plain", "film.avi", "'film.avi'"},
        {"space", "a b", "'a b'"},
        {"empty", "", "''"},
        {"quote", "it's", "'it'\\''s'"},
        {"dollarAndBackslash", "$x\\y", "'$x\\y'"},
        {"newline", "a\nb", "'a'$'\\n''b'"},
        {"tabAtTheStart", "\tx", "$'\\t''x'"},
        {"escapeAtTheEnd", "x\x1b", "'x'$'\\033'"},
        {"latin1", "caf\xe9", "'caf'$'\\351'"},
        {"overlongSlash", "a\xc0\xaf", "'a'$'\\300\\257'"},
        {"delete", "\x7f", "$'\\177'"},
        {"leadingDash", "-rf", "'-rf'"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteName(CString::FromUtf8(c.bytes)).ToUtf8(), c.shown) << c.name;
}

}  // namespace
