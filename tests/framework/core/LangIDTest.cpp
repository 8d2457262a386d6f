/*
 * Checks how GetSystemDefaultLangID turns the POSIX locale variables into a Windows language ID. A
 * table of environments is applied row by row, and each row sets or clears all three variables
 * before the call, so no row depends on the one before it. A second test splits IDs into primary
 * and sublanguage.
 */
#include "framework/core/LangID.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct LocaleCase {
    const char* name;
    const char* lcAll;  // null: unset
    const char* lcMessages;
    const char* lang;
    LANGID expected;
};

// A null value removes the variable, while an empty string leaves it set, which is how
// emptyIsSkipped differs from nothingSet.
void SetOrUnset(const char* pszName, const char* pszValue)
{
    if (pszValue) setenv(pszName, pszValue, 1);
    else unsetenv(pszName);
}

TEST(GetSystemDefaultLangID, FromTheFirstLocaleVariableSet)
{
    const LocaleCase cases[] = {
        {"zhTW", nullptr, nullptr, "zh_TW.UTF-8", 0x0404},
        {"zhCN", nullptr, nullptr, "zh_CN.UTF-8", 0x0804},
        {"zhHK", nullptr, nullptr, "zh_HK", 0x0C04},
        {"zhSG", nullptr, nullptr, "zh_SG.GB2312", 0x1004},
        {"zhMO", nullptr, nullptr, "zh_MO", 0x1404},
        {"zhBare", nullptr, nullptr, "zh", 0x0804},
        {"jaJP", nullptr, nullptr, "ja_JP.eucJP", 0x0411},
        {"enUS", nullptr, nullptr, "en_US.UTF-8", 0x0409},
        {"enGB", nullptr, nullptr, "en_GB.UTF-8", 0x0809},
        {"deDE", nullptr, nullptr, "de_DE@euro", 0x0407},
        {"deAT", nullptr, nullptr, "de_AT.UTF-8", 0x0C07},
        {"cLocale", nullptr, nullptr, "C", 0x0409},
        {"posix", nullptr, nullptr, "POSIX", 0x0409},
        {"unknown", nullptr, nullptr, "xx_YY", 0x0409},
        {"nothingSet", nullptr, nullptr, nullptr, 0x0409},
        {"lcAllWins", "ja_JP.UTF-8", "zh_TW", "de_DE", 0x0411},
        {"lcMessagesNext", nullptr, "zh_TW.UTF-8", "ja_JP", 0x0404},
        {"emptyIsSkipped", "", "", "zh_CN", 0x0804},
    };
    for (const LocaleCase& c : cases) {
        SetOrUnset("LC_ALL", c.lcAll);
        SetOrUnset("LC_MESSAGES", c.lcMessages);
        SetOrUnset("LANG", c.lang);
        EXPECT_EQ(GetSystemDefaultLangID(), c.expected) << c.name;
    }
    // Leaves the three unset, whatever they held before the test.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
}

TEST(LangIDParts, PrimaryAndSubLanguage)
{
    EXPECT_EQ(PRIMARYLANGID(0x0404), LANG_CHINESE);
    EXPECT_EQ(SUBLANGID(0x0404), SUBLANG_CHINESE_TRADITIONAL);
    // The sublanguage is what lies above the low ten bits: 0x0C04 >> 10 is 3.
    EXPECT_EQ(SUBLANGID(0x0C04), 3);
    EXPECT_EQ(PRIMARYLANGID(0x0411), LANG_JAPANESE);
}

}  // namespace
