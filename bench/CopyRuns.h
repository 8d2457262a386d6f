#pragma once
// Split and merge: the worker, the bare 64 KiB loop and coreutils on one medium, and their tables.

#include "Harness.h"

#include <vector>

struct CopyCase {
    std::string strOp;  // "split" or "merge"
    Medium medium;
    uint64_t nSize;
    unsigned nChips;
    std::vector<Series> series;  // worker, bare loop, coreutils, coreutils + sync, tarvex-cli when built
};

// The split of one source on one medium by the three contenders, then (if wanted) the merge of
// the chips back. Leaves nothing behind but the source.
void RunCopyCases(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize, bool bSplit, bool bMerge,
                  std::vector<CopyCase>& cases);

// The worker against the ceiling of its own design: the copy times the two programs took.
std::string CeilingTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets);
// Every contender as a process, coreutils as it is and with sync of its outputs.
std::string CoreutilsTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets);
// Process and CPU time per GiB and the worker's peak memory, by size.
std::string CostTable(const std::vector<CopyCase>& cases);
// The space each contender's output took of its file system, the largest over the runs.
std::string SpaceTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets);
