#pragma once
// What one timed run of a contender left, the measured runs of one contender, and the few
// statistics the report takes of them.

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A space not measured.
constexpr long long kNoSpace = LLONG_MIN;

struct Sample {
    bool bOk = false;
    double dCopy = -1;     // the copy as the program timed it itself (+ the sync on a disk); -1 if not told
    double dProcess = 0;   // fork to wait4 (+ the sync on a disk)
    double dSync = 0;
    double dCpu = 0;       // user + system time of the child
    long nRssKiB = 0;
    long long nSpaceBytes = kNoSpace;  // what the output took of the file system (statvfs)
    std::map<std::string, std::string> values;
};

double Median(std::vector<double> v);

struct Series {
    std::string strName;
    std::vector<Sample> samples;  // measured runs only
    std::string strFailure;       // the first failure, if any

    bool Ok() const { return strFailure.empty() && !samples.empty(); }
    double MedianCopy() const;
    double MedianProcess() const;
    double MedianValue(const std::string& key) const;
    double MaxValue(const std::string& key) const;
    long MaxRss() const;
    // The most space an output took over the runs; kNoSpace when it was not measured.
    long long MaxSpace() const;
};

std::vector<double> Copies(const Series& s);
std::vector<double> CpuTimes(const Series& s);
std::vector<double> Processes(const Series& s);
// a[i] / b[i] for the rounds both have.
std::vector<double> PairedRatios(const std::vector<double>& a, const std::vector<double>& b);

// A target of the report: what, the figure measured, and whether it was met.
struct Target {
    std::string strWhat;
    std::string strFigure;
    bool bPass;
};

// MiB/s of nBytes in the time given, "n/a" when there is no time.
std::string Throughput(uint64_t nBytes, double seconds);
std::string Ratio(double d);
std::string Verdict(bool bPass);
