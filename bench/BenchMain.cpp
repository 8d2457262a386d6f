// tarvex_bench: every benchmark of Tarvex in one run. Prints the tables and writes them, with the
// machine and the command, to BENCHMARKS.md. Benchmarks are not tests: no figure fails anything;
// the exit status is non-zero only when a contender failed or produced wrong files.
//
// Run it with `scripts/dev.sh bench` or directly; `tarvex_bench --help` lists the options.

#include "BenchFiles.h"
#include "CancelRuns.h"
#include "CopyRuns.h"
#include "Evidence.h"
#include "Machine.h"
#include "Media.h"
#include "MemoryRuns.h"
#include "Options.h"
#include "Report.h"
#include "Startup.h"
#include "UiLoad.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

std::vector<std::string> g_cleanup;
// Loop-mounted media live inside the disk's folder: they go first.
std::vector<std::unique_ptr<CLoopMedium>> g_loops;

void CleanUp()
{
    for (auto& l : g_loops) l->Release();
    for (const auto& d : g_cleanup) RemoveTree(d);
}

void OnSignal(int nSignal)
{
    CleanUp();
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string self = SelfDir();
    int nExit = ParseOptions(argc, argv, Dirname(self), o);
    if (nExit >= 0) return nExit;

    Programs prog{self + "/tarvex_bench_worker", self + "/tarvex_bench_bare", self + "/tarvex_bench_dialog",
                  self + "/tarvex_bench_startup", self + "/tarvex", self + "/tarvex-cli",
                  self + "/tarvex_bench_ini"};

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

    Findings f;
    f.strLoadBefore = LoadAverage();
    f.strStarted = Now();
    auto tStart = std::chrono::steady_clock::now();

    // Split and merge, tmpfs first: the disk runs drop the page cache, the tmpfs runs do not need it.
    bool bSplit = Wanted(o, "split"), bMerge = Wanted(o, "merge");
    if (bSplit || bMerge)
        for (const Medium& m : {tmpfs, disk})
            if (m.bDisk ? o.bDisk : o.bTmpfs)
                for (uint64_t n : m.bDisk ? o.sizes : o.tmpfsSizes) RunCopyCases(h, prog, m, n, bSplit, bMerge, f.cases);

    // XFS and btrfs, one after the other, each on an image on the disk that is gone before the next.
    uint64_t nLargest = 0;
    for (uint64_t n : o.sharingSizes) nLargest = std::max(nLargest, n);
    const uint64_t nImage = std::max<uint64_t>(GiB, 3 * nLargest + GiB);
    for (const char* pszType : {"xfs", "btrfs"}) {
        if (!(bSplit || bMerge) || !(std::string(pszType) == "xfs" ? o.bXfs : o.bBtrfs)) continue;
        std::fprintf(stderr, "making a %s file system\n", pszType);
        const std::string where = disk.strDir + "/" + pszType;
        g_loops.push_back(std::make_unique<CLoopMedium>(pszType, where + ".img", where, nImage));
        CLoopMedium& loop = *g_loops.back();
        if (!loop.IsMounted()) {
            f.media.push_back({pszType, "not measured: " + loop.Why()});
            continue;
        }
        f.media.push_back({pszType, loop.Describe() + " (" + SizeText(nImage) + ")"});
        Medium m{pszType, where + "/data", true, true};
        EmptyFolder(m.strDir);
        for (uint64_t n : o.sharingSizes) RunCopyCases(h, prog, m, n, bSplit, bMerge, f.cases);
        if (Wanted(o, "cancel")) f.cancels.push_back(RunCancelCase(h, prog, m, o.nCancelSize));
        loop.Release();
    }

    if (Wanted(o, "memory"))
        for (uint64_t n : o.memorySizes) f.memory.push_back(MeasureMemory(h, prog, tmpfs, n, f.cases));

    if (Wanted(o, "ui")) f.ui = RunUiCase(h, prog, tmpfs, o.nUiSize);

    if (Wanted(o, "startup")) f.startup = RunStartup(h, prog, tmpfs);

    if (Wanted(o, "durability") && o.bDisk)
        f.strDurability = DurabilitySection(h, prog, disk, std::min(o.sizes.back(), GiB));

    if (Wanted(o, "cancel"))
        for (const Medium& m : {tmpfs, disk})
            if (m.bDisk ? o.bDisk : o.bTmpfs) f.cancels.push_back(RunCancelCase(h, prog, m, o.nCancelSize));

    // The language reader's load time over file sizes, from its own program.
    if (Wanted(o, "ini") && ::access(prog.strIni.c_str(), X_OK) == 0) {
        std::vector<std::string> args{prog.strIni, "--dir", tmpfs.strDir};
        if (o.bSmoke) args.push_back("--smoke");
        ChildResult r = Timed(args);
        f.strIni = r.Ok() ? r.strOutput : "The load runs failed: " + r.strOutput + "\n";
        if (!r.Ok()) {
            h.bFailed = true;
            h.failures.push_back("ini: the load runs failed");
        }
    }

    if (Wanted(o, "evidence") && o.bEvidence)
        f.strEvidence = EvidenceSection(h, prog, tmpfs, std::min<uint64_t>(256 * MiB, o.sizes.front()));

    f.dMinutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count() / 60;

    if (!WriteReport(o, ComposeReport(o, h, prog, f))) return 3;
    return h.bFailed ? 1 : 0;
}
