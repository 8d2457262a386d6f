/*
 * Times how long a split takes to stop after a cancel, and turns the gathered cases into a
 * Markdown table with its targets. RunCancelCase makes a source, has the harness repeat the
 * worker's cancel run and hands back the series. CancelTable later reads the result and cancel_ns
 * values that the worker printed in each sample.
 */
#include "CancelRuns.h"

#include "BenchFiles.h"

#include <algorithm>
#include <cmath>
#include <sstream>

CancelCase RunCancelCase(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize)
{
    CancelCase c;
    c.strMedium = m.strName;
    c.nSize = nSize;
    // Rounds the size up to whole blocks and takes a quarter of them, rounded down: 10 blocks and
    // a part count as 11, so the cancel comes after 2 messages. The floor of 1 covers sources
    // under 4 blocks.
    c.nCancelAfter = std::max<uint64_t>(1, (nSize + BLOCK - 1) / BLOCK / 4);
    const Options& o = h.opt;
    std::string source = m.strDir + "/cancel-" + std::to_string(nSize / MiB) + "M.bin";
    std::string outDir = m.strDir + "/out";
    if (!h.MakeSource(source, nSize)) return c;
    // A quarter into the run: the copy is in full flow, with dirty pages behind it.
    std::vector<Contender> cs{
        {"worker",
         [&] {
             return Timed({prog.strWorker, "cancel", source, outDir, std::to_string(o.nChipMiB),
                           std::to_string(c.nCancelAfter)});
         },
         nullptr, false},
    };
    std::vector<Series> s = h.Alternate("cancel " + SizeText(nSize) + " " + m.strName, m, cs, [&] { EmptyFolder(outDir); });
    c.series = s[0];
    c.bRan = true;
    EmptyFolder(outDir);
    RemoveFile(source);
    return c;
}

std::string CancelTable(const std::vector<CancelCase>& cases, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Medium | Size | Cancel after | Runs cancelled | Cancel to done message (median) | Range |\n";
    t << "|---|---|---|---|---|---|\n";
    for (const CancelCase& c : cases) {
        std::vector<double> v;
        size_t nFinished = 0;
        for (const auto& smp : c.series.samples) {
            auto it = smp.values.find("result");
            // A result of 1 marks a run that was really cancelled; it must come with cancel_ns,
            // because at() throws on a missing key. 25000000 ns become 25.0 ms.
            if (it != smp.values.end() && it->second == "1") v.push_back(std::atof(smp.values.at("cancel_ns").c_str()) / 1e6);
            else ++nFinished;
        }
        t << "| " << c.strMedium << " | " << SizeText(c.nSize) << " | " << c.nCancelAfter << " progress messages | ";
        // The check for an empty v also protects the median and the two iterators below, which
        // need at least one value.
        if (!c.series.Ok() || v.empty()) {
            t << "0 of " << c.series.samples.size() << " | "
              << (c.series.Ok() && nFinished ? "every run had finished before its cancel" : "the runs failed")
              << " | n/a |\n";
            // A run that ends before the cancel can be stored has nothing to wait for.
            if (!c.series.Ok())
                targets.push_back({"cancel to done message, split on " + c.strMedium + " (≤ 100 ms)", "failed", false});
            continue;
        }
        auto mm = std::minmax_element(v.begin(), v.end());
        t << v.size() << " of " << c.series.samples.size() << " | " << Fmt("%.1f ms", Median(v)) << " | "
          << Fmt("%.1f", *mm.first) << "–" << Fmt("%.1f ms", *mm.second) << " |\n";
        // The slowest run decides, not the median: one cancel of 101 ms misses the target.
        targets.push_back({"cancel to done message, split on " + c.strMedium + ", largest of the runs (≤ 100 ms)",
                           Fmt("%.1f ms", *mm.second), *mm.second <= 100});
    }
    return t.str();
}
