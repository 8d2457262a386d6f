/*
 * Checks that the frame's menus, caption and status bar follow the language files when the program
 * starts and when a language item is chosen. The tests lay out the Lang folder and the stored
 * setting first, then call Start, since those are the inputs of the start under test. Expected
 * texts come from a separate reading of the same file, and shown texts come from the widgets' own
 * actions, so the two sides meet only in the comparison. Failure cases take a snapshot of menu and
 * caption after the start and require it unchanged after the refused choice. Tests that loop over
 * several starts call ResetApp first, because the frame of the round before is still up.
 */
#include "AppFixture.h"

namespace {

// ExpectedMenu and ShownMenu return lists in one shared order: bar, first popup, settings popup,
// language submenu, recovery submenu, help popup. A menu change has to be made in both, or the
// comparison pairs the wrong lists.
class LanguageMenu : public AppFixture {
protected:
    // The menu bar as the language file at path describes it.
    static std::vector<std::vector<std::u16string>> ExpectedMenu(const CString& path)
    {
        // A reader of its own, so that a fault in what theApp.m_langReader holds cannot show up on
        // both sides of a comparison.
        CIniReader r;
        r.SetFilePath(path);
        EXPECT_TRUE(r.Load());
        auto v = [&](const char16_t* s, const char16_t* k) { return r.GetValue(s, k).Str(); };
        // A separator is written "-", as Texts gives it. In the third list, keys 1001 and 1003
        // title the two submenus, whose own items are the fourth and fifth lists.
        return {
            {v(u"File Menu", u"1000"), v(u"Setting Menu", u"1000"), v(u"Help Menu", u"1000")},
            {v(u"File Menu", u"1001"), v(u"File Menu", u"1002"), u"-", v(u"File Menu", u"1003")},
            {v(u"Setting Menu", u"1001"), u"-", v(u"Setting Menu", u"1002"), v(u"Setting Menu", u"1003")},
            {v(u"Lang Menu", u"1000"), v(u"Lang Menu", u"1001"), v(u"Lang Menu", u"1002"), v(u"Lang Menu", u"1003")},
            {v(u"Setting Menu", u"1004"), v(u"Setting Menu", u"1005"), v(u"Setting Menu", u"1006"), v(u"Setting Menu", u"1007")},
            {v(u"Help Menu", u"1001")},
        };
    }

    static std::vector<std::vector<std::u16string>> ShownMenu()
    {
        // Positions count separators: in the settings popup the language submenu is at 0, the
        // separator at 1, the checksum item at 2 and the recovery submenu at 3.
        QMenu* pSetting = BarPopup(1);
        return {BarTexts(), Texts(BarPopup(0)->actions()), Texts(pSetting->actions()),
                Texts(pSetting->actions().at(0)->menu()->actions()), Texts(pSetting->actions().at(3)->menu()->actions()),
                Texts(BarPopup(2)->actions())};
    }
};

TEST_F(LanguageMenu, AfterAnEnglishStartTheBarIsFileSettingHelpWithOneLanguageSubmenu)
{
    // No language is stored here: SetUp cleared the settings and set LANG to en_US.UTF-8, so the
    // start has to arrive at English by itself.
    InstallBuiltLangFiles();
    ASSERT_TRUE(Start());
    EXPECT_EQ(BarTexts(), (std::vector<std::u16string>{u"&File", u"&Settings", u"&Help"}));
    CMenu* pBar = Bar();
    ASSERT_EQ(pBar->GetMenuItemCount(), 3u);
    // The 0 is the separator between the merge and exit items.
    const UINT fileIds[] = {ID_FILE_COMMINUTE, ID_FILE_MERGE, 0, ID_APP_EXIT};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pBar->GetSubMenu(0)->GetMenuItemID(i), fileIds[i]);
    CMenu* pSetting = pBar->GetSubMenu(1);
    ASSERT_EQ(pSetting->GetMenuItemCount(), 4u);
    CMenu* pLang = pSetting->GetSubMenu(0);
    ASSERT_NE(pLang, nullptr);
    ASSERT_EQ(pLang->GetMenuItemCount(), 4u);
    // Items stand in the order of g_langTable, so a row's index is also its menu position. The
    // checks on LanguageChecks and m_nLanguage rely on this.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pLang->GetMenuItemID(i), g_langTable[i].nCmdID);
    EXPECT_EQ(pSetting->GetMenuItemID(2), UINT(ID_SETTING_CHECKSUM_LIST));
    CMenu* pRecovery = pSetting->GetSubMenu(3);
    ASSERT_NE(pRecovery, nullptr);
    const UINT recoveryIds[] = {ID_RECOVERY_NONE, ID_RECOVERY_1, ID_RECOVERY_2, ID_RECOVERY_4};
    ASSERT_EQ(pRecovery->GetMenuItemCount(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pRecovery->GetMenuItemID(i), recoveryIds[i]);
    EXPECT_EQ(pBar->GetSubMenu(2)->GetMenuItemID(0), ID_APP_ABOUT);
    EXPECT_EQ(ShownMenu(), ExpectedMenu(m_exeDir.cfile("Lang/ENG.lang")));
    EXPECT_EQ(LanguageChecks(), (std::vector<bool>{true, false, false, false}));
    // Items that nothing handles would be disabled; these all have a handler.
    BarPopup(0)->popup(QPoint(0, 0));
    BarPopup(2)->popup(QPoint(0, 0));
    Pump();
    for (QAction* a : BarPopup(0)->actions() + BarPopup(2)->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    BarPopup(0)->hide();
    BarPopup(2)->hide();
}

TEST_F(LanguageMenu, ChoosingALanguageRebuildsMenuAndCaptionAndTheNextStartKeepsIt)
{
    InstallBuiltLangFiles();
    for (int nIndex = 0; nIndex < LANG_COUNT; ++nIndex) {
        const LANGENTRY& row = g_langTable[nIndex];
        SCOPED_TRACE(CString(row.szCode).ToUtf8());
        ResetApp();
        // Row 0 starts from JAP and every other row from ENG, so the choice below is a real change
        // in each round.
        StoreLanguage(nIndex == 0 ? u"JAP" : u"ENG");  // start elsewhere
        ASSERT_TRUE(Start());
        // Taken before the choice, to be compared with the handle after the menu has been rebuilt.
        HMENU hBar = Bar()->m_hMenu;

        Choose(row.nCmdID);
        CString path = m_exeDir.cfile("Lang/" + CString(row.szCode).ToUtf8() + ".lang");
        EXPECT_EQ(theApp.m_nLanguage, nIndex);
        EXPECT_EQ(Bar()->m_hMenu, hBar);  // the bar keeps its handle
        EXPECT_EQ(ShownMenu(), ExpectedMenu(path));
        CIniReader r;
        r.SetFilePath(path);
        r.Load();
        EXPECT_EQ(Caption(), r.GetValue(u"Application", u"Title").Str());
        std::vector<bool> checks = LanguageChecks();
        for (int i = 0; i < LANG_COUNT; ++i) EXPECT_EQ(checks.at(size_t(i)), i == nIndex) << i;
        EXPECT_EQ(StoredLanguage(), QString::fromUtf16(row.szCode));
        EXPECT_TRUE(m_boxes.Boxes().empty());

        // ResetApp sets the index back to 0 and empties the reader, so the language found after
        // this start can come only from what was stored.
        ASSERT_TRUE(Restart());
        EXPECT_EQ(theApp.m_nLanguage, nIndex);
        EXPECT_EQ(theApp.m_langReader.GetFilePath(), path);
        EXPECT_EQ(ShownMenu(), ExpectedMenu(path));
    }
}

TEST_F(LanguageMenu, AFileRemovedSinceStartUpIsReportedAndChangesNothing)
{
    InstallBuiltLangFiles();
    StoreLanguage(u"CHS");
    ASSERT_TRUE(Start());
    auto menuBefore = ShownMenu();
    std::u16string captionBefore = Caption();
    // Removed after the start, so the failure happens when the item is chosen and not while the
    // program starts.
    std::filesystem::remove(LangFile("JAP"));

    Choose(ID_LANG_JAP);
    // An assertion that ends the test, since the next line indexes the list.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const CRecordedBox& box = m_boxes.Boxes()[0];
    // Said in the language that stays.
    EXPECT_EQ(box.strText, u"读取语言文件失败！");
    EXPECT_EQ(box.strCaption, u"Tarvex");
    EXPECT_EQ(box.nIcon, MB_ICONEXCLAMATION);
    EXPECT_EQ(box.nButtons, MB_OK);
    EXPECT_EQ(theApp.m_nLanguage, 1);
    EXPECT_EQ(ShownMenu(), menuBefore);
    EXPECT_EQ(Caption(), captionBefore);
    EXPECT_EQ(StoredLanguage(), QStringLiteral("CHS"));
    EXPECT_EQ(LanguageChecks(), (std::vector<bool>{false, true, false, false}));
}

// A file that yields none of the catalogue's sections is reported as unreadable and changes
// nothing, rather than blanking the caption and every menu item.
TEST_F(LanguageMenu, AFileThatIsNotALanguageFileIsReportedAndChangesNothing)
{
    const char* const fixtures[] = {"random.lang", "utf8.lang", "empty.lang", "headers-only.lang"};
    for (const char* pszFixture : fixtures) {
        SCOPED_TRACE(pszFixture);
        ResetApp();
        // Copied afresh in each round: the round before left its fixture in place of JAP.lang, and
        // this start needs the proper file.
        InstallBuiltLangFiles();
        StoreLanguage(u"CHT");
        ASSERT_TRUE(Start());
        auto menuBefore = ShownMenu();
        std::u16string captionBefore = Caption();
        std::filesystem::copy_file(SourceDir() + "/tests/lang/fixtures/" + pszFixture, LangFile("JAP"),
                                   std::filesystem::copy_options::overwrite_existing);
        // The responder keeps its boxes across rounds; without this the count of 1 below would
        // fail from the second round on.
        m_boxes.Clear();

        Choose(ID_LANG_JAP);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        // In the language that stays: the refused file gave no message texts either.
        EXPECT_EQ(m_boxes.Boxes()[0].strText, u"讀取語言檔失敗！");
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
        EXPECT_EQ(theApp.m_nLanguage, 2);
        EXPECT_EQ(ShownMenu(), menuBefore);
        EXPECT_EQ(Caption(), captionBefore);
        EXPECT_EQ(StoredLanguage(), QStringLiteral("CHT"));
        EXPECT_EQ(LanguageChecks(), (std::vector<bool>{false, false, true, false}));
    }
}

TEST_F(LanguageMenu, ChoosingTheCurrentLanguageReadsItsFileAgain)
{
    InstallBuiltLangFiles();
    ASSERT_TRUE(Start());
    ASSERT_EQ(theApp.m_nLanguage, 0);
    // The file changes under the running program; choosing English again picks that up.
    WriteLangFile(LangFile("ENG"), TaggedLangText(u"NEW"));
    // The item is already checked, so a shortcut that skips an unchanged language would leave the
    // old texts and fail here.
    Choose(ID_LANG_ENG);
    EXPECT_EQ(Caption(), u"NEW Title");
    EXPECT_EQ(BarTexts(), (std::vector<std::u16string>{u"NEW 1000", u"NEW S1000", u"NEW H1000"}));
    EXPECT_EQ(theApp.m_nLanguage, 0);
    // The test stores nothing itself and SetUp cleared the settings, so this value was written by
    // the program.
    EXPECT_EQ(StoredLanguage(), QStringLiteral("ENG"));
}

TEST_F(LanguageMenu, TheStatusBarShowsEnglishPromptsInEveryLanguageAndReadyOtherwise)
{
    InstallBuiltLangFiles();
    // The null entry has to stay last: its round deletes the Lang folder, which is installed just
    // once, before the loop.
    const char16_t* starts[] = {u"ENG", u"JAP", u"CHT", nullptr};  // null: no language file at all
    for (const char16_t* code : starts) {
        SCOPED_TRACE(code ? CString(code).ToUtf8() : "none");
        ResetApp();
        if (!code) std::filesystem::remove_all(m_exeDir.file("Lang"));
        else StoreLanguage(code);
        ASSERT_TRUE(Start());
        CStatusBar* pBar = StatusBar();
        ASSERT_NE(pBar, nullptr);
        EXPECT_EQ(pBar->GetPaneText(0), u"Ready");

        QMenu* pFile = BarPopup(0);
        pFile->popup(QPoint(0, 0));
        Pump();
        struct Prompt { UINT nID; const char16_t* text; };
        const Prompt prompts[] = {
            {ID_FILE_COMMINUTE, u"Comminute a big file into several chip ones"},
            {ID_FILE_MERGE, u"Merge all chip files into a big one"},
            {ID_APP_EXIT, u"Quit the application"},
            {ID_APP_ABOUT, u"Display program information, version number and copyright"},
            {ID_LANG_ENG, u"Set Language for UI to English"},
            {ID_LANG_CHS, u"Set Language for UI to Simplified Chinese"},
            {ID_LANG_CHT, u"Set Language for UI to Traditional Chinese"},
            {ID_LANG_JAP, u"Set Language for UI to Japanese"},
            {ID_SETTING_CHECKSUM_LIST, u"Write the SHA-256 checksums of the chips and the whole file beside every split set"},
            {ID_RECOVERY_NONE, u"Split without recovery chips"},
            {ID_RECOVERY_2, u"Write 2 recovery chips with every split: any 2 lost or damaged chips can be rebuilt"},
        };
        for (const Prompt& p : prompts) {
            QAction* a = ItemAction(p.nID);
            // Skips missing items in the round without files only; in the others a missing item
            // fails the assertion below.
            if (!code && !a) continue;  // no language items without a language file
            ASSERT_NE(a, nullptr) << p.nID;
            // Raises the action's hovered signal directly, so items in popups that are not open
            // can be tested without moving a pointer.
            a->hover();
            EXPECT_EQ(pBar->GetPaneText(0), p.text) << p.nID;
        }
        pFile->hide();
        Pump();
        EXPECT_EQ(pBar->GetPaneText(0), u"Ready");
        // The indicators are there, dimmed, since lock keys cannot be read.
        EXPECT_EQ(pBar->GetCount(), 4);
        EXPECT_EQ(pBar->GetPaneText(1), u"CAP");
        EXPECT_EQ(pBar->GetPaneText(2), u"NUM");
        EXPECT_EQ(pBar->GetPaneText(3), u"SCRL");
        // Starts at 1 because pane 0 holds the prompt text and is not an indicator.
        for (int i = 1; i < 4; ++i) EXPECT_NE(pBar->GetPaneStyle(i) & SBPS_DISABLED, 0u);
    }
}

}  // namespace
