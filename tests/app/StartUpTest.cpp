#include "AppFixture.h"

#include "framework/ui/Icon.h"
#include "framework/ui/InstanceHandle.h"

#include <QTimer>

namespace {

using StartUp = AppFixture;

struct StartCase {
    const char* name;
    const char16_t* stored;  // the Language setting; null: none
    const char* lang;        // $LANG
    std::vector<std::string> tagged;  // extra files TaggedLangText, relative to the executable's folder
    const char* loaded;      // the file that must be loaded, relative to Lang/; null: none
    int index;
};

TEST_F(StartUp, TheLanguageComesFromTheSettingElseFromTheSystemLanguage)
{
    const StartCase cases[] = {
        {"zhTW", nullptr, "zh_TW.UTF-8", {}, "CHT.lang", 2},
        {"zhCN", nullptr, "zh_CN.UTF-8", {}, "CHS.lang", 1},
        {"zhHK", nullptr, "zh_HK.UTF-8", {}, "CHS.lang", 1},
        {"jaJP", nullptr, "ja_JP.UTF-8", {}, "JAP.lang", 3},
        {"enUS", nullptr, "en_US.UTF-8", {}, "ENG.lang", 0},
        {"deDE", nullptr, "de_DE.UTF-8", {}, "ENG.lang", 0},
        {"emptyValue", u"", "zh_CN.UTF-8", {}, "CHS.lang", 1},
        {"storedBeatsSystem", u"CHS", "ja_JP.UTF-8", {}, "CHS.lang", 1},
        // A code outside the table whose file exists is loaded and the index stays 0.
        {"lowerCaseWithItsFile", u"chs", "ja_JP.UTF-8", {"Lang/chs.lang"}, "chs.lang", 0},
        {"outsideTheTable", u"FRA", "ja_JP.UTF-8", {"Lang/FRA.lang"}, "FRA.lang", 0},
        // File names are case-sensitive here: "chs" does not find CHS.lang.
        {"lowerCaseOnlyUpperFile", u"chs", "ja_JP.UTF-8", {}, nullptr, LANG_NONE},
        // A code that is not a plain name counts as none; nothing outside Lang/ is read.
        {"upAndOut", u"../x", "ja_JP.UTF-8", {"x.lang"}, "JAP.lang", 3},
        {"dotDot", u"..", "zh_TW.UTF-8", {}, "CHT.lang", 2},
        {"subFolder", u"sub/ENG", "zh_CN.UTF-8", {"Lang/sub/ENG.lang"}, "CHS.lang", 1},
        {"backslash", u"sub\\ENG", "zh_CN.UTF-8", {"Lang/sub\\ENG.lang"}, "CHS.lang", 1},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetApp();
        QSettings(QStringLiteral("Tarvex"), QStringLiteral("Tarvex")).clear();
        std::filesystem::remove_all(m_exeDir.file("Lang"));
        std::filesystem::remove(m_exeDir.file("x.lang"));
        InstallBuiltLangFiles();
        for (const std::string& file : c.tagged) {
            std::filesystem::create_directories(std::filesystem::path(m_exeDir.file(file)).parent_path());
            WriteLangFile(m_exeDir.file(file), TaggedLangText(CString::FromUtf8(file).Str()));
        }
        if (c.stored) StoreLanguage(c.stored);
        setenv("LANG", c.lang, 1);

        ASSERT_TRUE(Start());
        EXPECT_EQ(theApp.m_nLanguage, c.index);
        EXPECT_TRUE(theApp.m_pMainWnd->IsWindowVisible());
        if (c.loaded) {
            EXPECT_EQ(theApp.m_langReader.GetFilePath(), m_exeDir.cfile(std::string("Lang/") + c.loaded));
            CIniReader expected;
            expected.SetFilePath(m_exeDir.cfile(std::string("Lang/") + c.loaded));
            ASSERT_TRUE(expected.Load());
            EXPECT_EQ(Caption(), expected.GetValue(u"Application", u"Title").Str());
            EXPECT_EQ(BarTexts(), (std::vector<std::u16string>{expected.GetValue(u"File Menu", u"1000").Str(),
                                                               expected.GetValue(u"Setting Menu", u"1000").Str(),
                                                               expected.GetValue(u"Help Menu", u"1000").Str()}));
            std::vector<bool> checks = LanguageChecks();
            for (int i = 0; i < LANG_COUNT; ++i) EXPECT_EQ(checks.at(size_t(i)), i == c.index) << i;
        } else {
            EXPECT_EQ(Caption(), u"Tarvex for File");
            EXPECT_EQ(BarTexts(), (std::vector<std::u16string>{u"&File", u"&Help"}));
        }
        // Start-up only reads the setting.
        EXPECT_EQ(StoredLanguage(), c.stored ? QString::fromUtf16(c.stored) : QString());
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(StartUp, WithoutALangFolderTheResourceTextsStayAndNothingIsSaid)
{
    setenv("LANG", "zh_TW.UTF-8", 1);
    ASSERT_TRUE(Start());
    EXPECT_EQ(theApp.m_nLanguage, LANG_NONE);
    EXPECT_EQ(Caption(), u"Tarvex for File");
    EXPECT_EQ(BarTexts(), (std::vector<std::u16string>{u"&File", u"&Help"}));
    EXPECT_EQ(Texts(BarPopup(0)->actions()),
              (std::vector<std::u16string>{u"File &Comminute", u"File &Merge", u"-", u"E&xit"}));
    EXPECT_EQ(Texts(BarPopup(1)->actions()), (std::vector<std::u16string>{u"&About Tarvex for Doc"}));
    const UINT ids[] = {ID_FILE_COMMINUTE, ID_FILE_MERGE, ID_APP_EXIT, ID_APP_ABOUT};
    for (UINT nID : ids) EXPECT_NE(ItemAction(nID), nullptr) << nID;
    for (const LANGENTRY& entry : g_langTable) EXPECT_EQ(ItemAction(entry.nCmdID), nullptr);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// Files that are not language files, as committed fixtures of the language tests.
const char* const kNotLanguageFiles[] = {"random.lang", "utf8.lang", "utf16be.lang", "empty.lang", "other-sections.lang"};

// A start-up file that yields none of the catalogue's sections would blank the caption and every
// menu item: it counts as no file, and the resource texts stay.
TEST_F(StartUp, AFileThatIsNotALanguageFileKeepsTheResourceTexts)
{
    for (const char* pszFixture : kNotLanguageFiles) {
        SCOPED_TRACE(pszFixture);
        ResetApp();
        InstallBuiltLangFiles();
        std::filesystem::copy_file(SourceDir() + "/tests/lang/fixtures/" + pszFixture, LangFile("ENG"),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(Start());
        EXPECT_EQ(theApp.m_nLanguage, LANG_NONE);
        EXPECT_EQ(Caption(), u"Tarvex for File");
        EXPECT_EQ(BarTexts(), (std::vector<std::u16string>{u"&File", u"&Help"}));
        EXPECT_EQ(Texts(BarPopup(0)->actions()),
                  (std::vector<std::u16string>{u"File &Comminute", u"File &Merge", u"-", u"E&xit"}));
        EXPECT_EQ(Texts(BarPopup(1)->actions()), (std::vector<std::u16string>{u"&About Tarvex for Doc"}));
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(StartUp, TheFrameHasIcon128AndPassesTheFocusToItsView)
{
    InstallBuiltLangFiles();
    ASSERT_TRUE(Start());
    HICON hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd->GetIcon(TRUE), hIcon);
    EXPECT_FALSE(MainWidget()->windowIcon().isNull());

    MainWidget()->activateWindow();
    Pump();
    EXPECT_EQ(CWnd::GetFocus(), theApp.m_pMainWnd->GetDlgItem(AFX_IDW_PANE_FIRST));
}

TEST_F(StartUp, ExitClosesTheMainWindowAndEndsTheLoop)
{
    InstallBuiltLangFiles();
    ASSERT_TRUE(Start());
    HWND hWnd = theApp.m_pMainWnd->m_hWnd;
    // A guard against a loop that would never end; it is not part of the check.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
    ItemAction(ID_APP_EXIT)->trigger();
    EXPECT_EQ(theApp.Run(), 0);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(IsWindow(hWnd));
}

}  // namespace
