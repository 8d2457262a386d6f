#pragma once
// What a run of tarvex_bench measures and where: the command-line options and their defaults.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

constexpr uint64_t MiB = 1024ull * 1024;
constexpr uint64_t GiB = 1024 * MiB;
constexpr uint64_t BLOCK = 65536;
constexpr uint64_t LARGE_SIZE = GiB;

struct Options {
    int nRuns = 7;
    int nWarmups = 1;
    std::vector<uint64_t> sizes{256 * MiB, 1 * GiB, 8 * GiB};
    // On tmpfs a case holds its source and its output in memory, which the machine shares.
    std::vector<uint64_t> tmpfsSizes{256 * MiB, 1 * GiB, 4 * GiB};
    std::vector<uint64_t> memorySizes{256 * MiB, 4 * GiB};
    std::vector<uint64_t> sharingSizes{1 * GiB, 8 * GiB};  // split and merge sizes on XFS and btrfs
    // Sizes above LARGE_SIZE run fewer rounds, no warm-up, and only the worker and coreutils.
    int nLargeRuns = 3;
    uint64_t nCancelSize = 1 * GiB;
    uint64_t nUiSize = 1 * GiB;
    unsigned nChipMiB = 100;
    int nStartupRuns = 10;
    std::string strTmpfsRoot = "/dev/shm";
    std::string strDiskRoot;  // default: the build folder
    std::string strOutput;    // default: BENCHMARKS.md in the source tree; "-" writes none
    std::set<std::string> only;
    bool bDropCaches = true;
    bool bSmoke = false;
    bool bEvidence = true;
    bool bTmpfs = true;
    bool bDisk = true;
    bool bXfs = true;
    bool bBtrfs = true;
    std::vector<int> cpus;  // where the timed children run; empty: chosen at the start
    bool bPin = true;
    std::vector<std::string> command;  // the command line, for the report
};

// Reads the command line into o, with the smoke run's and the build folder's defaults applied.
// Returns -1 to go on, otherwise the exit status to end with (after --help or a bad argument).
int ParseOptions(int argc, char** argv, const std::string& strBuildDir, Options& o);

// Whether the section of that name is to run (--only).
bool Wanted(const Options& o, const std::string& strSection);

// Text helpers shared by the sections.
std::string SizeText(uint64_t n);
std::string Fmt(const char* pszFormat, double d);
std::string Dirname(const std::string& path);
// The folder of the running program.
std::string SelfDir();
