// "tarvex FILE": the program started with a file opens it as a dropped file is opened, and a
// copy started later with a file hands it to the running one over the channel beside the lock.

#include "AppFixture.h"

#include "support/gui/GuiDriver.h"

#include "framework/ui/CDialog.h"
#include "framework/ui/CWndPeer.h"
#include "framework/ui/InstanceChannel.h"

#include <QDialog>
#include <QTimer>

#include <future>
#include <utility>

namespace {

struct OpenedDialog {
    CString strCaption, strField, strTotal;
};

class OpenWith : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        WriteFile(m_files.file("film.bin.DQK"), std::vector<unsigned char>{3, 0, 0, 0});
        WriteFile(m_files.file("film.bin"), std::vector<unsigned char>(100, 7));
        // Each dialog that opens is read and closed again.
        m_finder.setInterval(0);
        QObject::connect(&m_finder, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* pDialog = qobject_cast<QDialog*>(w);
                CWndPeer* pPeer = pDialog && pDialog->isVisible() ? CWndPeer::FromWidget(pDialog) : nullptr;
                auto* pDlg = pPeer ? dynamic_cast<CDialog*>(pPeer->Wnd()) : nullptr;
                if (!pDlg || !pDlg->ContinueModal() || pDlg == m_pHeld) continue;
                const int nField = pDlg->GetDlgItem(IDC_EDIT_HEADER_CHIP) ? IDC_EDIT_HEADER_CHIP : IDC_EDIT_SOURCE;
                const CString strTotal = pDlg->GetDlgItem(IDC_EDIT_CHIP_TOTAL) ? TextOf(*pDlg, IDC_EDIT_CHIP_TOTAL) : CString();
                m_opened.push_back({pDlg->GetWindowText(), TextOf(*pDlg, nField), strTotal});
                if (m_bKeepOpen) m_pHeld = pDlg;
                else pDlg->EndDialog(IDCANCEL);
            }
        });
        m_finder.start();
    }
    void TearDown() override
    {
        m_finder.stop();
        theApp.m_strCmdLineFile.Empty();
        AppFixture::TearDown();
    }

    TempDir m_files;
    QTimer m_finder;
    std::vector<OpenedDialog> m_opened;
    bool m_bKeepOpen = false;  // the next dialog stays open (as m_pHeld) until the test closes it
    CDialog* m_pHeld = nullptr;
};

TEST_F(OpenWith, AStartWithAFileOpensItsDialogWithIt)
{
    struct Case {
        const char* pszFile;
        const char16_t* pszCaption;
        const char16_t* pszTotal;
    };
    for (const Case& c : {Case{"film.bin.DQK", u"File Merge", u"3"}, Case{"film.bin", u"File Comminute", u""}}) {
        SCOPED_TRACE(c.pszFile);
        ResetApp();
        m_opened.clear();
        theApp.m_strCmdLineFile = m_files.cfile(c.pszFile);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(PumpUntil([&] { return !m_opened.empty(); }));
        EXPECT_EQ(m_opened[0].strCaption, CString(c.pszCaption));
        EXPECT_EQ(m_opened[0].strField, m_files.cfile(c.pszFile));
        EXPECT_EQ(m_opened[0].strTotal, CString(c.pszTotal));
        EXPECT_TRUE(m_boxes.Boxes().empty());
    }
}

TEST_F(OpenWith, AStartWithANameOfNothingSaysSo)
{
    theApp.m_strCmdLineFile = m_files.cfile("gone.DQK");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
    EXPECT_EQ(m_boxes.Boxes()[0].strText, m_files.cfile("gone.DQK") + u" was not found.");
    EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONSTOP);
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(OpenWith, ALaterCopysFileReachesTheRunningOne)
{
    ASSERT_TRUE(Start());
    Pump();
    EXPECT_TRUE(m_opened.empty());
    // The later copy waits for the answer, which the running one gives from its event loop.
    auto sent = std::async(std::launch::async, [&] { return AfxSendToInstance(u"Tarvex for File", m_files.cfile("film.bin.DQK")); });
    ASSERT_TRUE(PumpUntil([&] { return !m_opened.empty(); }));
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(m_opened[0].strCaption, CString(u"File Merge"));
    EXPECT_EQ(m_opened[0].strField, m_files.cfile("film.bin.DQK"));
    EXPECT_EQ(m_opened[0].strTotal, CString(u"3"));
}

TEST_F(OpenWith, AFileHandedOverWhileADialogIsOpenOpensOnceItHasClosed)
{
    // Everything below happens inside the held dialog's modal loop, driven by a timer.
    m_bKeepOpen = true;
    std::future<BOOL> sent;
    BOOL bSent = FALSE;
    size_t nOpenedBeforeClose = 0;
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!m_pHeld) return;
        if (!sent.valid()) {
            sent = std::async(std::launch::async, [&] { return AfxSendToInstance(u"Tarvex for File", m_files.cfile("film.bin.DQK")); });
            return;
        }
        if (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // The answer came while the dialog was open; give the frame time to act on the file.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        bSent = sent.get();
        nOpenedBeforeClose = m_opened.size();
        m_bKeepOpen = false;
        std::exchange(m_pHeld, nullptr)->EndDialog(IDCANCEL);
    });
    driver.start();
    theApp.m_strCmdLineFile = m_files.cfile("film.bin");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] { return m_opened.size() == 2; }));
    driver.stop();
    EXPECT_TRUE(bSent);
    EXPECT_EQ(nOpenedBeforeClose, 1u);
    EXPECT_EQ(m_opened[0].strCaption, CString(u"File Comminute"));
    EXPECT_EQ(m_opened[1].strCaption, CString(u"File Merge"));
    EXPECT_EQ(m_opened[1].strField, m_files.cfile("film.bin.DQK"));
}

TEST_F(OpenWith, NoRunningCopyTakesNothing)
{
    setenv("XDG_RUNTIME_DIR", m_files.path().c_str(), 1);
    EXPECT_FALSE(AfxSendToInstance(u"Tarvex for File", m_files.cfile("film.bin.DQK")));
}

}  // namespace
