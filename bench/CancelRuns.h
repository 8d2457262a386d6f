#pragma once
// How long a cancel takes: from the store of TS_CANCEL to the done message, a split on each medium.

#include "Harness.h"

#include <vector>

struct CancelCase {
    bool bRan = false;
    std::string strMedium;
    uint64_t nSize = 0;
    uint64_t nCancelAfter = 0;  // progress messages before the cancel
    Series series;
};

CancelCase RunCancelCase(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize);
std::string CancelTable(const std::vector<CancelCase>& cases, std::vector<Target>& targets);
