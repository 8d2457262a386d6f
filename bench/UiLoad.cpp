/*
 * Measures what the dialog costs on top of the bare split worker, and judges the result against
 * three targets. RunUiCase makes a source file, has the harness run both programs on it with the
 * same split arguments, and checks their chips against the source. UiTable then compares the two
 * series by position, worker first and dialog second, so it needs a case whose bRan is true.
 */
#include "UiLoad.h"

#include "BenchFiles.h"

#include <algorithm>
#include <sstream>
#include <unistd.h>

// Returns with bRan false and no series when the dialog program cannot be executed or the source
// cannot be made.
UiCase RunUiCase(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize)
{
    UiCase u;
    u.nSize = nSize;
    if (::access(prog.strDialog.c_str(), X_OK) != 0) return u;
    const Options& o = h.opt;
    uint64_t nChipBytes = uint64_t(o.nChipMiB) * MiB;
    u.nChips = ChipsFor(nSize, nChipBytes);
    std::string name = "dialog-" + std::to_string(nSize / MiB) + "M.bin";
    std::string source = m.strDir + "/" + name;
    std::string outDir = m.strDir + "/out";
    std::string base = outDir + "/" + name;
    if (!h.MakeSource(source, nSize)) return u;
    auto verify = [&](bool bFull, std::string& why) {
        return ChipsMatchSource(source, base, u.nChips, nChipBytes, true, bFull, why);
    };
    ChildOptions quiet;
    quiet.bQuietStderr = true;  // Qt's notes about the offscreen platform
    quiet.environment = {"QT_QPA_PLATFORM=offscreen"};
    // The order is relied on: UiTable takes series[0] as the worker and series[1] as the dialog.
    std::vector<Contender> cs{
        {"worker", [&] { return Timed({prog.strWorker, "split", source, outDir, std::to_string(o.nChipMiB)}); },
         verify, true},
        {"dialog",
         [&] { return Timed({prog.strDialog, "split", source, outDir, std::to_string(o.nChipMiB)}, quiet); },
         verify, true},
    };
    u.series = h.Alternate("dialog " + SizeText(nSize) + " " + m.strName, m, cs, [&] { EmptyFolder(outDir); });
    u.bRan = true;
    EmptyFolder(outDir);
    RemoveFile(source);
    return u;
}

std::string UiTable(const UiCase& u, std::vector<Target>& targets)
{
    std::ostringstream t;
    const Series& w = u.series[0];
    const Series& d = u.series[1];
    // Either side failing gives one failed target in place of the usual three. Past this point
    // both series hold at least one sample, so the paired range below is never empty.
    if (!w.Ok() || !d.Ok()) {
        targets.push_back({"whole dialog run vs worker alone (≥ 0.95)", "failed", false});
        return "The dialog run failed.\n";
    }
    // Worker time over dialog time, which is the dialog's relative speed: 1.00 s against 1.04 s
    // gives 0.962 and passes, against 1.06 s gives 0.943 and fails.
    double r = w.MedianCopy() / d.MedianCopy();
    std::vector<double> paired = PairedRatios(Copies(w), Copies(d));
    auto range = std::minmax_element(paired.begin(), paired.end());
    // Queue length and repaints are taken at their worst over the runs, as their limits must hold
    // in each run. If no run reported the value it is NAN, the comparison below is false and the
    // target fails.
    double nQueue = d.MaxValue("max_queue");
    double nPaints = d.MaxValue("paints");
    double nWidth = d.MedianValue("bar_width");
    double dUiCpu = Median(CpuTimes(d)) - Median(CpuTimes(w));
    double nSleeps = d.MedianValue("ui_sleeps");
    // Rounds up, as a partial last block counts as a message too: two blocks and one byte make 3.
    uint64_t nBlocks = (u.nSize + BLOCK - 1) / BLOCK;
    t << "| Size | Chips | Progress messages | Worker alone | Dialog run | Dialog/worker | Median of paired | Paired "
         "range | Most messages waiting | Bar repaints | Bar width | UI thread wake-ups | Extra CPU time of the dialog process |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    t << "| " << SizeText(u.nSize) << " | " << u.nChips << " | " << nBlocks << " | " << Fmt("%.3f s", w.MedianCopy())
      << " (" << Throughput(u.nSize, w.MedianCopy()) << " MiB/s) | " << Fmt("%.3f s", d.MedianCopy()) << " ("
      << Throughput(u.nSize, d.MedianCopy()) << " MiB/s) | " << Ratio(r) << " | " << Ratio(Median(paired)) << " | "
      << Ratio(*range.first) << "–" << Ratio(*range.second) << " | " << Fmt("%.0f", nQueue) << " | "
      << Fmt("%.0f", nPaints) << " | " << Fmt("%.0f", nWidth) << " px | " << Fmt("%.0f", nSleeps) << " | "
      << Fmt("%.3f s", dUiCpu) << " |\n";
    // The unrounded ratio is compared, so 0.9496 is printed as 0.950 and still fails.
    targets.push_back({"whole dialog run vs worker alone, tmpfs, " + SizeText(u.nSize) + " (≥ 0.95)", Ratio(r), r >= 0.95});
    targets.push_back({"most progress messages waiting in the queue during a dialog run (a few thousand at most: ≤ 4096)",
                       Fmt("%.0f", nQueue), nQueue <= 4096});
    // A bar 300 px wide can be filled to 0 up to 300 px, which makes 301 different states and as
    // many permitted repaints.
    targets.push_back({"bar repaints per run at most once per pixel of width (≤ width + 1: filled widths 0 to width)",
                       Fmt("%.0f", nPaints) + " for " + Fmt("%.0f", nWidth) + " px", nPaints <= nWidth + 1});
    return t.str();
}

