#pragma once
// The user interface under load: the whole dialog against the worker alone.

#include "Harness.h"

#include <vector>

struct UiCase {
    bool bRan = false;
    uint64_t nSize = 0;
    unsigned nChips = 0;
    std::vector<Series> series;  // worker, dialog
};


UiCase RunUiCase(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize);
std::string UiTable(const UiCase& u, std::vector<Target>& targets);
