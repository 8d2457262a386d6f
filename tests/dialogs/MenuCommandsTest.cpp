// The File menu's two items open their dialogs modally over the main frame, which is disabled
// while a dialog runs.

#include "DialogDriver.h"

#include "app/CMainApp.h"
#include "app/CMainFrame.h"
#include "res/Resource.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The item with this text in the menus of the frame's menu bar.
QAction* MenuItem(QWidget* pFrame, const QString& text)
{
    auto* pWindow = qobject_cast<QMainWindow*>(pFrame);
    if (!pWindow) return nullptr;
    for (QAction* pTitle : pWindow->menuBar()->actions())
        if (QMenu* pMenu = pTitle->menu())
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == text) return pAction;
    return nullptr;
}

// The frame hands the dialogs the loaded language, so their captions follow it.
struct FrameLanguage {
    const char* name;
    const char16_t* pszCode;  // null: no language file
    const char* pszSplitCaption;
    const char* pszMergeCaption;
};

void PrintTo(const FrameLanguage& c, std::ostream* os)
{
    *os << c.name;
}

class MenuCommands : public ::testing::TestWithParam<FrameLanguage> {
protected:
    void TearDown() override { UseNoLanguage(); }
};

TEST_P(MenuCommands, FileItemsOpenTheDialogsOverTheDisabledFrame)
{
    if (GetParam().pszCode) UseLanguage(GetParam().pszCode, 0);
    else UseNoLanguage();
    CMessageBoxResponder boxes;
    auto* pFrame = new CMainFrame([] { return theApp.GetLanguageTexts(); });
    ASSERT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
    theApp.m_pMainWnd = pFrame;
    pFrame->ShowWindow(SW_SHOW);

    struct Item {
        const char* pszMenuText;
        const char* pszCaption;
    };
    for (const Item& item : {Item{"File &Comminute", GetParam().pszSplitCaption},
                             Item{"File &Merge", GetParam().pszMergeCaption}}) {
        SCOPED_TRACE(item.pszCaption);
        QAction* pAction = MenuItem(pFrame->GetPeerWidget(), QString::fromLatin1(item.pszMenuText));
        ASSERT_TRUE(pAction);
        bool bSeen = false;
        QString caption;
        BOOL bFrameEnabled = TRUE;
        // The command comes posted, after the menu has closed. Whatever dialog opens is closed, so
        // that a wrong one fails the test instead of hanging it.
        QTimer finder;
        finder.setInterval(0);
        QObject::connect(&finder, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* pDialog = qobject_cast<QDialog*>(w);
                if (!pDialog || !pDialog->isVisible()) continue;
                bSeen = true;
                caption = pDialog->windowTitle();
                bFrameEnabled = pFrame->IsWindowEnabled();
                pDialog->close();
            }
        });
        finder.start();
        pAction->trigger();
        EXPECT_TRUE(PumpUntil([&] { return bSeen && pFrame->IsWindowEnabled(); }));
        finder.stop();
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(caption.toStdString(), item.pszCaption);
        EXPECT_FALSE(bFrameEnabled);
        EXPECT_TRUE(pFrame->IsWindowEnabled());
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    theApp.m_pMainWnd = nullptr;
    pFrame->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuCommands,
                         ::testing::Values(FrameLanguage{"none", nullptr, "File Comminute", "File Merge"},
                                           FrameLanguage{"ENG", u"ENG", "Split File", "Merge Files"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
