// The file and folder pickers: what they ask the picker hook, and the real Qt dialogs with their
// owner dialog disabled or left usable.

#include "framework/testing/CPickerAnswers.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CFileDialog.h"
#include "framework/ui/DialogTemplate.h"
#include "framework/ui/FolderBrowser.h"
#include "support/TempDir.h"
#include "support/gui/GuiDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The dialog a picker is opened from.
constexpr UINT IDD_OWNER = 9101;
// The single button has the ID IDOK. The tests below end the dialog from their own callbacks, so
// it is there to give the owner a focusable control.
const AFX_DLGITEM g_ownerItems[] = {
    {WC_BUTTON, IDOK, u"OK", 10, 30, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const AFX_DLGTEMPLATE g_ownerTemplate = {IDD_OWNER, u"Picker owner", u"System", 10, 120, 60,
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, g_ownerItems,
                                         sizeof g_ownerItems / sizeof g_ownerItems[0]};
// The comma expression registers the template during static initialization, before a test
// constructs a COwnerDlg that refers to it by ID. The bool only gives the call a place to run.
const bool g_bRegistered = (AfxRegisterDialogTemplate(&g_ownerTemplate), true);

class COwnerDlg : public CDialog {
public:
    COwnerDlg() : CDialog(IDD_OWNER) {}
};

// A dialog with a browse button that opens a file picker (owned) or a folder browser (no owner).
constexpr UINT IDD_BROWSE = 9102;
// Ties the "..." button in the template to OnBrowse through the message map, and lets PickerFocus
// find the button's widget.
constexpr UINT IDC_BROWSE = 1001;
const AFX_DLGITEM g_browseItems[] = {
    {WC_BUTTON, IDOK, u"OK", 10, 30, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {WC_BUTTON, IDC_BROWSE, u"...", 60, 30, 10, 10, BS_PUSHBUTTON | WS_TABSTOP},
};
const AFX_DLGTEMPLATE g_browseTemplate = {IDD_BROWSE, u"Browse", u"System", 10, 120, 60,
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, g_browseItems,
                                          sizeof g_browseItems / sizeof g_browseItems[0]};
const bool g_bBrowseRegistered = (AfxRegisterDialogTemplate(&g_browseTemplate), true);

// Runs a picker from inside a button handler, so that PickerFocus can see where the focus goes
// when the picker closes. What was picked is dropped; m_bFolder alone decides which kind opens.
class CBrowseDlg : public CDialog {
public:
    explicit CBrowseDlg(BOOL bFolder) : CDialog(IDD_BROWSE), m_bFolder(bFolder) {}
    BOOL m_bFolder;

protected:
    void OnBrowse()
    {
        if (m_bFolder) {
            // Zeroed, so hwndOwner is null and the browser has no owner to disable. The file
            // picker below passes this dialog as its parent instead.
            BROWSEINFO bi{};
            bi.lpszTitle = u"Select folder for destination files:";
            if (LPITEMIDLIST pidl = SHBrowseForFolder(&bi)) {
                LPMALLOC pMalloc = nullptr;
                SHGetMalloc(&pMalloc);
                // The item list belongs to the caller and has to go back to the shell's allocator.
                // A cancelled browser returns null and leaves nothing to free.
                pMalloc->Free(pidl);
            }
        } else {
            CFileDialog fd(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
            fd.DoModal();
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBrowseDlg, CDialog)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

TEST(CFileDialogPicker, AnsweredByTheHookWithTheFilterAndTheOwnerDisabled)
{
    // While this object lives, pickers take their answers from its queue in order instead of
    // opening a dialog: the first DoModal gets the path, the second the cancel. Each call's
    // request is recorded for the checks at the end.
    CPickerAnswers answers;
    answers.QueuePath(u"/tmp/chosen.DQK");
    answers.QueueCancel();
    COwnerDlg dlg;
    HWND hDlg = nullptr;
    RunModal(dlg, [&] {
        // Kept in a variable outside the callback because the comparison with the recorded owner
        // comes after the dialog has closed, when it no longer has a handle to ask for.
        hDlg = dlg.GetSafeHwnd();
        CFileDialog fd(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &dlg);
        // The filter is a list of name and pattern pairs, each string ended by a null, with an
        // empty string closing the list. The literal's own terminator supplies that last null
        // after the explicit one. The second picker passes its filter in the constructor's form
        // with bars; both must arrive as one pair.
        fd.m_ofn.lpstrFilter = u"First Chip Files (*.DQK)\0*.DQK\0";
        EXPECT_EQ(fd.DoModal(), IDOK);
        EXPECT_EQ(fd.GetPathName(), CString(u"/tmp/chosen.DQK"));
        // The owner is usable again as soon as DoModal returns, whereas the request recorded
        // during the call must say it was disabled (bOwnerEnabled below).
        EXPECT_TRUE(dlg.IsWindowEnabled());
        CFileDialog fd2(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, u"All Files (*.*)|*.*||", &dlg);
        EXPECT_EQ(fd2.DoModal(), IDCANCEL);
        dlg.EndDialog(IDOK);
    });
    ASSERT_EQ(answers.Requests().size(), 2u);
    const CPickerRequest& r = answers.Requests()[0];
    EXPECT_FALSE(r.bFolder);
    EXPECT_EQ(r.hWndOwner, hDlg);
    EXPECT_FALSE(r.bOwnerEnabled);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, CString(u"First Chip Files (*.DQK)"));
    EXPECT_EQ(r.filters[0].second, CString(u"*.DQK"));
    ASSERT_EQ(answers.Requests()[1].filters.size(), 1u);
    EXPECT_EQ(answers.Requests()[1].filters[0].second, CString(u"*.*"));
}

// The real Qt dialog of a picker, once it is open.
QFileDialog* OpenFileDialog()
{
    // Pumps events itself so that a dialog still on its way to the screen can appear. A round ends
    // when no events are pending or after about 10 ms, so the 200 rounds are a limit on tries, not
    // a fixed waiting time. Null means none appeared.
    for (int i = 0; i < 200; ++i) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) return fd;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return nullptr;
}

TEST(CFileDialogPicker, RealDialogReturnsATypedNameThatDoesNotExist)
{
    TempDir dir;
    WriteFile(dir.file("there.DQK"), {1, 0, 0, 0});
    COwnerDlg dlg;
    INT_PTR nPicked = 0;
    CString strPath;
    RunModal(dlg, [&] {
        // Queued before DoModal because that call blocks until the dialog closes; the timer then
        // fires from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QFileDialog* fd = OpenFileDialog();
            ASSERT_TRUE(fd);
            EXPECT_FALSE(dlg.IsWindowEnabled());
            fd->setDirectory(QString::fromStdString(dir.path()));
            // fileNameEdit is the object name Qt gives the name field of its own, non-native file
            // dialog.
            auto* pName = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(pName);
            pName->setText(QStringLiteral("not-there.bin"));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(fd, "accept");
        });
        CFileDialog fd(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, &dlg);
        fd.m_ofn.lpstrFilter = u"First Chip Files (*.DQK)\0*.DQK\0";
        nPicked = fd.DoModal();
        strPath = fd.GetPathName();
        EXPECT_TRUE(dlg.IsWindowEnabled());
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(nPicked, IDOK);
    // The typed name neither exists nor matches the *.DQK filter, yet it comes back as entered:
    // the open picker demands no existing file and appends no extension.
    EXPECT_EQ(strPath, dir.cfile("not-there.bin"));
}

TEST(FolderBrowserPicker, RealBrowserLeavesEveryWindowUsableAndGivesThePath)
{
    TempDir dir;
    COwnerDlg dlg;
    std::vector<CString> paths;
    std::vector<BOOL> enabledWhileOpen;
    RunModal(dlg, [&] {
        // The first round accepts the folder and the second cancels, so the vectors checked at the
        // end hold one entry for each, in that order.
        for (bool bAccept : {true, false}) {
            // bAccept is captured by value, since it is a loop variable; the rest outlives the
            // timer call, which runs inside SHBrowseForFolder below.
            QTimer::singleShot(0, [&, bAccept] {
                QFileDialog* fd = OpenFileDialog();
                ASSERT_TRUE(fd);
                EXPECT_EQ(fd->windowTitle(), QStringLiteral("Select folder for destination files:"));
                enabledWhileOpen.push_back(dlg.IsWindowEnabled());
                if (!bAccept) return fd->reject();
                fd->setDirectory(QString::fromStdString(dir.path()));
                fd->selectFile(QString::fromStdString(dir.path()));
                QMetaObject::invokeMethod(fd, "accept");
            });
            LPMALLOC pMalloc = nullptr;
            ASSERT_EQ(SHGetMalloc(&pMalloc), NOERROR);
            WCHAR szName[MAX_PATH];
            BROWSEINFO bi{};
            bi.pszDisplayName = szName;
            bi.lpszTitle = u"Select folder for destination files:";
            bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
            LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
            WCHAR szPath[AFX_MAX_PATH];
            if (pidl) {
                EXPECT_TRUE(SHGetPathFromIDList(pidl, szPath));
                paths.push_back(szPath);
                pMalloc->Free(pidl);
            } else {
                // Marks the null result of the cancelled round, so the vector shows that the round
                // took place and gave no path.
                paths.push_back(u"(cancelled)");
            }
            pMalloc->Release();
        }
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(paths, (std::vector<CString>{dir.cpath(), u"(cancelled)"}));
    // The BROWSEINFO names no owner, so the dialog stays enabled while the browser is open, in
    // contrast to the owned file picker above.
    EXPECT_EQ(enabledWhileOpen, (std::vector<BOOL>{TRUE, TRUE}));
}

TEST(FolderBrowserPicker, PathThatDoesNotFitThePathBufferIsRefused)
{
    CPickerAnswers answers;
    // AFX_MAX_PATH characters need one more place for the terminating null than szPath has, so
    // this is the shortest path that must be refused. The browser still returns an item list; the
    // failure comes only on conversion, which leaves an empty string in the buffer.
    std::u16string strLong(AFX_MAX_PATH, u'd');
    strLong[0] = u'/';
    answers.QueuePath(CString(strLong));
    BROWSEINFO bi{};
    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    ASSERT_TRUE(pidl);
    WCHAR szPath[AFX_MAX_PATH];
    EXPECT_FALSE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_EQ(szPath[0], 0);
    LPMALLOC pMalloc = nullptr;
    SHGetMalloc(&pMalloc);
    pMalloc->Free(pidl);
}

TEST(PickerStartFolder, FilePickersStartWhereTheLastFileWasAndFolderPickersBesideIt)
{
    // Four answers for the four calls below: a file, a folder, then two cancels. Request 1 must
    // start in /srv/films, the folder of film.avi. Requests 2 and 3 must still start there, which
    // shows that picking /media/stick in the folder browser does not move the starting point.
    CPickerAnswers answers;
    answers.QueuePath(u"/srv/films/film.avi");
    answers.QueuePath(u"/media/stick");
    answers.QueueCancel();
    answers.QueueCancel();
    BROWSEINFO bi{};
    auto browse = [&bi] {
        if (LPITEMIDLIST pidl = SHBrowseForFolder(&bi)) {
            LPMALLOC pMalloc = nullptr;
            SHGetMalloc(&pMalloc);
            pMalloc->Free(pidl);
        }
    };
    CFileDialog(TRUE).DoModal();
    browse();
    CFileDialog(TRUE).DoModal();
    browse();
    ASSERT_EQ(answers.Requests().size(), 4u);
    // The folder browser opens in the chosen file's folder, and a later file picker there too.
    EXPECT_EQ(answers.Requests()[1].strFolder, CString(u"/srv/films"));
    EXPECT_EQ(answers.Requests()[2].strFolder, CString(u"/srv/films"));
    EXPECT_EQ(answers.Requests()[3].strFolder, CString(u"/srv/films"));
    // A root of its own wins.
    std::u16string strRoot(u"/media");
    // In this framework a root is a null-terminated UTF-16 path passed as an item list pointer, so
    // strRoot has to outlive the call.
    bi.pidlRoot = reinterpret_cast<LPCITEMIDLIST>(strRoot.c_str());
    // No answer is queued for this fifth call. Only the starting folder in its recorded request
    // matters.
    browse();
    EXPECT_EQ(answers.Requests().back().strFolder, CString(u"/media"));
}

TEST(PickerStartFolder, TheRealBrowserOpensInTheChosenFilesFolder)
{
    TempDir dir;
    WriteFile(dir.file("chosen.bin"), {1});
    {
        // The inner block ends the hook's life before the browser opens below. The hook supplies
        // the last chosen file, and with it gone SHBrowseForFolder shows the real dialog, which
        // must still remember that file's folder.
        CPickerAnswers answers;
        answers.QueuePath(dir.cfile("chosen.bin"));
        CFileDialog(TRUE).DoModal();
    }
    QString shown;
    QTimer::singleShot(0, [&] {
        QFileDialog* fd = OpenFileDialog();
        ASSERT_TRUE(fd);
        shown = fd->directory().absolutePath();
        fd->reject();
    });
    BROWSEINFO bi{};
    // The callback reads the folder and then rejects the dialog, hence the null result.
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    EXPECT_EQ(shown, QString::fromStdString(dir.path()));
}

struct FocusCase {
    const char* name;
    BOOL bFolder;
    bool bAccept;
};

// Runs each picker kind both accepted and cancelled, since the focus has to return to the browse
// button in all four cases.
class PickerFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(PickerFocus, ReturnsToTheBrowseButton)
{
    TempDir dir;
    const FocusCase& c = GetParam();
    CBrowseDlg dlg(c.bFolder);
    QWidget* pFocusAfter = nullptr;
    QWidget* pFocusWhileOpen = nullptr;
    QWidget* pOK = nullptr;
    QWidget* pBrowse = nullptr;
    RunModal(dlg, [&] {
        pOK = Control(dlg, IDOK);
        pBrowse = Control(dlg, IDC_BROWSE);
        pOK->setFocus();
        // The focus is put on OK first and waited for. If it started on the browse button, finding
        // it there at the end would prove nothing.
        ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == pOK; }));
        QTimer::singleShot(0, [&] {
            QFileDialog* fd = OpenFileDialog();
            ASSERT_TRUE(fd);
            // Taken before the picker is closed; for an owned picker it is later compared with pOK
            // to show that the focus left the owner.
            pFocusWhileOpen = QApplication::focusWidget();
            if (!c.bAccept) return fd->reject();
            fd->setDirectory(QString::fromStdString(dir.path()));
            // chosen.bin is never created. A file picker can take a name that does not exist,
            // while the folder browser is given the temporary folder itself.
            fd->selectFile(QString::fromStdString(c.bFolder ? dir.path() : dir.file("chosen.bin")));
            QMetaObject::invokeMethod(fd, "accept");
        });
        // As an assistive tool presses it: the button itself never takes the focus.
        static_cast<QAbstractButton*>(pBrowse)->click();
        // The focus may come back only after some further events. A timeout is not reported here;
        // the final comparison catches it.
        PumpUntil([&] { return QApplication::focusWidget() == pBrowse; });
        pFocusAfter = QApplication::focusWidget();
        dlg.EndDialog(IDOK);
    });
    // Needed for the last check: if the callback had stopped early, both pointers would still be
    // null and compare equal.
    ASSERT_TRUE(pBrowse);
    // An owned picker takes the focus from its disabled owner.
    if (!c.bFolder) {
        EXPECT_NE(pFocusWhileOpen, pOK);
    }
    EXPECT_EQ(pFocusAfter, pBrowse);
}

INSTANTIATE_TEST_SUITE_P(, PickerFocus,
                         ::testing::Values(FocusCase{"fileChosen", FALSE, true}, FocusCase{"fileCancelled", FALSE, false},
                                           FocusCase{"folderChosen", TRUE, true},
                                           FocusCase{"folderCancelled", TRUE, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
