/*
 * Turns the command line into an Options object and holds small text and path helpers that the
 * other sections share. ParseOptions walks the arguments once, checking as it goes, then applies
 * the smoke settings and last the defaults that depend on folders. That order lets the smoke run
 * pick its own report path before the general default fills an empty one. Sizes pass through
 * ParseSize and ParseSizes, and SizeText turns them back into text.
 */
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#ifndef TARVEX_SOURCE_DIR
// Without a definition from the build, the default report path is relative to the current folder.
#define TARVEX_SOURCE_DIR "."
#endif

namespace {

// The names that --only accepts. A section asked for through Wanted needs its name here, or --only
// would reject it; the help text repeats the list by hand.
const char* const kSections[] = {"split", "merge", "memory", "ui", "startup", "evidence", "cancel", "ini", "durability"};

// The text is itself the format string, so a percent sign added to it must be doubled.
void Usage(FILE* f)
{
    std::fprintf(f,
                 "usage: tarvex_bench [options]\n"
                 "  --runs N            measured runs per contender, after the warm-up (default 7)\n"
                 "  --warmups N         warm-up runs per contender, not counted (default 1)\n"
                 "  --sizes LIST        split and merge source sizes on the disk (default 256M,1G,8G)\n"
                 "  --tmpfs-sizes LIST  split and merge source sizes on tmpfs (default 256M,1G,4G)\n"
                 "  --large-runs N      measured runs of sizes above 1 GiB, no warm-up; only the worker and\n"
                 "                      coreutils run there (default 3)\n"
                 "  --memory-sizes LIST sizes for the peak-memory check on tmpfs (default 256M,4G)\n"
                 "  --sharing-sizes LIST split and merge sizes on XFS and btrfs (default 1G,8G)\n"
                 "  --cancel-size SIZE  source size of the cancel runs on every medium (default 1G)\n"
                 "  --ui-size SIZE      source size of the dialog run (default 1G)\n"
                 "  --chip-mib N        chip size in MiB (default 100)\n"
                 "  --startup-runs N    launches of the program for the start-up figures (default 10)\n"
                 "  --tmpfs DIR         folder on a tmpfs (default /dev/shm)\n"
                 "  --disk DIR          folder on the working disk (default: the build folder)\n"
                 "  --output FILE       where the report goes (default BENCHMARKS.md in the source tree;\n"
                 "                      - for none)\n"
                 "  --only LIST         some of: split,merge,memory,ui,startup,evidence,cancel,\n"
                 "                      ini,durability\n"
                 "  --media LIST        where split and merge run: tmpfs,disk,xfs,btrfs (default all; xfs and\n"
                 "                      btrfs are loop-mounted images on the disk and need root)\n"
                 "  --cpus LIST         run the timed programs on these CPUs only (default: the two least\n"
                 "                      busy at the start); --cpus none leaves them unpinned\n"
                 "  --no-drop-caches    do not evict the data from the page cache between disk runs, and\n"
                 "                      make no cold start-up runs\n"
                 "  --smoke             a few MiB, one run, no warm-up, no cache drops: checks that the\n"
                 "                      harness works (the report goes to the build folder)\n");
}

// Reads a number, fractions allowed, with an optional one-letter unit in powers of 1024: "1.5G"
// gives 1610612736. The rest after the number must be exactly the unit, so "10MB" and "4 M" are
// refused. n is written only on success.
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

// An empty item between two commas fails the whole list, while a single comma at the end is
// accepted because getline yields no item after it. On failure out may hold the items read so far.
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

}  // namespace

int ParseOptions(int argc, char** argv, const std::string& strBuildDir, Options& o)
{
    bool bRunsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool bMissing = false;
        // Takes the following argument and moves i past it. At the end of the command line it sets
        // bMissing and returns an empty string, and the check after the chain of options ends the
        // parse.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                bMissing = true;
                return {};
            }
            return argv[++i];
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            // Help ends the parse at once, so arguments after it are not looked at.
            return 0;
        } else if (a == "--runs") {
            o.nRuns = std::atoi(next().c_str());
            bRunsGiven = true;
        } else if (a == "--large-runs") {
            o.nLargeRuns = std::atoi(next().c_str());
            ok = o.nLargeRuns >= 1;
        } else if (a == "--warmups") {
            o.nWarmups = std::atoi(next().c_str());
        } else if (a == "--sizes") {
            ok = ParseSizes(next(), o.sizes);
        } else if (a == "--tmpfs-sizes") {
            ok = ParseSizes(next(), o.tmpfsSizes);
        } else if (a == "--memory-sizes") {
            ok = ParseSizes(next(), o.memorySizes);
        } else if (a == "--sharing-sizes") {
            ok = ParseSizes(next(), o.sharingSizes);
        } else if (a == "--cancel-size") {
            ok = ParseSize(next(), o.nCancelSize);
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
                // Each name is tested and ok gathers the results, so one unknown name spoils the
                // list. Repeated --only options add up, because the set is not cleared.
                for (const char* k : kSections) known |= s == k;
                ok &= known;
                o.only.insert(s);
            }
        } else if (a == "--media") {
            std::string v = next();
            // A plain substring search is enough, since none of the four names occurs inside
            // another. All four flags are set anew, so media not listed are switched off.
            o.bTmpfs = v.find("tmpfs") != std::string::npos;
            o.bDisk = v.find("disk") != std::string::npos;
            o.bXfs = v.find("xfs") != std::string::npos;
            o.bBtrfs = v.find("btrfs") != std::string::npos;
            ok = o.bTmpfs || o.bDisk || o.bXfs || o.bBtrfs;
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
        // Tested before ok, because the empty string from next would otherwise be reported as a
        // bad argument.
        if (bMissing) {
            Usage(stderr);
            return 2;
        }
        // The limits are checked after every option. atoi gives 0 for text that is not a number,
        // so "--runs abc" is caught here as a count below 1.
        if (!ok || o.nRuns < 1 || o.nWarmups < 0 || o.nChipMiB < 1) {
            std::fprintf(stderr, "tarvex_bench: bad argument %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // Applied after the loop, so the place of --smoke on the command line does not matter. Sizes
    // and warm-ups given by hand are overridden, while --runs and --output are respected.
    if (o.bSmoke) {
        if (!bRunsGiven) o.nRuns = 1;
        o.nWarmups = 0;
        o.sizes = {4 * MiB};
        o.tmpfsSizes = {4 * MiB};
        // Two sizes, because MemoryTable needs at least two rows to judge the growth.
        o.memorySizes = {2 * MiB, 4 * MiB};
        o.sharingSizes = {4 * MiB};
        o.nCancelSize = 4 * MiB;
        o.nUiSize = 4 * MiB;
        // With chips of 1 MiB, the 4 MiB source is still split into several chips.
        o.nChipMiB = 1;
        o.nStartupRuns = 1;
        o.bDropCaches = false;
        // Keeps a smoke run from replacing the real report in the source tree.
        if (o.strOutput.empty()) o.strOutput = strBuildDir + "/bench-smoke.md";
    }
    if (o.strDiskRoot.empty()) o.strDiskRoot = strBuildDir;
    if (o.strOutput.empty()) o.strOutput = std::string(TARVEX_SOURCE_DIR) + "/BENCHMARKS.md";
    o.command.assign(argv, argv + argc);
    return -1;
}

// An empty set means that --only was not used and every section runs.
bool Wanted(const Options& o, const std::string& s)
{
    return o.only.empty() || o.only.count(s) != 0;
}

// Picks the largest unit that divides n exactly, so the text never rounds: 1.5 GiB is shown as
// "1536 MiB", and 1000 as "1000 bytes".
std::string SizeText(uint64_t n)
{
    char sz[32];
    if (n % GiB == 0) std::snprintf(sz, sizeof sz, "%llu GiB", (unsigned long long)(n / GiB));
    else if (n % MiB == 0) std::snprintf(sz, sizeof sz, "%llu MiB", (unsigned long long)(n / MiB));
    else std::snprintf(sz, sizeof sz, "%llu bytes", (unsigned long long)n);
    return sz;
}

// pszFormat must hold exactly one conversion, for a double. The result is cut at 63 characters.
std::string Fmt(const char* pszFormat, double d)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, d);
    return sz;
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string Dirname(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Resolves the running program through /proc, so neither the current folder nor argv[0] matters.
// If the link cannot be read, the result is the current folder.
std::string SelfDir()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return Dirname(buf);
}
