// What both dialogs do around a running worker: the cancel question and its answers, a completion
// that arrives while the question is open, a worker that cannot start, and a worker that ends on
// a file error. The same cases run over the split and the merge dialog.

#include "DialogDriver.h"

#include "chips/ComminuteWorker.h"
#include "chips/MergeWorker.h"
#include "chips/WorkerInputs.h"
#include "dialogs/CComminuteDlg.h"
#include "dialogs/CMergeDlg.h"
#include "framework/testing/CFailingThreadStarts.h"
#include "framework/testing/CHeldThreadStarts.h"
#include "framework/testing/CPickerAnswers.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr uint64_t kMiB = 1048576;
// Enough to copy that a question asked at once finds the worker still running.
constexpr int kChips = 64;
constexpr uint64_t kChipSize = 2 * kMiB;

// One of the two dialogs, with how to give it a run and what it says about it.
struct DialogKind {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    // Writes the run's input under dir and fills the dialog's fields through the pickers.
    std::function<void(const TempDir& dir, CPickerAnswers& pickers, CDialog& dlg)> fill;
    std::vector<int> runDisabled;  // controls disabled while the worker runs
    WORKERKIND* pWorker;
    const char16_t* pszQuestion;
    const char16_t* pszFinished;
    const char16_t* pszCanceled;
    const char* pszPartial;  // where a cancelled run keeps its incomplete output; null: nowhere
    const char16_t* pszFailedPrefix;
    std::string strBlocked;  // an output file that a folder of its name makes fail
    std::function<bool(const TempDir& dir)> complete;  // whether the output is all there
    // Inputs for a run of the worker outside any dialog that ends without touching a file.
    std::function<void(const TempDir& dir)> setHarmlessInputs;
};

// A failing case names its dialog.
void PrintTo(const DialogKind* pKind, std::ostream* os)
{
    *os << pKind->name;
}

const char16_t kStillAlive[] = u"The last copying has not stopped yet! Please wait a moment and try again.";

void MakeSparse(const std::string& path, uint64_t nSize)
{
    WriteFile(path, {});
    std::filesystem::resize_file(path, nSize);
}

const DialogKind kSplit = {
    "split",
    // The copy alone: what a list adds is SplitListTest's.
    [] { return std::make_unique<CComminuteDlg>(nullptr, SPLITOPTIONS{FALSE, 0}); },
    [](const TempDir& dir, CPickerAnswers& pickers, CDialog& dlg) {
        MakeSparse(dir.file("big.bin"), kChips * kChipSize);
        Shell("mkdir -p " + dir.file("out"));
        pickers.QueuePath(dir.cfile("big.bin"));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(dir.cfile("out"));
        Click(dlg, IDC_BROWSE_FOLDER);
        Type(dlg, IDC_EDIT_CHIP_SIZE, QStringLiteral("2"));
    },
    {IDOK, IDC_EDIT_CHIP_SIZE, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE},
    &g_comminuteWorker,
    u"Are you sure to cancel this File Comminuting?",
    u"The File Comminuting is Finished!",
    u"The File Comminuting is canceled!",
    nullptr,
    u"The File Comminuting has failed:\n",
    "out/big.bin.D02",
    [](const TempDir& dir) {
        return ReadFile(dir.file("out/big.bin.DQK")) == std::vector<unsigned char>{kChips, 0, 0, 0} &&
               FileSize(dir.file("out/big.bin.D64")) == kChipSize;
    },
    [](const TempDir& dir) {
        ASSERT_EQ(SetComminuteInputs(dir.cfile("no such source"), dir.cfile("out"), PlanSplit(2 * kMiB, 1)),
                  InputsFit::ok);
    },
};

const DialogKind kMerge = {
    "merge",
    [] { return std::make_unique<CMergeDlg>(); },
    [](const TempDir& dir, CPickerAnswers& pickers, CDialog& dlg) {
        Shell("mkdir -p " + dir.file("chips") + " " + dir.file("out"));
        for (int i = 1; i <= kChips; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "chips/big.bin.D%02d", i);
            MakeSparse(dir.file(name), kChipSize);
        }
        WriteFile(dir.file("chips/big.bin.DQK"), {kChips, 0, 0, 0});
        pickers.QueuePath(dir.cfile("chips/big.bin.DQK"));
        Click(dlg, IDC_BROWSE_SOURCE);
        pickers.QueuePath(dir.cfile("out"));
        Click(dlg, IDC_BROWSE_FOLDER);
    },
    {IDOK, IDC_BROWSE_FOLDER, IDC_BROWSE_SOURCE},
    &g_mergeWorker,
    u"Are you sure to cancel this File Merging?",
    u"The File Merging is Finished!",
    u"The File Merging is canceled!",
    "out/big.bin.part",
    u"The File Merging has failed:\n",
    "out/big.bin",
    [](const TempDir& dir) { return FileSize(dir.file("out/big.bin")) == kChips * kChipSize; },
    [](const TempDir& dir) {
        ASSERT_EQ(SetMergeInputs(dir.cfile("no such folder/x"), dir.cfile("no such chips"), 2), InputsFit::ok);
    },
};

class DialogRun : public ::testing::TestWithParam<const DialogKind*> {
protected:
    void SetUp() override { UseNoLanguage(); }
    const DialogKind& Kind() const { return *GetParam(); }
    static const CWnd& Bar(CDialog& dlg)
    {
        if (auto* p = dynamic_cast<CComminuteDlg*>(&dlg)) return p->m_progress;
        return dynamic_cast<CMergeDlg&>(dlg).m_progress;
    }

    // The dialog is ready for a run: its inputs enabled, no worker, the entries still there.
    void ExpectReady(CDialog& dlg, const std::vector<CString>& entries)
    {
        for (int nID : Kind().runDisabled) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_TRUE(BarIsBlank(Bar(dlg)));
        EXPECT_NE(Kind().pWorker->nState.load(), TS_RUNNING);
        EXPECT_EQ(Entries(dlg), entries);
    }
    // Ready as above, while a worker outside the dialog holds the state word.
    void ExpectReadyButForTheState(CDialog& dlg, const std::vector<CString>& entries)
    {
        for (int nID : Kind().runDisabled) EXPECT_TRUE(IsEnabled(dlg, nID)) << nID;
        EXPECT_TRUE(BarIsBlank(Bar(dlg)));
        EXPECT_EQ(Entries(dlg), entries);
    }
    std::vector<CString> Entries(const CDialog& dlg)
    {
        std::vector<CString> v;
        for (int nID : {IDC_EDIT_SOURCE, IDC_EDIT_CHIP_SIZE, IDC_EDIT_HEADER_CHIP, IDC_EDIT_CHIP_TOTAL,
                        IDC_EDIT_FILE_NAME, IDC_EDIT_FOLDER})
            if (dlg.GetDlgItem(nID)) v.push_back(TextOf(dlg, nID));
        return v;
    }
    // The box of a cancelled run, which names the incomplete output a merge keeps.
    CString Canceled(const TempDir& dir) const
    {
        CString strText = Kind().pszCanceled;
        if (Kind().pszPartial) strText += u"\nWhat was merged so far is kept in:\n" + dir.cfile(Kind().pszPartial);
        return strText;
    }
    // Pumps until a box with this text has been shown.
    bool WaitForBox(const CString& strText)
    {
        return PumpUntil([&] {
            for (const CRecordedBox& b : m_boxes.Boxes())
                if (b.strText == strText) return true;
            return false;
        });
    }

    TempDir m_dir;
    CMessageBoxResponder m_boxes;
    CPickerAnswers m_pickers;
};

TEST_P(DialogRun, CancelAnsweredNoLetsTheRunGoOnToItsEnd)
{
    auto dlg = Kind().make();
    m_boxes.QueueAnswer(IDNO);
    INT_PTR nResult = RunModal(*dlg, [&] {
        Kind().fill(m_dir, m_pickers, *dlg);
        Click(*dlg, IDOK);
        for (int nID : Kind().runDisabled) EXPECT_FALSE(IsEnabled(*dlg, nID)) << nID;
        EXPECT_TRUE(IsEnabled(*dlg, IDCANCEL));
        Click(*dlg, IDCANCEL);
        EXPECT_TRUE(WaitForBox(Kind().pszFinished));
    });
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(Texts(m_boxes), (std::vector<CString>{Kind().pszQuestion, Kind().pszFinished}));
    EXPECT_EQ(m_boxes.Boxes()[0].nButtons, MB_YESNO);
    EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONQUESTION);
    EXPECT_TRUE(Kind().complete(m_dir));
}

// A user's files at names a run could take (a browser's big.bin.part, their own list
// big.bin.sha256) keep their bytes whether the run finishes or is cancelled; a cancelled merge
// keeps what it joined under the next free name and the box says which.
TEST_P(DialogRun, UsersFilesBesideTheOutputKeepTheirBytes)
{
    for (bool bCancel : {false, true}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "finished");
        TempDir dir;
        m_boxes.Clear();
        Shell("mkdir -p " + dir.file("out"));
        const auto partBytes = PatternBytes(3000, 41);
        const std::string listText = std::string(64, 'e') + "  big.bin\n";
        const std::vector<unsigned char> listBytes(listText.begin(), listText.end());
        WriteFile(dir.file("out/big.bin.part"), partBytes);
        WriteFile(dir.file("out/big.bin.sha256"), listBytes);
        if (bCancel) m_boxes.QueueAnswer(IDYES);
        auto dlg = Kind().make();
        RunModal(*dlg, [&] {
            Kind().fill(dir, m_pickers, *dlg);
            Click(*dlg, IDOK);
            if (!bCancel) {
                EXPECT_TRUE(WaitForBox(Kind().pszFinished));
                return;
            }
            Click(*dlg, IDCANCEL);
            CString strCanceled = Kind().pszCanceled;
            if (Kind().pszPartial) strCanceled += u"\nWhat was merged so far is kept in:\n" + dir.cfile("out/big.bin.part.1");
            EXPECT_TRUE(WaitForBox(strCanceled));
            Click(*dlg, IDCANCEL);
        });
        EXPECT_EQ(ReadFile(dir.file("out/big.bin.part")), partBytes);
        EXPECT_EQ(ReadFile(dir.file("out/big.bin.sha256")), listBytes);
        EXPECT_EQ(Kind().complete(dir), !bCancel);
    }
}

TEST_P(DialogRun, CancelAnsweredYesStopsTheRunAndTheDialogIsReadyAgain)
{
    struct Way {
        const char* name;
        std::function<void(CDialog&)> ask;
    };
    const Way ways[] = {
        {"Close button", [](CDialog& d) { Click(d, IDCANCEL); }},
        {"Esc", [](CDialog& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d.GetPeerWidget(), &esc);
         }},
        {"close box", [](CDialog& d) { d.GetPeerWidget()->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        m_boxes.Clear();
        // Yes to the cancel question, and to replacing what the cancelled run left, when a split
        // left a chip and is asked about it.
        m_boxes.OnBox([](const CRecordedBox& box) { return box.nButtons == MB_YESNO ? IDYES : 0; });
        auto dlg = Kind().make();
        INT_PTR nResult = RunModal(*dlg, [&] {
            Kind().fill(dir, m_pickers, *dlg);
            std::vector<CString> entries = Entries(*dlg);
            Click(*dlg, IDOK);
            way.ask(*dlg);
            ASSERT_TRUE(WaitForBox(Canceled(dir)));
            EXPECT_FALSE(Kind().complete(dir));
            if (Kind().pszPartial) {
                EXPECT_TRUE(FileExists(dir.file(Kind().pszPartial)));
            }
            ExpectReady(*dlg, entries);
            // Ready at once for the same run, which now goes to its end.
            Click(*dlg, IDOK);
            EXPECT_TRUE(WaitForBox(Kind().pszFinished));
        });
        EXPECT_EQ(nResult, IDOK);
        std::vector<CString> texts = Texts(m_boxes);
        std::erase_if(texts, [](const CString& s) { return s.Find(u" already exists. Replace it?") >= 0; });
        ASSERT_EQ(texts, (std::vector<CString>{Kind().pszQuestion, Canceled(dir), Kind().pszFinished}));
        EXPECT_EQ(m_boxes.Boxes()[1].nIcon, MB_ICONERROR);
        EXPECT_TRUE(Kind().complete(dir));
    }
}

TEST_P(DialogRun, CompletionWhileTheQuestionIsOpenEndsTheDialogOnceItIsAnswered)
{
    auto dlg = Kind().make();
    m_boxes.OnBox([&](const CRecordedBox& box) {
        if (box.strText != Kind().pszQuestion) return 0;
        // The question's own loop goes on delivering the worker's messages.
        EXPECT_TRUE(WaitForBox(Kind().pszFinished));
        return IDYES;
    });
    INT_PTR nResult = RunModal(*dlg, [&] {
        Kind().fill(m_dir, m_pickers, *dlg);
        Click(*dlg, IDOK);
        Click(*dlg, IDCANCEL);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Texts(m_boxes), (std::vector<CString>{Kind().pszQuestion, Kind().pszFinished}));
    EXPECT_TRUE(Kind().complete(m_dir));
    // The late Yes left a cancel request that no run reads.
    EXPECT_EQ(Kind().pWorker->nState.load(), TS_CANCEL);
}

TEST_P(DialogRun, WorkerThatCannotStartIsReportedAndTheDialogIsReadyAgain)
{
    auto dlg = Kind().make();
    INT_PTR nResult = RunModal(*dlg, [&] {
        Kind().fill(m_dir, m_pickers, *dlg);
        std::vector<CString> entries = Entries(*dlg);
        CFailingThreadStarts failing(1);
        Click(*dlg, IDOK);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONERROR);
        ExpectReady(*dlg, entries);
        Click(*dlg, IDOK);
        EXPECT_TRUE(WaitForBox(Kind().pszFinished));
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Texts(m_boxes), (std::vector<CString>{
                                  u"The copying could not be started: the system has no resources left for it.",
                                  Kind().pszFinished}));
}

TEST_P(DialogRun, FileErrorOfTheWorkerIsReportedWithTheFileAndTheReason)
{
    auto dlg = Kind().make();
    INT_PTR nResult = RunModal(*dlg, [&] {
        Kind().fill(m_dir, m_pickers, *dlg);
        std::vector<CString> entries = Entries(*dlg);
        ASSERT_EQ(Shell("mkdir " + m_dir.file(Kind().strBlocked)), 0);
        Click(*dlg, IDOK);
        ASSERT_TRUE(PumpUntil([&] { return !m_boxes.Boxes().empty(); }));
        ExpectReady(*dlg, entries);
        Click(*dlg, IDCANCEL);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    const CRecordedBox& box = m_boxes.Boxes()[0];
    EXPECT_EQ(box.nIcon, MB_ICONERROR);
    EXPECT_EQ(box.strText.Left(CString(Kind().pszFailedPrefix).GetLength()), CString(Kind().pszFailedPrefix));
    EXPECT_GE(box.strText.Find(m_dir.cfile(Kind().strBlocked)), 0) << box.strText.ToUtf8();
    EXPECT_GE(box.strText.Find(u"Is a directory"), 0) << box.strText.ToUtf8();

}

TEST_P(DialogRun, DialogStaysOpenWhileItsCancelledWorkerLives)
{
    auto dlg = Kind().make();
    CHeldThreadStarts held;
    m_boxes.QueueAnswer(IDYES);
    INT_PTR nResult = RunModal(*dlg, [&] {
        Kind().fill(m_dir, m_pickers, *dlg);
        std::vector<CString> entries = Entries(*dlg);
        Click(*dlg, IDOK);
        Click(*dlg, IDCANCEL);
        ASSERT_EQ(Kind().pWorker->nState.load(), TS_CANCEL);
        ASSERT_TRUE(IsWorkerAlive(*Kind().pWorker));
        // The worker has not seen the cancel yet: neither Close nor the close box ends the dialog.
        Click(*dlg, IDCANCEL);
        dlg->GetPeerWidget()->close();
        EXPECT_TRUE(dlg->ContinueModal());
        EXPECT_EQ(Texts(m_boxes), (std::vector<CString>{Kind().pszQuestion, kStillAlive, kStillAlive}));
        for (int nID : Kind().runDisabled) EXPECT_FALSE(IsEnabled(*dlg, nID)) << nID;

        held.Release();
        ASSERT_TRUE(PumpUntil([&] { return m_boxes.Boxes().size() == 4; }));
        EXPECT_EQ(m_boxes.Boxes()[3].strText.Left(CString(Kind().pszCanceled).GetLength()), CString(Kind().pszCanceled));
        ExpectReady(*dlg, entries);
        Click(*dlg, IDCANCEL);
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_FALSE(IsWorkerAlive(*Kind().pWorker));
    EXPECT_FALSE(Kind().complete(m_dir));
}

TEST_P(DialogRun, NoRunStartsWhileAnEarlierWorkerOfItsKindLives)
{
    auto dlg = Kind().make();
    CHeldThreadStarts held;
    INT_PTR nResult = RunModal(*dlg, [&] {
        Kind().fill(m_dir, m_pickers, *dlg);
        std::vector<CString> entries = Entries(*dlg);
        Kind().setHarmlessInputs(m_dir);
        ASSERT_TRUE(StartWorker(*Kind().pWorker, nullptr));
        Click(*dlg, IDOK);
        ASSERT_EQ(Texts(m_boxes), std::vector<CString>{kStillAlive});
        EXPECT_EQ(m_boxes.Boxes()[0].nIcon, MB_ICONEXCLAMATION);
        ExpectReadyButForTheState(*dlg, entries);

        held.Release();
        ASSERT_TRUE(PumpUntil([&] { return !IsWorkerAlive(*Kind().pWorker); }));
        Click(*dlg, IDOK);
        EXPECT_TRUE(WaitForBox(Kind().pszFinished));
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Texts(m_boxes), (std::vector<CString>{kStillAlive, Kind().pszFinished}));
    EXPECT_TRUE(Kind().complete(m_dir));
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, DialogRun, ::testing::Values(&kSplit, &kMerge),
                         [](const auto& test) { return std::string(test.param->name); });

}  // namespace
