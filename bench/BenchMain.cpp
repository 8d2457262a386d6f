// tarvex_bench: every benchmark of Tarvex in one run. Prints the tables and writes them, with the
// machine and the command, to BENCHMARKS.md. Benchmarks are not tests: no figure fails anything;
// the exit status is non-zero only when a contender failed or produced wrong files.
//
// Run it with `scripts/dev.sh bench` or directly; `tarvex_bench --help` lists the options.

#include "BenchFiles.h"
#include "ChildProcess.h"
#include "Machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TARVEX_SOURCE_DIR
#define TARVEX_SOURCE_DIR "."
#endif

namespace {

constexpr uint64_t MiB = 1024ull * 1024;
constexpr uint64_t GiB = 1024 * MiB;
constexpr uint64_t BLOCK = 65536;

// ---------------------------------------------------------------------------------------------
// Options

struct Options {
    int nRuns = 7;
    int nWarmups = 1;
    std::vector<uint64_t> sizes{1 * GiB, 4 * GiB};
    std::vector<uint64_t> memorySizes{256 * MiB, 4 * GiB};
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
    std::vector<int> cpus;  // where the timed children run; empty: chosen at the start
    bool bPin = true;
};

// The CPU set of the timed children, fixed for the whole run.
std::vector<int> g_cpus;

const char* const kSections[] = {"split", "merge", "memory", "ui", "startup", "evidence"};

void Usage(FILE* f)
{
    std::fprintf(f,
                 "usage: tarvex_bench [options]\n"
                 "  --runs N            measured runs per contender, after the warm-up (default 7)\n"
                 "  --warmups N         warm-up runs per contender, not counted (default 1)\n"
                 "  --sizes LIST        split and merge source sizes, e.g. 1G,4G (default)\n"
                 "  --memory-sizes LIST sizes for the peak-memory check (default 256M,4G)\n"
                 "  --ui-size SIZE      source size of the dialog run (default 1G)\n"
                 "  --chip-mib N        chip size in MiB (default 100)\n"
                 "  --startup-runs N    launches of the program for the start-up figures (default 10)\n"
                 "  --tmpfs DIR         folder on a tmpfs (default /dev/shm)\n"
                 "  --disk DIR          folder on the working disk (default: the build folder)\n"
                 "  --output FILE       where the report goes (default BENCHMARKS.md in the source tree;\n"
                 "                      - for none)\n"
                 "  --only LIST         some of: split,merge,memory,ui,startup,evidence\n"
                 "  --media LIST        where split and merge run: tmpfs,disk (default both)\n"
                 "  --cpus LIST         run the timed programs on these CPUs only (default: the two least\n"
                 "                      busy at the start); --cpus none leaves them unpinned\n"
                 "  --no-drop-caches    do not evict the data from the page cache between disk runs, and\n"
                 "                      make no cold start-up runs\n"
                 "  --smoke             a few MiB, one run, no warm-up, no cache drops: checks that the\n"
                 "                      harness works (the report goes to the build folder)\n");
}

bool ParseSize(const std::string& s, uint64_t& n)
{
    char* pEnd = nullptr;
    double d = std::strtod(s.c_str(), &pEnd);
    if (pEnd == s.c_str() || d <= 0) return false;
    std::string unit(pEnd);
    uint64_t f = 1;
    if (unit == "K" || unit == "k") f = 1024;
    else if (unit == "M" || unit == "m") f = MiB;
    else if (unit == "G" || unit == "g") f = GiB;
    else if (!unit.empty()) return false;
    n = uint64_t(d * double(f));
    return true;
}

bool ParseSizes(const std::string& s, std::vector<uint64_t>& out)
{
    out.clear();
    std::istringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        uint64_t n;
        if (!ParseSize(item, n)) return false;
        out.push_back(n);
    }
    return !out.empty();
}

std::string SizeText(uint64_t n)
{
    char sz[32];
    if (n % GiB == 0) std::snprintf(sz, sizeof sz, "%llu GiB", (unsigned long long)(n / GiB));
    else if (n % MiB == 0) std::snprintf(sz, sizeof sz, "%llu MiB", (unsigned long long)(n / MiB));
    else std::snprintf(sz, sizeof sz, "%llu bytes", (unsigned long long)n);
    return sz;
}

std::string Fmt(const char* pszFormat, double d)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, d);
    return sz;
}

std::string Dirname(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string SelfDir()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return Dirname(buf);
}

// ---------------------------------------------------------------------------------------------
// Samples and statistics

struct Sample {
    bool bOk = false;
    double dCopy = -1;     // the copy as the program timed it itself (+ the sync on a disk); -1 if not told
    double dProcess = 0;   // fork to wait4 (+ the sync on a disk)
    double dSync = 0;
    double dCpu = 0;       // user + system time of the child
    long nRssKiB = 0;
    std::map<std::string, std::string> values;
};

double Median(std::vector<double> v)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
    std::string strName;
    std::vector<Sample> samples;  // measured runs only
    std::string strFailure;       // the first failure, if any

    bool Ok() const { return strFailure.empty() && !samples.empty(); }
    double MedianCopy() const
    {
        std::vector<double> v;
        for (const auto& s : samples) v.push_back(s.dCopy);
        return Median(v);
    }
    double MedianProcess() const
    {
        std::vector<double> v;
        for (const auto& s : samples) v.push_back(s.dProcess);
        return Median(v);
    }
    double MedianValue(const std::string& key) const
    {
        std::vector<double> v;
        for (const auto& s : samples) {
            auto it = s.values.find(key);
            if (it != s.values.end()) v.push_back(std::atof(it->second.c_str()));
        }
        return Median(v);
    }
    double MaxValue(const std::string& key) const
    {
        double m = NAN;
        for (const auto& s : samples) {
            auto it = s.values.find(key);
            if (it != s.values.end()) m = std::isnan(m) ? std::atof(it->second.c_str()) : std::max(m, std::atof(it->second.c_str()));
        }
        return m;
    }
    long MaxRss() const
    {
        long m = 0;
        for (const auto& s : samples) m = std::max(m, s.nRssKiB);
        return m;
    }
};

// A timed run: on the run's CPU set.
ChildResult Timed(const std::vector<std::string>& argv, ChildOptions co = {})
{
    co.cpus = g_cpus;
    return RunChild(argv, co);
}

// ---------------------------------------------------------------------------------------------
// Running contenders alternately

struct Medium {
    std::string strName;  // "tmpfs" or "disk"
    std::string strDir;   // this run's data folder on it
    bool bDisk;
};

struct Contender {
    std::string strName;
    std::function<ChildResult()> run;
    // Checks the files the run left; bFull compares every byte, otherwise sizes only.
    std::function<bool(bool bFull, std::string& strWhy)> verify;
    bool bTimesItself = false;  // prints copy_ns
};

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
    void Settle(const Medium& m)
    {
        if (!m.bDisk) return;
        SyncFileSystem(m.strDir);
        if (opt.bDropCaches) dMostResident = std::max(dMostResident, EvictFromCache(m.strDir));
    }

    // Runs every contender nWarmups + nRuns times, in turn (A B C A B C ...); prepare() empties the
    // outputs before each run. Returns one series per contender with the measured runs.
    std::vector<Series> Alternate(const std::string& strLabel, const Medium& m, std::vector<Contender>& contenders,
                                  const std::function<void()>& prepare)
    {
        std::vector<Series> series(contenders.size());
        for (size_t c = 0; c < contenders.size(); ++c) series[c].strName = contenders[c].strName;
        int nRounds = opt.nWarmups + opt.nRuns;
        for (int r = 0; r < nRounds; ++r) {
            bool bWarm = r < opt.nWarmups;
            for (size_t c = 0; c < contenders.size(); ++c) {
                Series& s = series[c];
                if (!s.strFailure.empty()) continue;
                prepare();
                Settle(m);
                ChildResult cr = contenders[c].run();
                Sample smp;
                smp.dSync = m.bDisk ? SyncFileSystem(m.strDir) : 0;
                smp.dProcess = cr.dWallSeconds + smp.dSync;
                smp.nRssKiB = cr.nMaxRssKiB;
                smp.dCpu = cr.dUserSeconds + cr.dSystemSeconds;
                smp.values = cr.values;
                double ns = cr.Number("copy_ns");
                if (contenders[c].bTimesItself && ns >= 0) smp.dCopy = ns / 1e9 + smp.dSync;
                std::string why;
                if (!cr.Ok()) {
                    why = "exit status " + std::to_string(cr.nExitCode) + " " + cr.strOutput;
                } else if (contenders[c].verify && !contenders[c].verify(r == 0, why)) {
                } else {
                    smp.bOk = true;
                }
                std::fprintf(stderr, "  %-40s %s %d/%d %-16s %8.3f s%s\n", strLabel.c_str(),
                             bWarm ? "warm-up" : "run    ", bWarm ? r + 1 : r - opt.nWarmups + 1,
                             bWarm ? opt.nWarmups : opt.nRuns, s.strName.c_str(),
                             smp.dCopy >= 0 ? smp.dCopy : smp.dProcess, smp.bOk ? "" : "  FAILED");
                if (!smp.bOk) {
                    s.strFailure = why.empty() ? "failed" : why;
                    failures.push_back(strLabel + ", " + s.strName + ": " + s.strFailure);
                    bFailed = true;
                    continue;
                }
                if (!bWarm) s.samples.push_back(smp);
            }
        }
        return series;
    }
};

// ---------------------------------------------------------------------------------------------
// Split and merge

struct CopyCase {
    std::string strOp;  // "split" or "merge"
    Medium medium;
    uint64_t nSize;
    unsigned nChips;
    std::vector<Series> series;  // worker, bare loop, coreutils
};

unsigned ChipsFor(uint64_t nSize, uint64_t nChipBytes)
{
    return unsigned((nSize + nChipBytes - 1) / nChipBytes);
}

struct Programs {
    std::string strWorker, strBare, strDialog, strStartup, strApp;
};

// The split of one source on one medium by the three contenders, then (if wanted) the merge of
// the chips back. Leaves nothing behind but the source.
void RunCopyCases(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize, bool bSplit, bool bMerge,
                  std::vector<CopyCase>& cases)
{
    const Options& o = h.opt;
    uint64_t nChipBytes = uint64_t(o.nChipMiB) * MiB;
    unsigned nChips = ChipsFor(nSize, nChipBytes);
    std::string name = "source-" + std::to_string(nSize / MiB) + "M.bin";
    std::string source = m.strDir + "/" + name;
    std::string outDir = m.strDir + "/out";
    std::string base = outDir + "/" + name;
    std::string label = SizeText(nSize) + " " + m.strName;

    std::fprintf(stderr, "making %s source of %s\n", m.strName.c_str(), SizeText(nSize).c_str());
    if (!MakeSourceFile(source, nSize)) {
        h.bFailed = true;
        h.failures.push_back("could not make " + source);
        return;
    }
    if (bSplit) {
        auto verify = [&](bool bHeader) {
            return [&, bHeader](bool bFull, std::string& why) {
                return ChipsMatchSource(source, base, nChips, nChipBytes, bHeader, bFull, why);
            };
        };
        std::vector<Contender> cs{
            {"worker", [&] { return Timed({prog.strWorker, "split", source, outDir, std::to_string(o.nChipMiB)}); },
             verify(true), true},
            {"bare loop",
             [&] {
                 return Timed({prog.strBare, "split", source, base, std::to_string(nChips),
                                  std::to_string(nChipBytes / BLOCK)});
             },
             verify(true), true},
            {"coreutils split",
             [&] {
                 return Timed({"split", "-b", std::to_string(o.nChipMiB) + "M", "--numeric-suffixes=1", "-a", "2",
                                  source, base + ".D"});
             },
             verify(false), false},
        };
        CopyCase cc{"split", m, nSize, nChips, {}};
        cc.series = h.Alternate("split " + label, m, cs, [&] { EmptyFolder(outDir); });
        cases.push_back(cc);
    }
    if (bMerge) {
        // The chip set to join, made by the worker and checked byte for byte.
        std::string chipDir = m.strDir + "/chips";
        std::string chipBase = chipDir + "/" + name;
        EmptyFolder(chipDir);
        ChildResult cr = RunChild({prog.strWorker, "split", source, chipDir, std::to_string(o.nChipMiB)});
        std::string why;
        if (!cr.Ok() || !ChipsMatchSource(source, chipBase, nChips, nChipBytes, true, true, why)) {
            h.bFailed = true;
            h.failures.push_back("could not make the chip set to merge: " + why);
            return;
        }
        // Only the chips and one output are needed from here on: keeps a 4 GiB case in RAM twice, not three times.
        RemoveFile(source);
        EmptyFolder(outDir);
        std::string output = outDir + "/" + name;
        auto verify = [&](bool bFull, std::string& w) { return OutputMatchesChips(output, chipBase, nChips, bFull, w); };
        std::vector<std::string> catArgs{"cat"};
        for (unsigned i = 1; i <= nChips; ++i) catArgs.push_back(ChipName(chipBase, i));
        std::vector<Contender> cs{
            {"worker",
             [&] { return Timed({prog.strWorker, "merge", chipBase, std::to_string(nChips), output}); }, verify,
             true},
            {"bare loop", [&] { return Timed({prog.strBare, "merge", chipBase, std::to_string(nChips), output}); },
             verify, true},
            {"coreutils cat",
             [&] {
                 ChildOptions co;
                 co.strStdoutFile = output;
                 return Timed(catArgs, co);
             },
             verify, false},
        };
        CopyCase cc{"merge", m, nSize, nChips, {}};
        cc.series = h.Alternate("merge " + label, m, cs, [&] { RemoveFile(output); });
        cases.push_back(cc);
        RemoveTree(chipDir);
    }
    EmptyFolder(outDir);
    RemoveFile(source);
}

std::string Throughput(uint64_t nBytes, double seconds)
{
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

struct Target {
    std::string strWhat;
    std::string strFigure;
    bool bPass;
};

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

std::vector<double> PairedRatios(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> v;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) v.push_back(a[i] / b[i]);
    return v;
}

// The worker against the ceiling of its own design: the copy times the two programs took.
std::string CeilingTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Chips | Worker copy | Bare loop copy | Worker/bare | Median of paired | "
         "Paired range | CPU time worker/bare |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& c : cases) {
        const Series& w = c.series[0];
        const Series& b = c.series[1];
        bool bOk = w.Ok() && b.Ok();
        t << "| " << c.strOp << " | " << c.medium.strName << " | " << SizeText(c.nSize) << " | " << c.nChips << " | ";
        if (!bOk) {
            t << (w.Ok() ? "" : "FAILED") << " | " << (b.Ok() ? "" : "FAILED") << " | n/a | n/a | n/a | n/a |\n";
            targets.push_back({c.strOp + " worker vs bare 64 KiB loop, " + c.medium.strName + ", " + SizeText(c.nSize) +
                                   " (≥ 0.97)", "failed", false});
            continue;
        }
        double dW = w.MedianCopy(), dB = b.MedianCopy();
        double r = dB / dW;
        std::vector<double> paired = PairedRatios(Copies(b), Copies(w));
        auto range = std::minmax_element(paired.begin(), paired.end());
        double rCpu = Median(CpuTimes(b)) / Median(CpuTimes(w));
        t << Fmt("%.3f s", dW) << " (" << Throughput(c.nSize, dW) << " MiB/s) | " << Fmt("%.3f s", dB) << " ("
          << Throughput(c.nSize, dB) << " MiB/s) | " << Ratio(r) << " | " << Ratio(Median(paired)) << " | "
          << Ratio(*range.first) << "–" << Ratio(*range.second) << " | " << Ratio(rCpu) << " |\n";
        targets.push_back({c.strOp + " worker vs bare 64 KiB loop, " + c.medium.strName + ", " + SizeText(c.nSize) +
                               " (≥ 0.97)", Ratio(r), r >= 0.97});
    }
    return t.str();
}

// All three as processes: coreutils can be timed no other way.
std::string CoreutilsTable(const std::vector<CopyCase>& cases)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Worker process | Bare loop process | coreutils process | Worker/coreutils | "
         "Bare/coreutils |\n";
    t << "|---|---|---|---|---|---|---|---|\n";
    for (const auto& c : cases) {
        const Series& w = c.series[0];
        const Series& b = c.series[1];
        const Series& u = c.series[2];
        auto cell = [&](const Series& s) -> std::string {
            if (!s.Ok()) return "FAILED";
            double d = s.MedianProcess();
            return Fmt("%.3f s", d) + " (" + Throughput(c.nSize, d) + " MiB/s)";
        };
        auto ratio = [&](const Series& a) {
            return a.Ok() && u.Ok() ? Ratio(u.MedianProcess() / a.MedianProcess()) : std::string("n/a");
        };
        t << "| " << c.strOp << " (" << u.strName << ") | " << c.medium.strName << " | " << SizeText(c.nSize) << " | "
          << cell(w) << " | " << cell(b) << " | " << cell(u) << " | " << ratio(w) << " | " << ratio(b) << " |\n";
    }
    return t.str();
}

// ---------------------------------------------------------------------------------------------
// Peak memory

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
                        const std::vector<CopyCase>& cases)
{
    MemoryRow row{nSize};
    const CopyCase* pSplit = nullptr;
    const CopyCase* pMerge = nullptr;
    for (const auto& c : cases) {
        if (c.medium.bDisk || c.nSize != nSize) continue;
        (c.strOp == "split" ? pSplit : pMerge) = &c;
    }
    if (pSplit && pMerge && pSplit->series[0].Ok() && pMerge->series[0].Ok()) {
        row.nSplitRss = pSplit->series[0].MaxRss();
        row.nMergeRss = pMerge->series[0].MaxRss();
        row.nBareSplitRss = pSplit->series[1].MaxRss();
        row.nToolSplitRss = pSplit->series[2].MaxRss();
        row.nBareMergeRss = pMerge->series[1].MaxRss();
        row.nToolMergeRss = pMerge->series[2].MaxRss();
        row.bOk = true;
        return row;
    }
    std::vector<CopyCase> mine;
    Harness sub = h;
    sub.opt.nWarmups = 0;
    sub.opt.nRuns = std::max(1, std::min(3, h.opt.nRuns));
    RunCopyCases(sub, prog, m, nSize, true, true, mine);
    h.bFailed |= sub.bFailed;
    h.failures = sub.failures;
    for (const auto& c : mine) {
        if (!c.series[0].Ok()) return row;
        if (c.strOp == "split") {
            row.nSplitRss = c.series[0].MaxRss();
            row.nBareSplitRss = c.series[1].MaxRss();
            row.nToolSplitRss = c.series[2].MaxRss();
        } else {
            row.nMergeRss = c.series[0].MaxRss();
            row.nBareMergeRss = c.series[1].MaxRss();
            row.nToolMergeRss = c.series[2].MaxRss();
        }
    }
    row.bOk = row.nSplitRss > 0 && row.nMergeRss > 0;
    return row;
}

std::string MemoryTable(const std::vector<MemoryRow>& rows, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Size | Worker split | Worker merge | Bare split | Bare merge | coreutils split | coreutils cat |\n";
    t << "|---|---|---|---|---|---|---|\n";
    for (const auto& r : rows) {
        auto kib = [](long n) { return n > 0 ? std::to_string(n) + " KiB" : std::string("n/a"); };
        t << "| " << SizeText(r.nSize) << " | " << kib(r.nSplitRss) << " | " << kib(r.nMergeRss) << " | "
          << kib(r.nBareSplitRss) << " | " << kib(r.nBareMergeRss) << " | " << kib(r.nToolSplitRss) << " | "
          << kib(r.nToolMergeRss) << " |\n";
    }
    if (rows.size() >= 2 && rows.front().bOk && rows.back().bOk) {
        long dSplit = rows.back().nSplitRss - rows.front().nSplitRss;
        long dMerge = rows.back().nMergeRss - rows.front().nMergeRss;
        std::string span = SizeText(rows.front().nSize) + " → " + SizeText(rows.back().nSize);
        targets.push_back({"worker split peak RSS independent of the file size, " + span + " (growth ≤ 1024 KiB)",
                           std::to_string(dSplit) + " KiB", dSplit <= 1024});
        targets.push_back({"worker merge peak RSS independent of the file size, " + span + " (growth ≤ 1024 KiB)",
                           std::to_string(dMerge) + " KiB", dMerge <= 1024});
    }
    return t.str();
}

// ---------------------------------------------------------------------------------------------
// The user interface under load: the whole dialog against the worker alone

struct UiCase {
    bool bRan = false;
    uint64_t nSize = 0;
    unsigned nChips = 0;
    std::vector<Series> series;  // worker, dialog
};

UiCase RunUiCase(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize)
{
    UiCase u;
    u.nSize = nSize;
    if (::access(prog.strDialog.c_str(), X_OK) != 0) return u;
    const Options& o = h.opt;
    uint64_t nChipBytes = uint64_t(o.nChipMiB) * MiB;
    u.nChips = ChipsFor(nSize, nChipBytes);
    std::string name = "dialog-" + std::to_string(nSize / MiB) + "M.bin";
    std::string source = m.strDir + "/" + name;
    std::string outDir = m.strDir + "/out";
    std::string base = outDir + "/" + name;
    if (!MakeSourceFile(source, nSize)) {
        h.bFailed = true;
        h.failures.push_back("could not make " + source);
        return u;
    }
    auto verify = [&](bool bFull, std::string& why) {
        return ChipsMatchSource(source, base, u.nChips, nChipBytes, true, bFull, why);
    };
    ChildOptions quiet;
    quiet.bQuietStderr = true;  // Qt's notes about the offscreen platform
    quiet.environment = {"QT_QPA_PLATFORM=offscreen"};
    std::vector<Contender> cs{
        {"worker", [&] { return Timed({prog.strWorker, "split", source, outDir, std::to_string(o.nChipMiB)}); },
         verify, true},
        {"dialog",
         [&] { return Timed({prog.strDialog, "split", source, outDir, std::to_string(o.nChipMiB)}, quiet); },
         verify, true},
    };
    u.series = h.Alternate("dialog " + SizeText(nSize) + " " + m.strName, m, cs, [&] { EmptyFolder(outDir); });
    u.bRan = true;
    EmptyFolder(outDir);
    RemoveFile(source);
    return u;
}

std::string UiTable(const UiCase& u, std::vector<Target>& targets)
{
    std::ostringstream t;
    const Series& w = u.series[0];
    const Series& d = u.series[1];
    if (!w.Ok() || !d.Ok()) {
        targets.push_back({"whole dialog run vs worker alone (≥ 0.95)", "failed", false});
        return "The dialog run failed.\n";
    }
    double r = w.MedianCopy() / d.MedianCopy();
    std::vector<double> paired = PairedRatios(Copies(w), Copies(d));
    auto range = std::minmax_element(paired.begin(), paired.end());
    double nQueue = d.MaxValue("max_queue");
    double nPaints = d.MaxValue("paints");
    double nWidth = d.MedianValue("bar_width");
    double dUiCpu = Median(CpuTimes(d)) - Median(CpuTimes(w));
    double nSleeps = d.MedianValue("ui_sleeps");
    uint64_t nBlocks = (u.nSize + BLOCK - 1) / BLOCK;
    t << "| Size | Chips | Progress messages | Worker alone | Dialog run | Dialog/worker | Median of paired | Paired "
         "range | Most messages waiting | Bar repaints | Bar width | UI thread wake-ups | Extra CPU time of the dialog process |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    t << "| " << SizeText(u.nSize) << " | " << u.nChips << " | " << nBlocks << " | " << Fmt("%.3f s", w.MedianCopy())
      << " (" << Throughput(u.nSize, w.MedianCopy()) << " MiB/s) | " << Fmt("%.3f s", d.MedianCopy()) << " ("
      << Throughput(u.nSize, d.MedianCopy()) << " MiB/s) | " << Ratio(r) << " | " << Ratio(Median(paired)) << " | "
      << Ratio(*range.first) << "–" << Ratio(*range.second) << " | " << Fmt("%.0f", nQueue) << " | "
      << Fmt("%.0f", nPaints) << " | " << Fmt("%.0f", nWidth) << " px | " << Fmt("%.0f", nSleeps) << " | "
      << Fmt("%.3f s", dUiCpu) << " |\n";
    targets.push_back({"whole dialog run vs worker alone, tmpfs, " + SizeText(u.nSize) + " (≥ 0.95)", Ratio(r), r >= 0.95});
    targets.push_back({"most progress messages waiting in the queue during a dialog run (a few thousand at most: ≤ 4096)",
                       Fmt("%.0f", nQueue), nQueue <= 4096});
    targets.push_back({"bar repaints per run at most once per pixel of width (≤ width + 1: filled widths 0 to width)",
                       Fmt("%.0f", nPaints) + " for " + Fmt("%.0f", nWidth) + " px", nPaints <= nWidth + 1});
    return t.str();
}

// ---------------------------------------------------------------------------------------------
// Start-up: the real program on a real (virtual) X server

// An Xvfb of our own for the start-up runs; gone with this object.
class CXvfb {
public:
    CXvfb()
    {
        int fds[2];
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 3);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    "-noreset", (char*)nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        if (m_pid < 0) {
            ::close(fds[0]);
            return;
        }
        // Xvfb writes its display number when it is ready for clients.
        char buf[32] = {};
        ssize_t n = 0;
        struct pollfd p {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 10000) == 1) n = ::read(fds[0], buf, sizeof buf - 1);
        ::close(fds[0]);
        if (n > 0) m_strDisplay = ":" + std::string(buf, size_t(std::strcspn(buf, "\n")));
    }
    ~CXvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_strDisplay; }

private:
    pid_t m_pid = -1;
    std::string m_strDisplay;
};

struct StartupResult {
    bool bRan = false;
    std::string strWhy;
    Series warm, cold;
    std::string strTitle;
};

StartupResult RunStartup(Harness& h, const Programs& prog, const Medium& scratch)
{
    StartupResult r;
    if (::access(prog.strStartup.c_str(), X_OK) != 0) {
        r.strWhy = "the start-up probe was not built (no Xlib headers)";
        return r;
    }
    if (::access(prog.strApp.c_str(), X_OK) != 0) {
        r.strWhy = "the program is not built";
        return r;
    }
    CXvfb x;
    if (x.Display().empty()) {
        r.strWhy = "Xvfb could not be started";
        return r;
    }
    // Settings and the single-instance lock in folders of this run.
    std::string runtime = scratch.strDir + "/runtime", config = scratch.strDir + "/config";
    EmptyFolder(runtime);
    EmptyFolder(config);
    ::chmod(runtime.c_str(), 0700);
    ChildOptions co;
    co.environment = {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime,
                      "XDG_CONFIG_HOME=" + config};
    co.bQuietStderr = true;
    std::vector<std::string> argv{prog.strStartup, prog.strApp, "300"};
    auto once = [&](Series& s, bool bCold) {
        if (bCold) DropCaches();
        ChildResult c = RunChild(argv, co);
        Sample smp;
        smp.bOk = c.Ok();
        smp.dCopy = c.Number("mapped_ns") / 1e9;
        smp.values = c.values;
        if (!smp.bOk) {
            if (s.strFailure.empty()) s.strFailure = "the window was not shown: " + c.strOutput;
            return;
        }
        if (r.strTitle.empty() && c.values.count("title")) r.strTitle = c.values.at("title");
        s.samples.push_back(smp);
    };
    for (int i = 0; i < 1; ++i) {
        Series ignored;
        once(ignored, false);  // the first start writes the settings
    }
    for (int i = 0; i < h.opt.nStartupRuns; ++i) once(r.warm, false);
    if (h.bCanDrop && h.opt.bDropCaches)
        for (int i = 0; i < std::min(3, h.opt.nStartupRuns); ++i) once(r.cold, true);
    if (!r.warm.strFailure.empty()) {
        h.bFailed = true;
        h.failures.push_back("start-up: " + r.warm.strFailure);
    }
    RemoveTree(runtime);
    RemoveTree(config);
    r.bRan = true;
    return r;
}

std::string StartupTable(const StartupResult& r)
{
    std::ostringstream t;
    auto row = [&](const char* pszWhat, const Series& s) {
        if (s.samples.empty()) return;
        std::vector<double> v = Copies(s);
        auto mm = std::minmax_element(v.begin(), v.end());
        t << "| " << pszWhat << " | " << s.samples.size() << " | " << Fmt("%.0f ms", Median(v) * 1000) << " | "
          << Fmt("%.0f", *mm.first * 1000) << "–" << Fmt("%.0f ms", *mm.second * 1000) << " | "
          << Fmt("%.0f KiB", s.MedianValue("rss_kib")) << " | " << Fmt("%.0f KiB", s.MedianValue("hwm_kib")) << " |\n";
    };
    t << "| Start | Runs | Launch to main window shown (median) | Range | RSS when shown + 300 ms | Peak RSS (VmHWM) |\n";
    t << "|---|---|---|---|---|---|\n";
    row("warm (libraries in the page cache)", r.warm);
    row("cold (page cache dropped before each)", r.cold);
    return t.str();
}

// ---------------------------------------------------------------------------------------------
// Evidence: what each contender asks of the kernel

struct SyscallCounts {
    bool bOk = false;
    std::map<std::string, long> calls;
};

SyscallCounts StraceCount(const std::vector<std::string>& argv, const std::string& strStdoutFile,
                          const std::string& strScratch)
{
    SyscallCounts sc;
    std::string out = strScratch + "/strace.txt";
    std::vector<std::string> a{"strace", "-f", "-c", "-o", out};
    a.insert(a.end(), argv.begin(), argv.end());
    ChildOptions co;
    co.strStdoutFile = strStdoutFile.empty() ? "/dev/null" : strStdoutFile;
    ChildResult r = RunChild(a, co);
    if (!r.Ok()) return sc;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::vector<std::string> w;
        std::string x;
        while (f >> x) w.push_back(x);
        // % time, seconds, usecs/call, calls, [errors], syscall
        if (w.size() < 5 || w[0].find('%') != std::string::npos || w[0][0] == '-') continue;
        std::string name = w.back();
        if (name == "total") continue;
        sc.calls[name] = std::atol(w[3].c_str());
    }
    RemoveFile(out);
    sc.bOk = true;
    return sc;
}

// Instructions that the program itself executes per block (user space; the kernel's copy is not
// counted), from callgrind runs at two sizes so that start-up and per-chip costs cancel out.
std::string InstructionsPerBlock(Harness& h, const Programs& prog, const Medium& m)
{
    if (::access("/usr/bin/valgrind", X_OK) != 0) return "valgrind is not installed: no instruction counts.\n";
    uint64_t nSmall = 16 * MiB;
    uint64_t nLarge = 64 * MiB;
    unsigned nChipMiB = 8;
    std::string outDir = m.strDir + "/out";
    std::string chipDir = m.strDir + "/chips";
    std::string log = m.strDir + "/callgrind.log";
    auto collected = [&](std::vector<std::string> argv) -> double {
        std::vector<std::string> a{"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log};
        a.insert(a.end(), argv.begin(), argv.end());
        ChildOptions co;
        co.strStdoutFile = "/dev/null";
        if (!RunChild(a, co).Ok()) return NAN;
        std::ifstream in(log);
        std::string line;
        double n = NAN;
        while (std::getline(in, line)) {
            auto at = line.find("Collected :");
            if (at != std::string::npos) n = std::atof(line.c_str() + at + 11);
        }
        RemoveFile(log);
        return n;
    };
    struct Counts {
        double dWorkerSplit, dBareSplit, dWorkerMerge, dBareMerge;
    };
    auto measure = [&](uint64_t nSize) -> Counts {
        std::string name = "count.bin";
        std::string source = m.strDir + "/" + name;
        unsigned nChips = ChipsFor(nSize, uint64_t(nChipMiB) * MiB);
        std::string chipBase = chipDir + "/" + name;
        std::string output = outDir + "/" + name;
        Counts c{NAN, NAN, NAN, NAN};
        if (!MakeSourceFile(source, nSize)) return c;
        EmptyFolder(outDir);
        c.dWorkerSplit = collected({prog.strWorker, "split", source, outDir, std::to_string(nChipMiB)});
        EmptyFolder(outDir);
        c.dBareSplit = collected({prog.strBare, "split", source, outDir + "/" + name, std::to_string(nChips),
                                  std::to_string(uint64_t(nChipMiB) * MiB / BLOCK)});
        EmptyFolder(chipDir);
        RunChild({prog.strWorker, "split", source, chipDir, std::to_string(nChipMiB)});
        EmptyFolder(outDir);
        c.dWorkerMerge = collected({prog.strWorker, "merge", chipBase, std::to_string(nChips), output});
        EmptyFolder(outDir);
        c.dBareMerge = collected({prog.strBare, "merge", chipBase, std::to_string(nChips), output});
        EmptyFolder(outDir);
        RemoveTree(chipDir);
        RemoveFile(source);
        return c;
    };
    Counts a = measure(nSmall), b = measure(nLarge);
    double nBlocks = double(nLarge - nSmall) / BLOCK;
    auto per = [&](double x, double y) { return std::isfinite(x) && std::isfinite(y) ? Fmt("%.0f", (y - x) / nBlocks) : std::string("n/a"); };
    std::ostringstream t;
    t << "Instructions executed in user space per 64 KiB block (callgrind, the difference between a "
      << SizeText(nLarge) << " and a " << SizeText(nSmall) << " run, so start-up, dynamic linking and opens cancel "
         "out; the kernel's copy is not counted by callgrind):\n\n"
         "| | Worker | Bare loop |\n|---|---|---|\n"
      << "| split | " << per(a.dWorkerSplit, b.dWorkerSplit) << " | " << per(a.dBareSplit, b.dBareSplit) << " |\n"
      << "| merge | " << per(a.dWorkerMerge, b.dWorkerMerge) << " | " << per(a.dBareMerge, b.dBareMerge) << " |\n";
    return t.str();
}

std::string EvidenceSection(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize)
{
    const Options& o = h.opt;
    uint64_t nChipBytes = uint64_t(o.nChipMiB) * MiB;
    unsigned nChips = ChipsFor(nSize, nChipBytes);
    std::string name = "evidence.bin";
    std::string source = m.strDir + "/" + name;
    std::string outDir = m.strDir + "/out";
    std::string base = outDir + "/" + name;
    std::ostringstream t;
    if (::access("/usr/bin/strace", X_OK) != 0) return "strace is not installed: no system call counts.\n";
    if (!MakeSourceFile(source, nSize)) return "could not make the source.\n";

    struct Row {
        std::string strName;
        std::vector<std::string> argv;
        std::string strStdout;
    };
    std::vector<Row> rows{
        {"worker split", {prog.strWorker, "split", source, outDir, std::to_string(o.nChipMiB)}, ""},
        {"bare split", {prog.strBare, "split", source, base, std::to_string(nChips), std::to_string(nChipBytes / BLOCK)}, ""},
        {"coreutils split",
         {"split", "-b", std::to_string(o.nChipMiB) + "M", "--numeric-suffixes=1", "-a", "2", source, base + ".D"},
         ""},
    };
    std::string chipDir = m.strDir + "/chips";
    std::string chipBase = chipDir + "/" + name;
    std::string output = outDir + "/" + name;
    std::vector<std::string> catArgs{"cat"};
    for (unsigned i = 1; i <= nChips; ++i) catArgs.push_back(ChipName(chipBase, i));
    std::vector<Row> merges{
        {"worker merge", {prog.strWorker, "merge", chipBase, std::to_string(nChips), output}, ""},
        {"bare merge", {prog.strBare, "merge", chipBase, std::to_string(nChips), output}, ""},
        {"coreutils cat", catArgs, output},
    };

    t << "System calls of one run each on " << m.strName << ", " << SizeText(nSize) << " (" << nChips
      << " chips), counted with `strace -f -c`. Bytes per read is the size divided by the reads (the "
         "program's start-up reads are few).\n\n";
    t << "| Run | read | write | bytes per read | copy_file_range | sendfile | splice | futex | openat | flock | "
         "fadvise64 | ftruncate |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    auto emit = [&](const Row& r) {
        SyscallCounts sc = StraceCount(r.argv, r.strStdout, m.strDir);
        if (!sc.bOk) {
            t << "| " << r.strName << " | failed |||||||||||\n";
            return;
        }
        auto n = [&](const char* k) { return sc.calls.count(k) ? sc.calls[k] : 0L; };
        long nReads = n("read");
        t << "| " << r.strName << " | " << nReads << " | " << n("write") << " | "
          << (nReads > 0 ? std::to_string(nSize / uint64_t(nReads)) : std::string("n/a")) << " | "
          << n("copy_file_range") << " | " << n("sendfile") << " | " << n("splice") << " | " << n("futex") << " | "
          << n("openat") << " | " << n("flock") << " | " << n("fadvise64") << " | " << n("ftruncate") << " |\n";
    };
    for (const auto& r : rows) {
        EmptyFolder(outDir);
        emit(r);
    }
    EmptyFolder(chipDir);
    RunChild({prog.strWorker, "split", source, chipDir, std::to_string(o.nChipMiB)});
    for (const auto& r : merges) {
        EmptyFolder(outDir);
        emit(r);
    }
    EmptyFolder(outDir);
    RemoveTree(chipDir);
    RemoveFile(source);

    if (!o.bSmoke) t << "\n" << InstructionsPerBlock(h, prog, m);

    // The price of one progress message, next to the price of one block.
    ChildResult p = RunChild({prog.strWorker, "posts", "1000000"});
    if (p.Ok()) {
        double ns = p.Number("post_total_ns") / p.Number("posts");
        t << "\nOne PostMessage to a headless target (handle lookup under the table's lock, the target's lock, a "
             "counter): "
          << Fmt("%.0f", ns) << " ns, measured over 1,000,000 posts on one thread.\n";
    }
    return t.str();
}

// ---------------------------------------------------------------------------------------------
// Report

std::string Now()
{
    std::time_t t = std::time(nullptr);
    char sz[64];
    std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M %Z", std::localtime(&t));
    return sz;
}

std::vector<std::string> g_cleanup;

void CleanUp()
{
    for (const auto& d : g_cleanup) RemoveTree(d);
}

void OnSignal(int nSignal)
{
    CleanUp();
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

bool Wanted(const Options& o, const std::string& s)
{
    return o.only.empty() || o.only.count(s) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string self = SelfDir();
    std::string buildDir = Dirname(self);
    bool bRunsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--runs") {
            o.nRuns = std::atoi(next().c_str());
            bRunsGiven = true;
        } else if (a == "--warmups") {
            o.nWarmups = std::atoi(next().c_str());
        } else if (a == "--sizes") {
            ok = ParseSizes(next(), o.sizes);
        } else if (a == "--memory-sizes") {
            ok = ParseSizes(next(), o.memorySizes);
        } else if (a == "--ui-size") {
            ok = ParseSize(next(), o.nUiSize);
        } else if (a == "--chip-mib") {
            o.nChipMiB = unsigned(std::atoi(next().c_str()));
        } else if (a == "--startup-runs") {
            o.nStartupRuns = std::atoi(next().c_str());
        } else if (a == "--tmpfs") {
            o.strTmpfsRoot = next();
        } else if (a == "--disk") {
            o.strDiskRoot = next();
        } else if (a == "--output") {
            o.strOutput = next();
        } else if (a == "--only") {
            std::istringstream in(next());
            std::string s;
            while (std::getline(in, s, ',')) {
                bool known = false;
                for (const char* k : kSections) known |= s == k;
                ok &= known;
                o.only.insert(s);
            }
        } else if (a == "--media") {
            std::string v = next();
            o.bTmpfs = v.find("tmpfs") != std::string::npos;
            o.bDisk = v.find("disk") != std::string::npos;
            ok = o.bTmpfs || o.bDisk;
        } else if (a == "--cpus") {
            std::string v = next();
            if (v == "none") {
                o.bPin = false;
            } else {
                std::istringstream in(v);
                std::string c;
                while (std::getline(in, c, ',')) o.cpus.push_back(std::atoi(c.c_str()));
                ok = !o.cpus.empty();
            }
        } else if (a == "--no-drop-caches") {
            o.bDropCaches = false;
        } else if (a == "--smoke") {
            o.bSmoke = true;
        } else {
            ok = false;
        }
        if (!ok || o.nRuns < 1 || o.nWarmups < 0 || o.nChipMiB < 1) {
            std::fprintf(stderr, "tarvex_bench: bad argument %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (o.bSmoke) {
        if (!bRunsGiven) o.nRuns = 1;
        o.nWarmups = 0;
        o.sizes = {4 * MiB};
        o.memorySizes = {2 * MiB, 4 * MiB};
        o.nUiSize = 4 * MiB;
        o.nChipMiB = 1;
        o.nStartupRuns = 1;
        o.bDropCaches = false;
        if (o.strOutput.empty()) o.strOutput = buildDir + "/bench-smoke.md";
    }
    if (o.strDiskRoot.empty()) o.strDiskRoot = buildDir;
    if (o.strOutput.empty()) o.strOutput = std::string(TARVEX_SOURCE_DIR) + "/BENCHMARKS.md";

    Programs prog{self + "/tarvex_bench_worker", self + "/tarvex_bench_bare", self + "/tarvex_bench_dialog",
                  self + "/tarvex_bench_startup", self + "/tarvex"};

    if (o.bPin) g_cpus = o.cpus.empty() ? QuietestCpus(2) : o.cpus;

    Harness h;
    h.opt = o;
    h.bCanDrop = CanDropCaches();
    std::string tag = "tarvex-bench-" + std::to_string(::getpid());
    Medium tmpfs{"tmpfs", o.strTmpfsRoot + "/" + tag, false};
    Medium disk{"disk", o.strDiskRoot + "/" + tag, true};
    g_cleanup = {tmpfs.strDir, disk.strDir};
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::atexit(CleanUp);
    if (!EmptyFolder(tmpfs.strDir) || !EmptyFolder(disk.strDir)) {
        std::fprintf(stderr, "tarvex_bench: cannot make %s or %s\n", tmpfs.strDir.c_str(), disk.strDir.c_str());
        return 2;
    }

    std::vector<std::string> cmd(argv, argv + argc);
    std::string strLoadBefore = LoadAverage();
    std::string strStarted = Now();
    auto tStart = std::chrono::steady_clock::now();
    std::vector<Target> targets;
    std::ostringstream report;

    // Split and merge, tmpfs first: the disk runs drop the page cache, the tmpfs runs do not need it.
    std::vector<CopyCase> cases;
    bool bSplit = Wanted(o, "split"), bMerge = Wanted(o, "merge");
    if (bSplit || bMerge)
        for (const Medium& m : {tmpfs, disk})
            if (m.bDisk ? o.bDisk : o.bTmpfs)
                for (uint64_t n : o.sizes) RunCopyCases(h, prog, m, n, bSplit, bMerge, cases);

    std::vector<MemoryRow> memory;
    if (Wanted(o, "memory"))
        for (uint64_t n : o.memorySizes) memory.push_back(MeasureMemory(h, prog, tmpfs, n, cases));

    UiCase ui;
    if (Wanted(o, "ui")) ui = RunUiCase(h, prog, tmpfs, o.nUiSize);

    StartupResult startup;
    if (Wanted(o, "startup")) startup = RunStartup(h, prog, tmpfs);

    std::string evidence;
    if (Wanted(o, "evidence") && o.bEvidence) evidence = EvidenceSection(h, prog, tmpfs, std::min<uint64_t>(256 * MiB, o.sizes.front()));

    double dMinutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count() / 60;

    report << "# Benchmarks\n\n";
    report << "Figures of one run of the benchmark harness (bench/), " << strStarted << ", "
           << Fmt("%.1f", dMinutes) << " minutes. Benchmarks are not tests: nothing fails on a time.\n\n";
    if (o.bSmoke)
        report << "**Smoke run**: a few MiB, one run, no warm-up. It shows that the harness works; its figures "
                  "mean nothing.\n\n";
    report << "## Command\n\n```\n" << CommandLine(cmd) << "\n```\n\n";
    report << "`scripts/dev.sh bench` builds the default build (RelWithDebInfo) and runs the same program "
              "from build/bin; extra arguments are passed on (`--help` lists them).\n\n";
    report << "## Machine\n\n| | |\n|---|---|\n";
    for (const auto& l : DescribeMachine(o.strTmpfsRoot, o.strDiskRoot)) report << "| " << l.strWhat << " | " << l.strValue << " |\n";
    report << "| Page cache | "
           << (o.bDropCaches ? "before every disk run the data files are synced and evicted (fadvise DONTNEED); "
                               "afterwards at most " + Fmt("%.2f", h.dMostResident * 100) + " % of their pages were "
                               "still resident (mincore)"
                             : std::string("data files not evicted between disk runs (--no-drop-caches)"))
           << "; a global drop (echo 3 > /proc/sys/vm/drop_caches) "
           << (h.bCanDrop ? "works here and is used only for the cold start-up runs"
                          : "is not possible here (not root or not writable): no cold start-up runs")
           << " |\n";
    std::string cpuList;
    for (int c : g_cpus) cpuList += (cpuList.empty() ? "" : ",") + std::to_string(c);
    report << "| CPUs of the timed runs | "
           << (g_cpus.empty() ? std::string("any (not pinned)")
                              : cpuList + " (sched_setaffinity in each child; the least busy at the start)")
           << " |\n";
    report << "| Load average | " << strLoadBefore << " at the start, " << LoadAverage()
           << " at the end (other work on the machine shows here) |\n\n";

    report << "## Method\n\n"
              "- Every comparison is a ratio of medians measured in the same run: the contenders take turns (A B C A B C "
              "…), "
           << o.nWarmups << " warm-up round(s) not counted, then " << o.nRuns
           << " measured rounds. The paired range is the lowest and highest per-round ratio.\n"
              "- Each run is a child process. *copy* is the time the program measured itself: from the start of the "
              "worker to its done message, or from the first open to the last close of the bare loop. *process* is "
              "fork to wait4 as the driver saw it, start-up and exit included; it is the only time coreutils "
              "offers, so the coreutils ratios use it for every contender. Every timed child runs on the same two "
              "CPUs (see the machine table): on this kind of virtual machine, where a run lands among the vCPUs "
              "changes its time by 10–20 %, more than the differences measured here.\n"
              "- tmpfs: the data live in "
           << o.strTmpfsRoot
           << " (memory): CPU-bound. disk: the data live in the build folder on the working disk; before each run the "
              "file system is synced and the data files are evicted from the page cache, and after each run the "
              "syncfs that writes the "
              "output back is timed and added to both times: disk-bound.\n"
              "- Chip size "
           << o.nChipMiB
           << " MiB. The worker is driven by a headless message target that counts the messages; the run's "
              "waiter wakes only on the done message. The bare loop (bench/BareLoop.c) opens, reads, writes and "
              "closes the same files in the same order with one 64 KiB buffer and nothing else. coreutils: `split -b "
           << o.nChipMiB
           << "M --numeric-suffixes=1 -a 2` (the same chip names, no header chip) and `cat` of the chips.\n"
              "- Every output is checked: sizes after every run, every byte in the first round.\n\n";

    if (!cases.empty()) {
        report << "## Split and merge: the worker against the bare 64 KiB loop\n\nMedian copy times, throughput "
                  "in MiB/s of the source size; ratios are throughput ratios (above 1: the worker is faster). "
                  "The median and range of the per-round ratios show how much of a ratio is noise.\n\n";
        report << CeilingTable(cases, targets) << "\n";
        report << "## Split and merge: against coreutils\n\nMedian process times (fork to wait4, plus the "
                  "write-back on the disk), throughput ratios.\n\n";
        report << CoreutilsTable(cases) << "\n";
    }
    if (!memory.empty()) {
        report << "## Peak memory\n\nPeak resident set (ru_maxrss from wait4) of each child process, largest over "
                  "its runs, tmpfs; the worker figure includes the program's libraries (Qt Core).\n\n";
        report << MemoryTable(memory, targets) << "\n";
    }
    if (ui.bRan) {
        report << "## The dialog under load\n\nA whole split through the real \"File Comminute\" dialog on the "
                  "offscreen platform (pickers answered by script, Comminute clicked, the finish box answered), "
                  "timed from the click to the finish box, against the worker alone on the same file in the same "
                  "rounds. *Most messages waiting* counts posted messages not yet handled (the framework's "
                  "posted-message counter, its peak over the run, largest over the runs); *bar repaints* are the "
                  "paint events of the progress bar's widget during a run (largest over the runs). *UI thread "
                  "wake-ups* are the user-interface thread's voluntary context switches during the run (median): "
                  "each time it slept, the next post had to wake it. The extra CPU "
                  "time is the dialog process's user + system time minus the worker process's (medians): the "
                  "user interface's share.\n\n";
        report << UiTable(ui, targets) << "\n";
    }
    if (Wanted(o, "startup")) {
        report << "## Start-up\n\n";
        if (!startup.bRan) {
            report << "Not measured: " << startup.strWhy << ".\n\n";
        } else {
            report << "The built program (" << prog.strApp << ") started on an Xvfb server of its own (xcb platform, "
                      "no window manager), with its settings and lock in fresh folders; one start first, not counted, "
                      "writes the settings. The probe (bench/StartupProbe.c) listens for MapNotify on the root window "
                      "before it forks, and stops the clock when a window whose _NET_WM_PID is the child's is mapped: "
                      "the main window shown. It then waits 300 ms and reads VmRSS and VmHWM from /proc. Window "
                      "title seen: \""
                   << startup.strTitle << "\".\n\n";
            report << StartupTable(startup) << "\n";
        }
    }
    if (!evidence.empty()) report << "## Where the time goes\n\n" << evidence << "\n";

    report << "## Targets\n\n| Target | Figure | Met |\n|---|---|---|\n";
    for (const auto& t : targets) report << "| " << t.strWhat << " | " << t.strFigure << " | " << Verdict(t.bPass) << " |\n";
    report << "\n";
    if (!h.failures.empty()) {
        report << "## Failures\n\n";
        for (const auto& f : h.failures) report << "- " << f << "\n";
        report << "\n";
    }
    // Notes written by hand about the figures: kept in bench/NOTES.md and appended as they are.
    std::ifstream notes(std::string(TARVEX_SOURCE_DIR) + "/bench/NOTES.md");
    if (notes) report << notes.rdbuf();

    std::string text = report.str();
    std::fputs(text.c_str(), stdout);
    if (o.strOutput != "-") {
        std::ofstream out(o.strOutput);
        out << text;
        out.close();
        std::ifstream back(o.strOutput);
        std::string all((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
        if (!out || all.find("| Target |") == std::string::npos) {
            std::fprintf(stderr, "tarvex_bench: could not write %s\n", o.strOutput.c_str());
            return 3;
        }
        std::fprintf(stderr, "wrote %s\n", o.strOutput.c_str());
    }
    return h.bFailed ? 1 : 0;
}
