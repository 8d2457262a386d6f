#pragma once
// The report: the machine, the method, every section's tables, the targets and the hand-written
// notes, as the text of BENCHMARKS.md.

#include "CancelRuns.h"
#include "CopyRuns.h"
#include "Machine.h"
#include "MemoryRuns.h"
#include "Startup.h"
#include "UiLoad.h"

#include <string>
#include <vector>

// What the sections measured, handed to the report.
struct Findings {
    std::string strStarted;     // when the run started
    std::string strLoadBefore;  // the load average then
    double dMinutes = 0;        // how long it took
    std::vector<MachineLine> media;  // the loop-mounted file systems, or why they were not
    std::vector<CopyCase> cases;
    std::vector<CancelCase> cancels;
    std::vector<MemoryRow> memory;
    UiCase ui;
    StartupResult startup;
    std::string strEvidence;
    std::string strIni;  // the table of tarvex_bench_ini
    std::string strDurability;
};

// The date and time now, for the report's first line.
std::string Now();

std::string ComposeReport(const Options& o, const Harness& h, const Programs& prog, const Findings& f);
// Prints the report and writes it to o.strOutput (unless "-"); FALSE when it could not be written.
bool WriteReport(const Options& o, const std::string& strText);
