/*
 * Runs the split and merge comparisons for one medium and size, and renders the collected cases as
 * Markdown tables. RunCopyCases makes the source, lets the harness run the worker against a bare
 * loop, coreutils and, when built, tarvex-cli, and appends a CopyCase for each operation. The
 * table functions read those cases afterwards; they find each contender by its position in the
 * series, so the order of the contender lists is part of the contract between the two halves.
 * Where a table has a target, it is judged in the same loop that writes the row.
 */
#include "CopyRuns.h"

#include "BenchFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace {
// A series that ran: the contenders left out of a case (the bare loop at a large size) have none.
bool Ran(const Series& s)
{
    // A failed series counts as one that ran, so that it is reported as FAILED instead of
    // vanishing from the table.
    return !s.samples.empty() || !s.strFailure.empty();
}

// coreutils with the promise the worker keeps: the run, then `sync` of the files it wrote and of
// their folder, one process after the other, their times added.
ChildResult ThenSync(ChildResult first, const std::vector<std::string>& outputs)
{
    // A failed copy is returned as it is; syncing its outputs would only hide the first error.
    if (!first.Ok()) return first;
    std::vector<std::string> argv{"sync"};
    argv.insert(argv.end(), outputs.begin(), outputs.end());
    const ChildResult s = Timed(argv);
    first.dWallSeconds += s.dWallSeconds;
    first.dUserSeconds += s.dUserSeconds;
    first.dSystemSeconds += s.dSystemSeconds;
    // The two processes never run at the same time, so the peak is the larger of the two and not
    // their sum.
    first.nMaxRssKiB = std::max(first.nMaxRssKiB, s.nMaxRssKiB);
    if (!s.Ok()) {
        // The exit code of sync replaces the 0 of the copy, which makes Ok() false for the pair. A
        // sync that never started brings -1 and fails it as well.
        first.nExitCode = s.nExitCode;
        first.strOutput = "sync failed: " + s.strOutput;
    }
    return first;
}
}  // namespace

// Measures split, then merge, on one source. Position in each contender list is fixed: 0 worker, 1
// bare loop, 2 coreutils, 3 coreutils + sync, 4 tarvex-cli if present. The table functions index
// by these numbers, so a new contender belongs at the end. The lambdas hold references to locals
// of this function and must not outlive the call.
void RunCopyCases(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize, bool bSplit, bool bMerge,
                  std::vector<CopyCase>& cases)
{
    const Options& o = h.opt;
    // A large size runs fewer rounds and leaves out the bare loop and tarvex-cli.
    const bool bLarge = nSize > LARGE_SIZE;
    const int nRuns = bLarge ? o.nLargeRuns : -1;
    const int nWarmups = bLarge ? 0 : -1;
    const bool bCli = ::access(prog.strCli.c_str(), X_OK) == 0;
    uint64_t nChipBytes = uint64_t(o.nChipMiB) * MiB;
    unsigned nChips = ChipsFor(nSize, nChipBytes);
    std::string name = "source-" + std::to_string(nSize / MiB) + "M.bin";
    std::string source = m.strDir + "/" + name;
    std::string outDir = m.strDir + "/out";
    std::string base = outDir + "/" + name;
    std::string label = SizeText(nSize) + " " + m.strName;

    std::fprintf(stderr, "making %s source of %s\n", m.strName.c_str(), SizeText(nSize).c_str());
    if (!h.MakeSource(source, nSize)) return;
    if (bSplit) {
        // Builds a checker in two steps: the outer call fixes whether a .DQK header is expected,
        // the inner one is called with the depth of the check. bHeader is captured by value
        // because it is a parameter of the outer lambda and is gone when the inner one runs. Plain
        // coreutils split writes no header, so its checks pass false.
        auto verify = [&](bool bHeader) {
            return [&, bHeader](bool bFull, std::string& why) {
                return ChipsMatchSource(source, base, nChips, nChipBytes, bHeader, bFull, why);
            };
        };
        // Numbering from 1 with two digits makes split write base.D01, base.D02 and so on, the
        // names that the check expects. Two digits end at 99 chips; beyond that split itself
        // fails.
        const std::vector<std::string> splitArgs{"split", "-b", std::to_string(o.nChipMiB) + "M", "--numeric-suffixes=1",
                                                 "-a", "2", source, base + ".D"};
        std::vector<std::string> chipFiles;
        for (unsigned i = 1; i <= nChips; ++i) chipFiles.push_back(ChipName(base, i));
        // The folder is synced too, because syncing a file does not promise that its directory
        // entry is on disk.
        chipFiles.push_back(outDir);
        std::vector<Contender> cs{
            {"worker", [&] { return Timed({prog.strWorker, "split", source, outDir, std::to_string(o.nChipMiB)}); },
             verify(true), true},
            {"bare loop",
             [&] {
                 return Timed({prog.strBare, "split", source, base, std::to_string(nChips),
                                  std::to_string(nChipBytes / BLOCK)});
             },
             verify(true), true},
            {"coreutils split", [&] { return Timed(splitArgs); }, verify(false), false},
            {"coreutils split + sync", [&] { return ThenSync(Timed(splitArgs), chipFiles); }, verify(false), false},
        };
        // The bare loop is disabled in place and not erased: erasing it would move the coreutils
        // entries from 2 and 3 to 1 and 2, and the tables would read the wrong series.
        if (bLarge) cs[1].run = nullptr;
        // The command-line front end on the same workers, when it is built.
        if (bCli && !bLarge)
            cs.push_back({"tarvex-cli",
                          [&] {
                              return Timed({prog.strCli, "split", source, "--size", std::to_string(o.nChipMiB), "--to",
                                            outDir});
                          },
                          verify(true), false});
        CopyCase cc{"split", m, nSize, nChips, {}};
        cc.series = h.Alternate("split " + label, m, cs, [&] { EmptyFolder(outDir); }, nRuns, nWarmups);
        cases.push_back(cc);
    }
    if (bMerge) {
        // The chip set to join, made by the worker and checked byte for byte.
        std::string chipDir = m.strDir + "/chips";
        // The chips carry the source's name, so tarvex-cli, which is given only a folder for the
        // merge, is expected to produce the same path as the other contenders.
        std::string chipBase = chipDir + "/" + name;
        EmptyFolder(chipDir);
        ChildResult cr = RunChild({prog.strWorker, "split", source, chipDir, std::to_string(o.nChipMiB)});
        std::string why;
        // The chip set is the reference for all the merge checks that follow, so it is compared
        // with the source in full while the source still exists. A bad set ends the case and marks
        // the whole run as failed.
        if (!cr.Ok() || !ChipsMatchSource(source, chipBase, nChips, nChipBytes, true, true, why)) {
            h.bFailed = true;
            h.failures.push_back("could not make the chip set to merge: " + why);
            return;
        }
        // Only the chips and one output are needed from here on: keeps a 4 GiB case in RAM twice, not three times.
        RemoveFile(source);
        // The last split run may have left its chips here; they would take up space during the
        // merge runs.
        EmptyFolder(outDir);
        std::string output = outDir + "/" + name;
        auto verify = [&](bool bFull, std::string& w) { return OutputMatchesChips(output, chipBase, nChips, bFull, w); };
        std::vector<std::string> catArgs{"cat"};
        for (unsigned i = 1; i <= nChips; ++i) catArgs.push_back(ChipName(chipBase, i));
        std::vector<Contender> cs{
            {"worker",
             [&] { return Timed({prog.strWorker, "merge", chipBase, std::to_string(nChips), output}); }, verify,
             true},
            {"bare loop", [&] { return Timed({prog.strBare, "merge", chipBase, std::to_string(nChips), output}); },
             verify, true},
            {"coreutils cat",
             [&] {
                 ChildOptions co;
                 // cat writes straight into the output file. Through the pipe, the driver would
                 // have to read and store the whole output, and the time would include that.
                 co.strStdoutFile = output;
                 return Timed(catArgs, co);
             },
             verify, false},
            {"coreutils cat + sync",
             [&] {
                 ChildOptions co;
                 co.strStdoutFile = output;
                 return ThenSync(Timed(catArgs, co), {output, outDir});
             },
             verify, false},
        };
        if (bLarge) cs[1].run = nullptr;
        if (bCli && !bLarge)
            cs.push_back({"tarvex-cli", [&] { return Timed({prog.strCli, "merge", chipBase + ".DQK", "--to", outDir}); },
                          verify, false});
        CopyCase cc{"merge", m, nSize, nChips, {}};
        // Deleting the output is enough between runs: the chips lie in a folder of their own and
        // are reused by every contender.
        cc.series = h.Alternate("merge " + label, m, cs, [&] { RemoveFile(output); }, nRuns, nWarmups);
        cases.push_back(cc);
        RemoveTree(chipDir);
    }
    EmptyFolder(outDir);
    // After a merge the source is already gone; this removal serves the runs that only split.
    RemoveFile(source);
}
// The worker against the ceiling of its own design: the copy times the two programs took.
std::string CeilingTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Chips | Worker copy | Bare loop copy | Worker/bare | Median of paired | "
         "Paired range | CPU time worker/bare |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& c : cases) {
        const Series& w = c.series[0];
        const Series& b = c.series[1];
        // Cases without a bare loop get neither a row nor a target.
        if (!Ran(b)) continue;
        bool bOk = w.Ok() && b.Ok();
        t << "| " << c.strOp << " | " << c.medium.strName << " | " << SizeText(c.nSize) << " | " << c.nChips << " | ";
        if (!bOk) {
            t << (w.Ok() ? "" : "FAILED") << " | " << (b.Ok() ? "" : "FAILED") << " | n/a | n/a | n/a | n/a |\n";
            targets.push_back({c.strOp + " worker vs bare 64 KiB loop, " + c.medium.strName + ", " + SizeText(c.nSize) +
                                   " (≥ 0.97)", "failed", false});
            continue;
        }
        double dW = w.MedianCopy(), dB = b.MedianCopy();
        // Bare time over worker time, so higher is better for the worker: 0.97 s against 1.00 s
        // gives 0.97, which just meets the target.
        double r = dB / dW;
        // Same direction as the ratio of the medians, bare loop over worker. The pairs show how
        // much the result moves from run to run; they do not decide the target.
        std::vector<double> paired = PairedRatios(Copies(b), Copies(w));
        auto range = std::minmax_element(paired.begin(), paired.end());
        // Also bare over worker: a value above 1 means that the worker used less CPU time.
        double rCpu = Median(CpuTimes(b)) / Median(CpuTimes(w));
        t << Fmt("%.3f s", dW) << " (" << Throughput(c.nSize, dW) << " MiB/s) | " << Fmt("%.3f s", dB) << " ("
          << Throughput(c.nSize, dB) << " MiB/s) | " << Ratio(r) << " | " << Ratio(Median(paired)) << " | "
          << Ratio(*range.first) << "–" << Ratio(*range.second) << " | " << Ratio(rCpu) << " |\n";
        targets.push_back({c.strOp + " worker vs bare 64 KiB loop, " + c.medium.strName + ", " + SizeText(c.nSize) +
                               " (≥ 0.97)", Ratio(r), r >= 0.97});
    }
    return t.str();
}

// Every contender as a process: coreutils can be timed no other way. The worker is durable by
// itself; coreutils is shown as it promises (nothing on disk) and with `sync` of its outputs.
std::string CoreutilsTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Worker process | coreutils | coreutils + sync | Worker/coreutils | "
         "Worker/(coreutils + sync) | Paired range | tarvex-cli process | tarvex-cli/(coreutils + sync) |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& c : cases) {
        const Series& w = c.series[0];
        const Series& u = c.series[2];
        const Series& us = c.series[3];
        // The size test must come first, since large cases and builds without tarvex-cli have no
        // entry 4.
        const Series* pCli = c.series.size() > 4 && Ran(c.series[4]) ? &c.series[4] : nullptr;
        auto cell = [&](const Series& s) -> std::string {
            if (!s.Ok()) return "FAILED";
            double d = s.MedianProcess();
            return Fmt("%.3f s", d) + " (" + Throughput(c.nSize, d) + " MiB/s)";
        };
        // How many times faster a is than b: 1 s for a and 2 s for b give 2. The times are swapped
        // in the division for that reason.
        auto ratio = [&](const Series& a, const Series& b) {
            return a.Ok() && b.Ok() ? Ratio(b.MedianProcess() / a.MedianProcess()) : std::string("n/a");
        };
        std::string range = "n/a";
        // Whole process times are paired here, not the copy times that the worker and the bare
        // loop report, because coreutils reports none.
        if (w.Ok() && us.Ok()) {
            std::vector<double> paired = PairedRatios(Processes(us), Processes(w));
            auto mm = std::minmax_element(paired.begin(), paired.end());
            range = Ratio(*mm.first) + "–" + Ratio(*mm.second);
        }
        t << "| " << c.strOp << " | " << c.medium.strName << " | " << SizeText(c.nSize) << " | " << cell(w) << " | "
          << cell(u) << " | " << cell(us) << " | " << ratio(w, u) << " | " << ratio(w, us) << " | " << range << " | "
          << (pCli ? cell(*pCli) : "not run") << " | " << (pCli ? ratio(*pCli, us) : "n/a") << " |\n";
        // Where the kernel shares extents, coreutils split still copies every byte and cat shares them too.
        const double dWant = c.medium.bShares && c.strOp == "split" ? 20.0 : 1.0;
        // A failed series gives NAN, and any comparison with NAN is false, so the target below
        // counts as missed without a separate branch.
        const double r = w.Ok() && us.Ok() ? us.MedianProcess() / w.MedianProcess() : NAN;
        targets.push_back({c.strOp + " worker vs " + us.strName + ", " + c.medium.strName + ", " + SizeText(c.nSize) +
                               " (≥ " + Fmt("%.0f", dWant) + ")",
                           Ratio(r), r >= dWant});
    }
    return t.str();
}

// What a GiB costs the worker and coreutils (with sync) at each size: process time and CPU time
// (user + system) per GiB, and the worker's peak resident set; flat columns mean a cost linear in
// the size.
std::string CostTable(const std::vector<CopyCase>& cases)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Worker s/GiB | Worker CPU s/GiB | Worker peak RSS | coreutils + sync s/GiB | "
         "coreutils + sync CPU s/GiB |\n";
    t << "|---|---|---|---|---|---|---|---|\n";
    // The loops sort the rows by operation and medium, so that the sizes of one medium stand
    // together in the order they were measured. A medium whose name is not in the inner list gets
    // no row.
    for (const std::string op : {"split", "merge"})
        for (const std::string medium : {"tmpfs", "disk", "xfs", "btrfs"})
            for (const auto& c : cases) {
                if (c.strOp != op || c.medium.strName != medium) continue;
                // Scales each time to one GiB: a 512 MiB case gives 0.5, so a run of 1 s is shown
                // as 2.000 s/GiB.
                const double dGiB = double(c.nSize) / GiB;
                auto perGiB = [&](const Series& s, bool bCpu) {
                    if (!s.Ok()) return std::string("n/a");
                    return Fmt("%.3f", (bCpu ? Median(CpuTimes(s)) : s.MedianProcess()) / dGiB);
                };
                const Series& w = c.series[0];
                // Entry 3 is coreutils with sync, the fair partner for a worker that makes its
                // files durable itself.
                const Series& us = c.series[3];
                t << "| " << op << " | " << medium << " | " << SizeText(c.nSize) << " | " << perGiB(w, false) << " | "
                  << perGiB(w, true) << " | " << (w.Ok() ? std::to_string(w.MaxRss()) + " KiB" : "n/a") << " | "
                  << perGiB(us, false) << " | " << perGiB(us, true) << " |\n";
            }
    return t.str();
}

// Shows the largest space figure of the worker, the bare loop and plain coreutils for each case.
// Only media that share extents get a target: elsewhere a copy has to take up its full size, and a
// limit of 1 MiB would mean nothing.
std::string SpaceTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Worker | Bare loop | coreutils |\n|---|---|---|---|---|---|\n";
    auto mib = [](const Series& s) {
        const long long n = s.MaxSpace();
        // kNoSpace marks a missing figure and must be tested before the division, or it would be
        // printed as a size.
        return n == kNoSpace || !s.Ok() ? std::string("n/a") : Fmt("%.2f MiB", double(n) / MiB);
    };
    for (const auto& c : cases) {
        t << "| " << c.strOp << " | " << c.medium.strName << " | " << SizeText(c.nSize) << " | " << mib(c.series[0])
          << " | " << mib(c.series[1]) << " | " << mib(c.series[2]) << " |\n";
        if (!c.medium.bShares) continue;
        const long long n = c.series[0].MaxSpace();
        const std::string what = c.strOp == "split" ? "chip set" : "merged file";
        // A missing figure misses the target instead of passing unnoticed. Exactly 1 MiB still
        // meets it, and the cast keeps the comparison signed like n.
        targets.push_back({"extra space of the worker's " + what + ", " + c.medium.strName + ", " + SizeText(c.nSize) +
                               " (≤ 1 MiB)",
                           n == kNoSpace ? "n/a" : Fmt("%.2f MiB", double(n) / MiB), n != kNoSpace && n <= (long long)MiB});
    }
    return t.str();
}
