#include "cli/HeadlessRun.h"

#include "chips/TransferResults.h"
#include "chips/TransferStates.h"
#include "framework/core/CHeadlessTarget.h"
#include "framework/core/InterruptSignal.h"

namespace {
// How often the line is redrawn while nothing else marks time.
constexpr std::chrono::milliseconds REDRAW_INTERVAL{200};
}

UINT RunWorkerHeadless(const HEADLESSRUN& run, CProgressMeter& meter)
{
    CHeadlessTarget target;
    // A run posts one message per block: count them, keep none.
    target.SetKeepMessages(FALSE);
    std::atomic<UINT> nBlocks{0};
    std::atomic<UINT> nResult{RUN_NOT_STARTED};
    target.SetOnPost([&](const CPostedMessage& msg) {
        if (msg.message == run.worker.nProgressMessage) {
            nBlocks.store(UINT(msg.wParam));
            if (run.onProgress) run.onProgress(UINT(msg.wParam));
        } else if (msg.message == run.worker.nDoneMessage) {
            nResult.store(UINT(msg.wParam));
        }
    });

    AfxStoreOnInterrupt(&run.worker.nState, TS_CANCEL);
    if (AfxInterruptArrived()) {
        AfxStoreOnInterrupt(nullptr, 0);
        return TR_CANCELED;
    }
    if (!StartWorker(run.worker, target.GetSafeHwnd())) {
        AfxStoreOnInterrupt(nullptr, 0);
        return RUN_NOT_STARTED;
    }
    // The start stores TS_RUNNING, which would hide an interrupt that came just before it.
    if (AfxInterruptArrived()) run.worker.nState.store(TS_CANCEL);

    meter.Show(0);
    while (!target.WaitFor(run.worker.nDoneMessage, REDRAW_INTERVAL)) meter.Show(nBlocks.load());
    meter.Show(nBlocks.load());
    if (!run.bLineGoesOn || nResult.load() != TR_FINISHED) meter.Finish();
    // Later interrupts are only remembered: no worker of this run reads the word any more.
    AfxStoreOnInterrupt(nullptr, 0);
    return nResult.load();
}

BOOL WaitForHasher(CChipSetHasher& hasher, CProgressMeter& meter, CHIPDIGESTS& digests, WORKERFAILURE& failure)
{
    while (!hasher.WaitForEnd(REDRAW_INTERVAL)) meter.Redraw();
    meter.Redraw();
    meter.Finish();
    return hasher.Wait(digests, failure);
}
