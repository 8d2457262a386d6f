#pragma once
// The application object on real widgets: an executable folder of the test's choosing (with
// the build's Lang/ files or others), settings and lock files in temporary folders, and the
// frame's menus and panes as the user sees them.

#include "app/CMainApp.h"
#include "lang/LangTable.h"
#include "lang/MessageTexts.h"
#include "res/Resource.h"
#include "support/Paths.h"
#include "support/TempDir.h"

#include "framework/testing/CMessageBoxResponder.h"
#include "framework/testing/CModuleFileOverride.h"
#include "framework/ui/CMenu.h"
#include "framework/ui/CStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline void Pump()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A language file image: UTF-16 LE with a byte-order mark and CR LF line ends.
inline void WriteLangFile(const std::string& path, const std::u16string& text)
{
    std::vector<unsigned char> bytes{0xFF, 0xFE};
    for (char16_t u : text) {
        if (u == u'\n') bytes.insert(bytes.end(), {'\r', 0});
        bytes.push_back((unsigned char)(u & 0xFF));
        bytes.push_back((unsigned char)(u >> 8));
    }
    WriteFile(path, bytes);
}

// A complete file whose texts are the language code followed by the key, e.g. "FRA 1001".
inline std::u16string TaggedLangText(const std::u16string& code)
{
    std::u16string t = u"[Application]\nTitle=" + code + u" Title\n";
    t += u"[File Menu]\n1000=" + code + u" 1000\n1001=" + code + u" 1001\n1002=" + code + u" 1002\n1003=" + code + u" 1003\n";
    t += u"[Setting Menu]\n1000=" + code + u" S1000\n1001=" + code + u" S1001\n";
    t += u"[Lang Menu]\n1000=" + code + u" L1000\n1001=" + code + u" L1001\n1002=" + code + u" L1002\n1003=" + code + u" L1003\n";
    t += u"[Help Menu]\n1000=" + code + u" H1000\n1001=" + code + u" H1001\n";
    return t;
}

class AppFixture : public ::testing::Test {
protected:
    // The build copies Lang/ beside every program, this one included.
    static std::string BuiltLangDir()
    {
        return BinDir() + "/Lang";
    }

    void SetUp() override
    {
        // Settings paths are fixed by Qt at their first use: one folder for the whole program.
        static TempDir s_config;
        setenv("XDG_CONFIG_HOME", s_config.path().c_str(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_US.UTF-8", 1);
        QSettings(QStringLiteral("Tarvex"), QStringLiteral("Tarvex")).clear();
        m_module.emplace(m_exeDir.cfile("tarvex"));
        ResetApp();
    }

    void TearDown() override
    {
        ResetApp();
        m_module.reset();
    }

    // The application object as it was before its start: no frame, nothing read, index 0.
    void ResetApp()
    {
        // Taken from the app first: the end of its main window would end the application's
        // loop, and every modal loop after it in this process.
        if (CWnd* pFrame = theApp.m_pMainWnd) {
            theApp.m_pMainWnd = nullptr;
            pFrame->DestroyWindow();
        }
        Pump();
        UseEnglishMessageTexts();
        theApp.m_nLanguage = 0;
        theApp.m_langReader = CIniReader();
    }

    // Lang/ beside the executable with these of the build's files.
    void InstallBuiltLangFiles(const std::vector<std::string>& codes = {"ENG", "CHS", "CHT", "JAP"})
    {
        std::filesystem::create_directories(m_exeDir.file("Lang"));
        for (const std::string& code : codes)
            std::filesystem::copy_file(BuiltLangDir() + "/" + code + ".lang", LangFile(code),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    std::string LangFile(const std::string& code) const { return m_exeDir.file("Lang/" + code + ".lang"); }

    static void StoreLanguage(const char16_t* code)
    {
        QSettings settings(QStringLiteral("Tarvex"), QStringLiteral("Tarvex"));
        settings.setValue(QStringLiteral("Settings/Language"), QString::fromUtf16(code));
    }

    static QString StoredLanguage()
    {
        QSettings settings(QStringLiteral("Tarvex"), QStringLiteral("Tarvex"));
        return settings.value(QStringLiteral("Settings/Language")).toString();
    }

    // Starts the application as the program does; each start gets lock files of its own, as a
    // new process would.
    BOOL Start()
    {
        m_runtimeDirs.push_back(std::make_unique<TempDir>());
        setenv("XDG_RUNTIME_DIR", m_runtimeDirs.back()->path().c_str(), 1);
        BOOL bResult = theApp.InitInstance();
        Pump();
        return bResult;
    }

    // A new start after this one's end, with the same files and settings.
    BOOL Restart()
    {
        ResetApp();
        return Start();
    }

    static QMainWindow* MainWidget() { return qobject_cast<QMainWindow*>(theApp.m_pMainWnd->GetPeerWidget()); }
    static CMenu* Bar() { return theApp.m_pMainWnd->GetMenu(); }
    static QMenu* BarPopup(int nIndex) { return MainWidget()->menuBar()->actions().at(nIndex)->menu(); }
    static std::u16string Caption() { return theApp.m_pMainWnd->GetWindowText().Str(); }
    static CStatusBar* StatusBar() { return dynamic_cast<CStatusBar*>(theApp.m_pMainWnd->GetDlgItem(AFX_IDW_STATUS_BAR)); }

    // Texts of a menu's entries as the menu bar widget and its popups show them.
    static std::vector<std::u16string> Texts(const QList<QAction*>& actions)
    {
        std::vector<std::u16string> texts;
        for (QAction* a : actions) texts.push_back(a->isSeparator() ? u"-" : std::u16string(reinterpret_cast<const char16_t*>(a->text().utf16())));
        return texts;
    }
    static std::vector<std::u16string> BarTexts() { return Texts(MainWidget()->menuBar()->actions()); }

    // The QAction of command nID in the menu bar's popups, found through the menu's own positions.
    static QAction* ItemAction(UINT nID)
    {
        std::function<QAction*(CMenu*, QMenu*)> find = [&](CMenu* pMenu, QMenu* pQMenu) -> QAction* {
            for (int i = 0; i < int(pMenu->GetMenuItemCount()); ++i) {
                if (pMenu->GetMenuItemID(i) == nID) return pQMenu->actions().at(i);
                if (CMenu* pSub = pMenu->GetSubMenu(i))
                    if (QAction* a = find(pSub, pQMenu->actions().at(i)->menu())) return a;
            }
            return nullptr;
        };
        for (int i = 0; i < int(Bar()->GetMenuItemCount()); ++i)
            if (QAction* a = find(Bar()->GetSubMenu(i), BarPopup(i))) return a;
        return nullptr;
    }

    // Chooses a menu item as the user does; the command arrives once the menu has closed.
    static void Choose(UINT nID)
    {
        QAction* a = ItemAction(nID);
        ASSERT_NE(a, nullptr) << nID;
        a->trigger();
        Pump();
    }

    // Opens the language submenu, so that its items are brought up to date, and gives the
    // check state of each item.
    static std::vector<bool> LanguageChecks()
    {
        QMenu* pSetting = BarPopup(1);
        QMenu* pLang = pSetting->actions().at(0)->menu();
        pSetting->popup(QPoint(0, 0));
        pLang->popup(QPoint(0, 20));
        Pump();
        std::vector<bool> checks;
        CMenu* pLangMenu = Bar()->GetSubMenu(1)->GetSubMenu(0);
        for (UINT i = 0; i < pLangMenu->GetMenuItemCount(); ++i) {
            UINT nState = pLangMenu->GetMenuState(i, MF_BYPOSITION);
            EXPECT_EQ(nState & MF_GRAYED, 0u) << i;
            checks.push_back((nState & MF_CHECKED) != 0);
        }
        pLang->hide();
        pSetting->hide();
        Pump();
        return checks;
    }

    TempDir m_exeDir;
    // The program looks for Lang/ beside this path, in m_exeDir.
    std::optional<CModuleFileOverride> m_module;
    std::vector<std::unique_ptr<TempDir>> m_runtimeDirs;
    CMessageBoxResponder m_boxes;
};
