#pragma once
// Start-up: the real program on a real (virtual) X server.

#include "Harness.h"

struct StartupResult {
    bool bRan = false;
    std::string strWhy;
    Series warm, cold;
    std::string strTitle;
};

StartupResult RunStartup(Harness& h, const Programs& prog, const Medium& scratch);
std::string StartupTable(const StartupResult& r);
