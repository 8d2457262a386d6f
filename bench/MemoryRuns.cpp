/*
 * Supplies the peak-memory figures, one MemoryRow per size, and renders them as a table.
 * MeasureMemory prefers the split and merge cases already run off the disk at that size and starts
 * new runs only when one is absent or its worker failed. MemoryTable then turns the first and last
 * rows into two targets on growth.
 */
#include "MemoryRuns.h"

#include <algorithm>
#include <sstream>

MemoryRow MeasureMemory(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize,
                        const std::vector<CopyCase>& cases)
{
    MemoryRow row{nSize};
    const CopyCase* pSplit = nullptr;
    const CopyCase* pMerge = nullptr;
    for (const auto& c : cases) {
        // The pointers set below point into cases, which must not change while they are in use.
        // Should several cases match, the last one counts.
        if (c.medium.bDisk || c.nSize != nSize) continue;
        (c.strOp == "split" ? pSplit : pMerge) = &c;
    }
    // In each case series 0 is the worker, 1 the bare loop and 2 coreutils.
    if (pSplit && pMerge && pSplit->series[0].Ok() && pMerge->series[0].Ok()) {
        row.nSplitRss = pSplit->series[0].MaxRss();
        row.nMergeRss = pMerge->series[0].MaxRss();
        row.nBareSplitRss = pSplit->series[1].MaxRss();
        row.nToolSplitRss = pSplit->series[2].MaxRss();
        row.nBareMergeRss = pMerge->series[1].MaxRss();
        row.nToolMergeRss = pMerge->series[2].MaxRss();
        row.bOk = true;
        return row;
    }
    std::vector<CopyCase> mine;
    // A copy of the harness carries the shortened settings, so the caller's own options stay as
    // they were.
    Harness sub = h;
    sub.opt.nWarmups = 0;
    // Between one and three runs: 7 asked for gives 3, and 2 stays 2.
    sub.opt.nRuns = std::max(1, std::min(3, h.opt.nRuns));
    RunCopyCases(sub, prog, m, nSize, true, true, mine);
    h.bFailed |= sub.bFailed;
    // The copy began with the caller's failures, so assigning its list back keeps the old entries
    // and adds the new ones.
    h.failures = sub.failures;
    for (const auto& c : mine) {
        // Leaves bOk false, which keeps the row out of the targets even if some figures are
        // already filled in.
        if (!c.series[0].Ok()) return row;
        if (c.strOp == "split") {
            row.nSplitRss = c.series[0].MaxRss();
            row.nBareSplitRss = c.series[1].MaxRss();
            row.nToolSplitRss = c.series[2].MaxRss();
        } else {
            row.nMergeRss = c.series[0].MaxRss();
            row.nBareMergeRss = c.series[1].MaxRss();
            row.nToolMergeRss = c.series[2].MaxRss();
        }
    }
    // Both operations must have given a figure; a missing split or merge leaves its field at 0.
    row.bOk = row.nSplitRss > 0 && row.nMergeRss > 0;
    return row;
}

std::string MemoryTable(const std::vector<MemoryRow>& rows, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Size | Worker split | Worker merge | Bare split | Bare merge | coreutils split | coreutils cat |\n";
    t << "|---|---|---|---|---|---|---|\n";
    for (const auto& r : rows) {
        // Zero means not measured and is shown as n/a.
        auto kib = [](long n) { return n > 0 ? std::to_string(n) + " KiB" : std::string("n/a"); };
        t << "| " << SizeText(r.nSize) << " | " << kib(r.nSplitRss) << " | " << kib(r.nMergeRss) << " | "
          << kib(r.nBareSplitRss) << " | " << kib(r.nBareMergeRss) << " | " << kib(r.nToolSplitRss) << " | "
          << kib(r.nToolMergeRss) << " |\n";
    }
    // Only the two ends are compared, so rows should run from the smallest size to the largest.
    if (rows.size() >= 2 && rows.front().bOk && rows.back().bOk) {
        // 9000 KiB at the small size and 9400 KiB at the large one is a growth of 400 KiB and
        // passes. A smaller figure at the large size is negative and passes too.
        long dSplit = rows.back().nSplitRss - rows.front().nSplitRss;
        long dMerge = rows.back().nMergeRss - rows.front().nMergeRss;
        std::string span = SizeText(rows.front().nSize) + " → " + SizeText(rows.back().nSize);
        targets.push_back({"worker split peak RSS independent of the file size, " + span + " (growth ≤ 1024 KiB)",
                           std::to_string(dSplit) + " KiB", dSplit <= 1024});
        targets.push_back({"worker merge peak RSS independent of the file size, " + span + " (growth ≤ 1024 KiB)",
                           std::to_string(dMerge) + " KiB", dMerge <= 1024});
    }
    return t.str();
}

