// tarvex_bench_dialog: one whole split through the real "File Comminute" dialog on Qt's offscreen
// platform, as a person would make it: the pickers (answered by script) fill the source and the
// folder, the chip size is typed, Comminute is clicked, and the finish box is answered.
//
//   tarvex_bench_dialog split SOURCE FOLDER CHIP_MIB
//
// Prints key=value lines: copy_ns (from the click on Comminute to the finish box), max_queue (the
// most posted messages waiting at once during the run), paints (paint events of the progress
// bar during the run), bar_width (its width in pixels), ui_sleeps (how often the user-interface
// thread went to sleep during the run, from its voluntary context switches: each one is a wake-up
// that a later post had to make), box (the finish box's text). Exit status 0 when the dialog
// ended with the finish box and IDOK.

#include "app/CMainApp.h"
#include "dialogs/CComminuteDlg.h"
#include "framework/testing/CMessageBoxResponder.h"
#include "framework/testing/CPickerAnswers.h"
#include "framework/ui/PostedMessageCount.h"
#include "lang/LangTable.h"
#include "res/RegisterResources.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    long nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) ++nPaints;
        return false;
    }
};

long ThreadSleeps()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nvcsw;
}

bool Click(const CWnd& dlg, int nID)
{
    CWnd* pCtl = dlg.GetDlgItem(nID);
    auto* pButton = pCtl ? qobject_cast<QPushButton*>(pCtl->GetPeerWidget()) : nullptr;
    if (!pButton) return false;
    pButton->click();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "split") != 0) {
        std::fprintf(stderr, "usage: %s split SOURCE FOLDER CHIP_MIB\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterResources();
    AfxStartPostedMessageCount();
    QApplication app(argc, argv);
    // The template texts, as when no language file is found.
    theApp.m_nLanguage = LANG_NONE;

    CMessageBoxResponder boxes;
    CPickerAnswers pickers;
    PaintCounter paints;
    CComminuteDlg dlg;
    Clock::time_point t0, tBox;
    size_t nPeak = 0;
    long nPaints = 0;
    long nSleepsBefore = 0, nSleeps = 0;
    int nBarWidth = 0;
    bool bScripted = false;

    boxes.OnBox([&](const CRecordedBox&) {
        tBox = Clock::now();
        nPeak = AfxGetPostedMessagePeak();
        nPaints = paints.nPaints;
        nSleeps = ThreadSleeps() - nSleepsBefore;
        return 0;
    });
    QTimer::singleShot(0, [&] {
        pickers.QueuePath(CString::FromUtf8(argv[2]));
        if (!Click(dlg, IDC_BROWSE_SOURCE)) return dlg.EndDialog(-2);
        pickers.QueuePath(CString::FromUtf8(argv[3]));
        if (!Click(dlg, IDC_BROWSE_FOLDER)) return dlg.EndDialog(-2);
        dlg.SetDlgItemText(IDC_EDIT_CHIP_SIZE, CString::FromUtf8(argv[4]));
        QWidget* pBar = dlg.m_progress.GetPeerWidget();
        if (!pBar) return dlg.EndDialog(-2);
        nBarWidth = pBar->width();
        pBar->installEventFilter(&paints);
        AfxResetPostedMessagePeak();
        bScripted = true;
        nSleepsBefore = ThreadSleeps();
        t0 = Clock::now();
        // Returns once the worker is started; the dialog's own loop handles the rest.
        if (!Click(dlg, IDOK)) dlg.EndDialog(-2);
    });
    INT_PTR nResult = dlg.DoModal();

    std::string box = boxes.Boxes().empty() ? std::string() : boxes.Boxes().back().strText.ToUtf8();
    long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(tBox - t0).count();
    std::printf("copy_ns=%lld\nmax_queue=%zu\npaints=%ld\nbar_width=%d\nui_sleeps=%ld\nboxes=%zu\nbox=%s\nmodal=%lld\n",
                ns, nPeak, nPaints, nBarWidth, nSleeps, boxes.Boxes().size(), box.c_str(), (long long)nResult);
    bool bOk = bScripted && nResult == IDOK && boxes.Boxes().size() == 1 && box == "The File Comminuting is Finished!";
    return bOk ? 0 : 1;
}
