// The Setting menu's choices of what a split writes beside its set: shown checked as stored,
// changed by the items, kept in the settings file across a restart.

#include "AppFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

const UINT kRecoveryIds[] = {ID_RECOVERY_NONE, ID_RECOVERY_1, ID_RECOVERY_2, ID_RECOVERY_4};

class SettingMenu : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallBuiltLangFiles();
    }

    // Opens the Setting menu and its Recovery chips submenu, so that their items are brought up
    // to date, and gives the check of "Write a checksum file", then of each recovery item.
    static std::vector<bool> Checks()
    {
        QMenu* pSetting = BarPopup(1);
        QMenu* pRecovery = pSetting->actions().at(3)->menu();
        pSetting->popup(QPoint(0, 0));
        pRecovery->popup(QPoint(0, 20));
        Pump();
        CMenu* pSettingMenu = Bar()->GetSubMenu(1);
        std::vector<bool> checks{(pSettingMenu->GetMenuState(2, MF_BYPOSITION) & MF_CHECKED) != 0};
        CMenu* pRecoveryMenu = pSettingMenu->GetSubMenu(3);
        for (UINT i = 0; i < pRecoveryMenu->GetMenuItemCount(); ++i) {
            const UINT nState = pRecoveryMenu->GetMenuState(i, MF_BYPOSITION);
            EXPECT_EQ(nState & MF_GRAYED, 0u) << i;
            checks.push_back((nState & MF_CHECKED) != 0);
        }
        pRecovery->hide();
        pSetting->hide();
        Pump();
        return checks;
    }

    static void Store(const char* pszKey, const QVariant& value)
    {
        QSettings settings(QStringLiteral("Tarvex"), QStringLiteral("Tarvex"));
        settings.setValue(QStringLiteral("Settings/") + QLatin1String(pszKey), value);
    }

    // The settings file as the next start reads it.
    static std::string SettingsFileText()
    {
        QSettings settings(QStringLiteral("Tarvex"), QStringLiteral("Tarvex"));
        std::ifstream in(settings.fileName().toStdString());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SettingMenu, AFirstStartWritesAListAndNoRecoveryChips)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(theApp.m_splitOptions.bChecksumList);
    EXPECT_EQ(theApp.m_splitOptions.nRecoveryChips, 0u);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, false, false, false}));
}

// Each row: the items chosen in order, then the choices and checks that follow, in this start
// and the next.
struct ChoiceCase {
    const char* name;
    std::vector<UINT> chosen;
    BOOL bChecksumList;
    UINT nRecoveryChips;
    std::vector<bool> checks;
    std::vector<const char*> stored;  // the settings file's lines
};

class SettingMenuChoices : public SettingMenu, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SettingMenuChoices, AreCheckedStoredAndKeptByTheNextStart)
{
    const ChoiceCase& c = GetParam();
    ASSERT_TRUE(Start());
    for (UINT nID : c.chosen) Choose(nID);
    EXPECT_EQ(theApp.m_splitOptions.bChecksumList, c.bChecksumList);
    EXPECT_EQ(theApp.m_splitOptions.nRecoveryChips, c.nRecoveryChips);
    EXPECT_EQ(Checks(), c.checks);
    // Only a choice made is stored; the other keeps its default without an entry.
    const std::string text = SettingsFileText();
    for (const char* pszLine : c.stored) EXPECT_NE(text.find(std::string(pszLine) + "\n"), std::string::npos) << text;
    for (const char* pszKey : {"ChecksumList=", "RecoveryChips="}) {
        const bool bStored = std::any_of(c.stored.begin(), c.stored.end(), [&](const char* p) { return std::string(p).starts_with(pszKey); });
        EXPECT_EQ(text.find(pszKey) != std::string::npos, bStored) << text;
    }
    EXPECT_TRUE(m_boxes.Boxes().empty());

    ASSERT_TRUE(Restart());
    EXPECT_EQ(theApp.m_splitOptions.bChecksumList, c.bChecksumList);
    EXPECT_EQ(theApp.m_splitOptions.nRecoveryChips, c.nRecoveryChips);
    EXPECT_EQ(Checks(), c.checks);
}

const ChoiceCase kChoices[] = {
    {"listOff", {ID_SETTING_CHECKSUM_LIST}, FALSE, 0, {false, true, false, false, false}, {"ChecksumList=0"}},
    {"listOffAndOnAgain", {ID_SETTING_CHECKSUM_LIST, ID_SETTING_CHECKSUM_LIST}, TRUE, 0, {true, true, false, false, false},
     {"ChecksumList=1"}},
    {"one", {ID_RECOVERY_1}, TRUE, 1, {true, false, true, false, false}, {"RecoveryChips=1"}},
    {"two", {ID_RECOVERY_2}, TRUE, 2, {true, false, false, true, false}, {"RecoveryChips=2"}},
    {"fourWithoutList", {ID_RECOVERY_4, ID_SETTING_CHECKSUM_LIST}, FALSE, 4, {false, false, false, false, true},
     {"ChecksumList=0", "RecoveryChips=4"}},
    {"twoThenNone", {ID_RECOVERY_2, ID_RECOVERY_NONE}, TRUE, 0, {true, true, false, false, false}, {"RecoveryChips=0"}},
};
INSTANTIATE_TEST_SUITE_P(Items, SettingMenuChoices, ::testing::ValuesIn(kChoices),
                         [](const auto& test) { return std::string(test.param.name); });

// A stored count that no item offers, or no number at all, is no recovery chips.
TEST_F(SettingMenu, AStoredCountNoItemOffersIsNone)
{
    const QVariant odd[] = {3, -1, 256, QStringLiteral("two"), QStringLiteral("")};
    for (const QVariant& value : odd) {
        SCOPED_TRACE(value.toString().toStdString());
        ResetApp();
        Store("RecoveryChips", value);
        Store("ChecksumList", 0);
        ASSERT_TRUE(Start());
        EXPECT_EQ(theApp.m_splitOptions.nRecoveryChips, 0u);
        EXPECT_FALSE(theApp.m_splitOptions.bChecksumList);
        EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false, false, false}));
    }
}

}  // namespace
