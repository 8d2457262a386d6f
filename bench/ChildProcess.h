#pragma once
// Runs one program as a child process and reports what the driver measures of it: the wall time
// from fork to the return of wait4, the peak resident set from wait4's rusage, and the key=value
// lines that the program printed.

#include <map>
#include <string>
#include <vector>

struct ChildResult {
    bool bStarted = false;
    int nExitCode = -1;      // -1 when the child did not exit normally
    double dWallSeconds = 0;
    double dUserSeconds = 0;
    double dSystemSeconds = 0;
    long nMaxRssKiB = 0;     // ru_maxrss of the child
    std::string strOutput;   // its standard output (empty when it went to a file)
    std::map<std::string, std::string> values;  // key=value lines of strOutput

    bool Ok() const { return bStarted && nExitCode == 0; }
    // A value as a number; fallback when it is missing.
    double Number(const std::string& key, double fallback = -1) const;
};

struct ChildOptions {
    std::string strStdoutFile;               // when set, standard output goes to this file (truncated)
    std::vector<std::string> environment;    // NAME=VALUE added to the child's environment
    bool bQuietStderr = false;               // standard error to /dev/null
    std::vector<int> cpus;                   // when not empty, the child runs on these CPUs only
};

// The CPU set for the children of a run: the nCount least busy CPUs over a short sample (CPU 0,
// which takes most interrupts, only when there is no other). Empty when it cannot be told.
std::vector<int> QuietestCpus(int nCount);

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The whole command line, quoted where needed, for reports.
std::string CommandLine(const std::vector<std::string>& argv);
