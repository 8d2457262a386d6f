// Files dropped on the main window: a header chip opens File Merge with it chosen, any other
// regular file opens File Comminute with it as the source, as if picked; several files or
// something that is not a file are refused with a message. Real drag events on the frame.

#include "AppFixture.h"

#include "support/gui/GuiDriver.h"

#include "framework/ui/CDialog.h"
#include "framework/ui/CWndPeer.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <sys/stat.h>

namespace {

struct DropCase {
    const char* pszName;
    std::vector<std::string> dropped;  // names in the test's folder
    const char16_t* pszDialog;         // the caption of the dialog that opens, or null
    int nPathField;                    // the field that shows the dropped path
    const char16_t* pszBox;            // the message shown instead, or null
};

std::ostream& operator<<(std::ostream& os, const DropCase& c) { return os << c.pszName; }

class DropFiles : public AppFixture, public ::testing::WithParamInterface<DropCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // A chip set of three: the header chip holds 3, and a look-alike in lower case.
        const std::vector<unsigned char> three{3, 0, 0, 0};
        WriteFile(m_files.file("film.bin.DQK"), three);
        WriteFile(m_files.file("film.bin.dqk"), three);
        WriteFile(m_files.file("film.bin"), std::vector<unsigned char>(100, 7));
        std::filesystem::create_directory(m_files.file("folder"));
        ::mkfifo(m_files.file("pipe").c_str(), 0600);
    }

    // Drags the files over the frame and drops them; true when the frame took the drop.
    bool Drop(const std::vector<std::string>& names)
    {
        auto* pData = new QMimeData;
        QList<QUrl> urls;
        for (const std::string& name : names) urls << QUrl::fromLocalFile(QString::fromStdString(m_files.file(name)));
        pData->setUrls(urls);
        QWidget* pFrame = MainWidget();
        const QPoint pt = pFrame->rect().center();
        QDragEnterEvent enter(pt, Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pFrame, &enter);
        QDropEvent drop(QPointF(pt), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
        if (enter.isAccepted()) QApplication::sendEvent(pFrame, &drop);
        delete pData;
        return enter.isAccepted() && drop.isAccepted();
    }

    TempDir m_files;
};

TEST_P(DropFiles, OpensTheDialogAsIfPickedOrSaysWhy)
{
    const DropCase& c = GetParam();
    ASSERT_TRUE(Start());
    const CString strExpectedPath = m_files.cfile(c.dropped.front());

    CString strCaption, strField, strTotal, strName;
    bool bFrameEnabled = true;
    QTimer finder;
    finder.setInterval(0);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* pDialog = qobject_cast<QDialog*>(w);
            CWndPeer* pPeer = pDialog && pDialog->isVisible() ? CWndPeer::FromWidget(pDialog) : nullptr;
            auto* pDlg = pPeer ? dynamic_cast<CDialog*>(pPeer->Wnd()) : nullptr;
            if (!pDlg || !pDlg->ContinueModal()) continue;
            strCaption = pDlg->GetWindowText();
            strField = TextOf(*pDlg, c.nPathField);
            strTotal = TextOf(*pDlg, IDC_EDIT_CHIP_TOTAL);
            strName = TextOf(*pDlg, IDC_EDIT_FILE_NAME);
            bFrameEnabled = theApp.m_pMainWnd->IsWindowEnabled();
            pDlg->EndDialog(IDCANCEL);
        }
    });
    finder.start();

    std::vector<std::string> dropped = c.dropped;
    ASSERT_TRUE(Drop(dropped));
    // The drop is over before the window hears of it: the dialog opens from the event loop.
    if (c.pszDialog) {
        ASSERT_TRUE(PumpUntil([&] { return !strCaption.IsEmpty(); }));
        EXPECT_EQ(strCaption, CString(c.pszDialog));
        EXPECT_EQ(strField, strExpectedPath);
        EXPECT_FALSE(bFrameEnabled);
        if (c.nPathField == IDC_EDIT_HEADER_CHIP) {
            // Read at once, as a picked header chip is.
            EXPECT_EQ(strTotal, CString(u"3"));
            EXPECT_EQ(strName, CString(u"film.bin"));
        }
        EXPECT_TRUE(m_boxes.Boxes().empty());
    } else {
        ASSERT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
        EXPECT_EQ(m_boxes.Boxes().front().strText, CString(c.pszBox));
        Pump();
        EXPECT_TRUE(strCaption.IsEmpty()) << "a dialog opened";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropFiles,
    ::testing::Values(
        DropCase{"HeaderChipOpensMerge", {"film.bin.DQK"}, u"File Merge", IDC_EDIT_HEADER_CHIP, nullptr},
        DropCase{"LowerCaseLookAlikeIsASource", {"film.bin.dqk"}, u"File Comminute", IDC_EDIT_SOURCE, nullptr},
        DropCase{"AnyOtherFileOpensComminute", {"film.bin"}, u"File Comminute", IDC_EDIT_SOURCE, nullptr},
        DropCase{"TwoFilesAreRefused", {"film.bin", "film.bin.DQK"}, nullptr, 0, u"Please drop one file at a time."},
        DropCase{"AFolderIsRefused", {"folder"}, nullptr, 0, u"Please drop a file, not a folder."},
        DropCase{"APipeIsRefused", {"pipe"}, nullptr, 0, u"Please drop a file, not a folder."}),
    [](const ::testing::TestParamInfo<DropCase>& test) { return std::string(test.param.pszName); });

TEST_F(DropFiles, NothingIsTakenWhileADialogIsOpenOrFromElsewhere)
{
    ASSERT_TRUE(Start());
    // A link to a web page is not a file.
    auto* pData = new QMimeData;
    pData->setUrls({QUrl(QStringLiteral("https://example.org/film.bin"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(MainWidget(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    delete pData;
    // While the frame is disabled by a dialog it owns, it takes no drop.
    theApp.m_pMainWnd->EnableWindow(FALSE);
    EXPECT_FALSE(Drop({"film.bin"}));
    theApp.m_pMainWnd->EnableWindow(TRUE);
    Pump();
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
