#pragma once
// Peak memory of the worker runs at two sizes: flat in the file size.

#include "CopyRuns.h"

struct MemoryRow {
    uint64_t nSize;
    long nSplitRss = 0, nMergeRss = 0;          // worker, KiB, largest over the runs
    long nBareSplitRss = 0, nToolSplitRss = 0;  // the others, for scale
    long nBareMergeRss = 0, nToolMergeRss = 0;
    bool bOk = false;
};


// Peak RSS of the worker runs of a size on tmpfs; taken from the split and merge cases when they
// ran that size, else measured here (worker only).
MemoryRow MeasureMemory(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize,
                        const std::vector<CopyCase>& cases);

std::string MemoryTable(const std::vector<MemoryRow>& rows, std::vector<Target>& targets);
