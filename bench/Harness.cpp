/*
 * Runs contenders in turns on a medium and collects one sample per good measured run. Each turn
 * empties the outputs, settles the medium, reads the free space, runs, syncs a disk, reads the
 * free space again and verifies. A failure goes into the series, the failure list and bFailed, so
 * the caller can go on with other cases and still report it.
 */
#include "Harness.h"

#include "BenchFiles.h"
#include "Media.h"

#include <algorithm>
#include <cstdio>

std::vector<int> g_cpus;

ChildResult Timed(const std::vector<std::string>& argv, ChildOptions co)
{
    // Replaces any CPU set the caller put in co.
    co.cpus = g_cpus;
    return RunChild(argv, co);
}

unsigned ChipsFor(uint64_t nSize, uint64_t nChipBytes)
{
    // Rounds up: 17 bytes in chips of 8 give 24 / 8 = 3, and 16 bytes give 23 / 8 = 2. An empty
    // source gives 0; nChipBytes must not be 0.
    return unsigned((nSize + nChipBytes - 1) / nChipBytes);
}

void Harness::Settle(const Medium& m)
{
    if (!m.bDisk) return;
    // Dirty pages cannot be dropped from the cache, so the sync has to precede the eviction.
    SyncFileSystem(m.strDir);
    if (opt.bDropCaches) dMostResident = std::max(dMostResident, EvictFromCache(m.strDir));
}

std::vector<Series> Harness::Alternate(const std::string& strLabel, const Medium& m, std::vector<Contender>& contenders,
                                       const std::function<void()>& prepare, int nRuns, int nWarmups)
{
    if (nRuns < 0) nRuns = opt.nRuns;
    if (nWarmups < 0) nWarmups = opt.nWarmups;
    std::vector<Series> series(contenders.size());
    for (size_t c = 0; c < contenders.size(); ++c) series[c].strName = contenders[c].strName;
    int nRounds = nWarmups + nRuns;
    for (int r = 0; r < nRounds; ++r) {
        bool bWarm = r < nWarmups;
        for (size_t c = 0; c < contenders.size(); ++c) {
            Series& s = series[c];
            // One failure takes a contender out of all later rounds; samples it already has stay.
            if (!s.strFailure.empty() || !contenders[c].run) continue;
            prepare();
            Settle(m);
            // The free space around the run, both after a write-back: what its output took.
            const long long nFreeBefore = FreeBytes(m.strDir);
            ChildResult cr = contenders[c].run();
            Sample smp;
            smp.dSync = m.bDisk ? SyncFileSystem(m.strDir) : 0;
            const long long nFreeAfter = FreeBytes(m.strDir);
            if (nFreeBefore >= 0 && nFreeAfter >= 0) smp.nSpaceBytes = nFreeBefore - nFreeAfter;
            // A contender's own flushes are in its process time; the write-back after it is kept apart.
            smp.dProcess = cr.dWallSeconds;
            smp.nRssKiB = cr.nMaxRssKiB;
            smp.dCpu = cr.dUserSeconds + cr.dSystemSeconds;
            smp.values = cr.values;
            double ns = cr.Number("copy_ns");
            // The contender's own clock stops before the sync, so the write-back is added here.
            if (contenders[c].bTimesItself && ns >= 0) smp.dCopy = ns / 1e9 + smp.dSync;
            std::string why;
            // Verification comes after the timing, so its reads cost the run nothing. Only the
            // first round, warm-up or not, asks for the full comparison.
            if (!cr.Ok()) {
                why = "exit status " + std::to_string(cr.nExitCode) + " " + cr.strOutput;
            } else if (contenders[c].verify && !contenders[c].verify(r == 0, why)) {
            } else {
                smp.bOk = true;
            }
            std::fprintf(stderr, "  %-40s %s %d/%d %-16s %8.3f s%s\n", strLabel.c_str(),
                         bWarm ? "warm-up" : "run    ", bWarm ? r + 1 : r - nWarmups + 1,
                         bWarm ? nWarmups : nRuns, s.strName.c_str(),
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

bool Harness::MakeSource(const std::string& strPath, uint64_t nBytes)
{
    if (MakeSourceFile(strPath, nBytes)) return true;
    bFailed = true;
    failures.push_back("could not make " + strPath);
    return false;
}
