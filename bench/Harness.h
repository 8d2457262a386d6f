#pragma once
// Running contenders as timed child processes, in turns, on a medium put into a known state
// before each run.

#include "ChildProcess.h"
#include "Options.h"
#include "Statistics.h"

#include <functional>
#include <string>
#include <vector>

// The CPU set of the timed children, fixed for the whole run.
extern std::vector<int> g_cpus;

// A timed run: on the run's CPU set.
ChildResult Timed(const std::vector<std::string>& argv, ChildOptions co = {});

struct Medium {
    std::string strName;  // "tmpfs", "disk", "xfs" or "btrfs"
    std::string strDir;   // this run's data folder on it
    bool bDisk;           // backed by the disk: synced and evicted around every run
    bool bShares = false; // a copy in the kernel shares extents instead of copying
};

struct Contender {
    std::string strName;
    std::function<ChildResult()> run;  // empty: not run in this case (its series stays empty)
    // Checks the files the run left; bFull compares every byte, otherwise sizes only.
    std::function<bool(bool bFull, std::string& strWhy)> verify;
    bool bTimesItself = false;  // prints copy_ns
};

// The programs of the harness, beside tarvex_bench.
struct Programs {
    std::string strWorker, strBare, strDialog, strStartup, strApp, strCli, strIni;
};

unsigned ChipsFor(uint64_t nSize, uint64_t nChipBytes);

struct Harness {
    Options opt;
    bool bCanDrop = false;
    bool bFailed = false;
    std::vector<std::string> failures;

    double dMostResident = 0;  // the largest fraction of data pages left in the cache by Settle

    // Puts the medium into a known state before a timed run: written back and, on a disk, with the
    // data files' pages out of the page cache, so that every read comes from the device. Only the
    // data go: a global drop would also throw out the programs and their libraries, and each run
    // would then page its code in from the disk, which no user's copy does.
    void Settle(const Medium& m);

    // Makes the source file of a run; a failure is recorded, so the caller only leaves the run out.
    bool MakeSource(const std::string& strPath, uint64_t nBytes);

    // Runs every contender nWarmups + nRuns times (the options' unless given), in turn (A B C A B C
    // ...); prepare() empties the outputs before each run. Returns one series per contender with the
    // measured runs.
    std::vector<Series> Alternate(const std::string& strLabel, const Medium& m, std::vector<Contender>& contenders,
                                  const std::function<void()>& prepare, int nRuns = -1, int nWarmups = -1);
};
