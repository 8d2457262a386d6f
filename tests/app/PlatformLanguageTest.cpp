// The platform's own texts (box buttons, pickers) take the interface language at start-up and at
// every language switch; a failed switch changes nothing.

#include "AppFixture.h"

#include "framework/ui/UILanguage.h"
#include "support/gui/GuiDriver.h"

namespace {

struct StartCase {
    const char* pszName;
    const char16_t* pszStored;  // the setting
    LANGID nExpected;
};
std::ostream& operator<<(std::ostream& os, const StartCase& c) { return os << c.pszName; }

class PlatformLanguage : public AppFixture, public ::testing::WithParamInterface<StartCase> {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        SetThreadUILanguage(0x0409);
    }
};

TEST_P(PlatformLanguage, FollowsTheLanguageTheProgramStartsIn)
{
    const StartCase& c = GetParam();
    InstallBuiltLangFiles();
    // A file for a code outside the table, which is used with the first row's index.
    WriteLangFile(LangFile("FRA"), TaggedLangText(u"FRA"));
    StoreLanguage(c.pszStored);
    // Some other language beforehand, so that the start is seen to set it.
    SetThreadUILanguage(c.nExpected == 0x0411 ? 0x0804 : 0x0411);
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetThreadUILanguage(), c.nExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PlatformLanguage,
    ::testing::Values(StartCase{"English", u"ENG", 0x0409}, StartCase{"Japanese", u"JAP", 0x0411},
                      StartCase{"SimplifiedChinese", u"CHS", 0x0804},
                      StartCase{"TraditionalChinese", u"CHT", 0x0404},
                      StartCase{"CodeOutsideTheTableIsEnglish", u"FRA", 0x0409}),
    [](const ::testing::TestParamInfo<StartCase>& test) { return std::string(test.param.pszName); });

TEST_F(PlatformLanguage, EachSwitchTakesItAlongAndAFailedOneChangesNothing)
{
    InstallBuiltLangFiles();
    StoreLanguage(u"ENG");
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetThreadUILanguage(), 0x0409);
    // A command arrives posted once its menu has closed.
    auto choose = [&](UINT nID, int nLanguage) {
        Choose(nID);
        return PumpUntil([&] { return theApp.m_nLanguage == nLanguage; });
    };
    ASSERT_TRUE(choose(ID_LANG_JAP, 3));
    EXPECT_EQ(GetThreadUILanguage(), 0x0411);
    ASSERT_TRUE(choose(ID_LANG_CHT, 2));
    EXPECT_EQ(GetThreadUILanguage(), 0x0404);
    // A language whose file has gone: the box, and everything stays as it was.
    std::filesystem::remove(LangFile("CHS"));
    Choose(ID_LANG_CHS);
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
    EXPECT_EQ(m_boxes.Boxes()[0].strText, CString(u"讀取語言檔失敗！"));
    EXPECT_EQ(GetThreadUILanguage(), 0x0404);
    ASSERT_TRUE(choose(ID_LANG_ENG, 0));
    EXPECT_EQ(GetThreadUILanguage(), 0x0409);
}

}  // namespace
