/*
 * Reduces the samples of a series to medians, maxima and ratios, and formats such figures for the
 * report. NAN stands for "nothing measured": Median returns it for an empty list, it passes
 * through later arithmetic, and Ratio and Throughput turn it into "n/a".
 */
#include "Statistics.h"

#include "Options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double Median(std::vector<double> v)
{
    // Sorting works on the by-value copy, so the caller's order survives for pairing. {4, 1, 3, 2}
    // gives 2.5.
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Series::MedianCopy() const
{
    return Median(Copies(*this));
}

double Series::MedianProcess() const
{
    std::vector<double> v;
    for (const auto& s : samples) v.push_back(s.dProcess);
    return Median(v);
}

// Samples without the key are left out rather than counted as 0; when none has it the result is
// NAN.
double Series::MedianValue(const std::string& key) const
{
    std::vector<double> v;
    for (const auto& s : samples) {
        auto it = s.values.find(key);
        if (it != s.values.end()) v.push_back(std::atof(it->second.c_str()));
    }
    return Median(v);
}

double Series::MaxValue(const std::string& key) const
{
    double m = NAN;
    for (const auto& s : samples) {
        auto it = s.values.find(key);
        // The first value must replace the NAN outright, because std::max(NAN, x) returns NAN.
        if (it != s.values.end()) m = std::isnan(m) ? std::atof(it->second.c_str()) : std::max(m, std::atof(it->second.c_str()));
    }
    return m;
}

long Series::MaxRss() const
{
    long m = 0;
    for (const auto& s : samples) m = std::max(m, s.nRssKiB);
    return m;
}

long long Series::MaxSpace() const
{
    // kNoSpace is the smallest long long, so any measured figure, even a negative one, replaces
    // it.
    long long m = kNoSpace;
    for (const auto& s : samples) m = std::max(m, s.nSpaceBytes);
    return m;
}

std::vector<double> Copies(const Series& s)
{
    std::vector<double> v;
    for (const auto& x : s.samples) v.push_back(x.dCopy);
    return v;
}

std::vector<double> CpuTimes(const Series& s)
{
    std::vector<double> v;
    for (const auto& x : s.samples) v.push_back(x.dCpu);
    return v;
}

std::vector<double> Processes(const Series& s)
{
    std::vector<double> v;
    for (const auto& x : s.samples) v.push_back(x.dProcess);
    return v;
}

std::vector<double> PairedRatios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> v;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) v.push_back(a[i] / b[i]);
    return v;
}

std::string Throughput(uint64_t nBytes, double seconds)
{
    // Written as a negation so that NAN is caught along with zero and negative times. 512 MiB in
    // 0.25 s gives "2048".
    if (!(seconds > 0)) return "n/a";
    return Fmt("%.0f", double(nBytes) / MiB / seconds);
}

std::string Ratio(double d)
{
    return std::isfinite(d) ? Fmt("%.3f", d) : "n/a";
}

std::string Verdict(bool bPass)
{
    return bPass ? "PASS" : "FAIL";
}
