/*
 * Builds two report sections by running the worker, a bare loop and, for the system call counts,
 * coreutils as child processes under tracers, and turning what the tracers print into markdown
 * tables. Both sections follow one path: make a source on the medium, empty the output folder
 * before each run, do the splits, let the worker cut one set of chips for the merges to read, then
 * remove the chips and the source. One parser reads the strace summaries for both. When strace or
 * the source cannot be had, a section returns a sentence in place of its table.
 */
#include "Evidence.h"

#include "BenchFiles.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace {

// The per-call rows of an strace -c summary, split into words: % time, seconds, usecs/call, calls,
// [errors], syscall. The heading, the rules and the total are left out.
std::vector<std::vector<std::string>> StraceSummaryRows(const std::string& strPath)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(strPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::vector<std::string> w;
        std::string x;
        while (f >> x) w.push_back(x);
        // The size test comes first because a blank line yields no words, and w[0] would not
        // exist. A row has five words, or six when some calls failed. The error count stands
        // between the calls and the name, so w[3] is the call count and w.back() the name in
        // either form.
        if (w.size() < 5 || w[0].find('%') != std::string::npos || w[0][0] == '-' || w.back() == "total") continue;
        rows.push_back(std::move(w));
    }
    return rows;
}

// bOk tells a failed run from one that never made a given call: in both cases the call is absent
// from the map.
struct SyscallCounts {
    bool bOk = false;
    std::map<std::string, long> calls;
};

// Runs argv under strace with -f, so calls made by threads and child processes count too. strace
// exits with the status of the program it traced, so a failure of either one gives bOk false and
// an empty map.
SyscallCounts StraceCount(const std::vector<std::string>& argv, const std::string& strStdoutFile,
                          const std::string& strScratch)
{
    SyscallCounts sc;
    std::string out = strScratch + "/strace.txt";
    std::vector<std::string> a{"strace", "-f", "-c", "-o", out};
    a.insert(a.end(), argv.begin(), argv.end());
    ChildOptions co;
    // cat delivers its result on standard output, so its row names a file; what the other programs
    // print is dropped.
    co.strStdoutFile = strStdoutFile.empty() ? "/dev/null" : strStdoutFile;
    ChildResult r = RunChild(a, co);
    if (!r.Ok()) return sc;
    for (const auto& w : StraceSummaryRows(out)) sc.calls[w.back()] = std::atol(w[3].c_str());
    RemoveFile(out);
    sc.bOk = true;
    return sc;
}

// Instructions that the program itself executes per block (user space; the kernel's copy is not
// counted), from callgrind runs at two sizes so that start-up and per-chip costs cancel out.
std::string InstructionsPerBlock(const Programs& prog, const Medium& m)
{
    if (::access("/usr/bin/valgrind", X_OK) != 0) return "valgrind is not installed: no instruction counts.\n";
    uint64_t nSmall = 16 * MiB;
    uint64_t nLarge = 64 * MiB;
    unsigned nChipMiB = 8;
    std::string outDir = m.strDir + "/out";
    std::string chipDir = m.strDir + "/chips";
    std::string log = m.strDir + "/callgrind.log";
    // Returns the instruction total that callgrind writes to its log, or NAN when the run fails or
    // the log has no such line. The profile goes to /dev/null because only the total is used.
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
            // The marker is 11 characters long, so parsing starts right behind its colon; atof
            // skips the blanks.
            if (at != std::string::npos) n = std::atof(line.c_str() + at + 11);
        }
        RemoveFile(log);
        return n;
    };
    struct Counts {
        double dWorkerSplit, dBareSplit, dWorkerMerge, dBareMerge;
    };
    // Takes all four counts at one source size. A count that could not be taken stays NAN, and all
    // four do when the source cannot be made.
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
        // The worker takes a folder and a chip size in MiB; the bare loop takes a base path, the
        // number of chips and the blocks per chip, here 8 MiB / 64 KiB = 128.
        c.dBareSplit = collected({prog.strBare, "split", source, outDir + "/" + name, std::to_string(nChips),
                                  std::to_string(uint64_t(nChipMiB) * MiB / BLOCK)});
        EmptyFolder(chipDir);
        // The merges need chips that outlast the emptying of outDir, so an uncounted worker run
        // cuts them into a folder of their own, and both merges read the same set.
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
    // 64 MiB less 16 MiB is 768 blocks of 64 KiB. If the small run took 5,000,000 instructions and
    // the large one 5,768,000, the cell shows 1000.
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

}  // namespace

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
    // Tested before the source is made, so this early return leaves no file behind.
    if (::access("/usr/bin/strace", X_OK) != 0) return "strace is not installed: no system call counts.\n";
    if (!MakeSourceFile(source, nSize)) return "could not make the source.\n";

    struct Row {
        std::string strName;
        std::vector<std::string> argv;
        std::string strStdout;
    };
    // The coreutils suffixes have two digits and start at 01, so that row can succeed with at most
    // 99 chips.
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
    // cat joins its arguments in the order given, so the names must run from chip 1 up to nChips.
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
         "fadvise64 | ftruncate | fsync | fdatasync | rename |\n";
    t << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    auto emit = [&](const Row& r) {
        SyscallCounts sc = StraceCount(r.argv, r.strStdout, m.strDir);
        if (!sc.bOk) {
            t << "| " << r.strName << " | failed ||||||||||||||\n";
            return;
        }
        // A call missing from the summary was not made and counts as 0; testing first keeps the
        // lookup from adding it to the map.
        auto n = [&](const char* k) { return sc.calls.count(k) ? sc.calls[k] : 0L; };
        long nReads = n("read");
        // 1 GiB read in 16,384 calls shows 65,536 bytes per read; with no reads the cell is n/a,
        // which avoids a division by zero. The three rename calls are summed because which one a
        // program ends in depends on its C library and platform.
        t << "| " << r.strName << " | " << nReads << " | " << n("write") << " | "
          << (nReads > 0 ? std::to_string(nSize / uint64_t(nReads)) : std::string("n/a")) << " | "
          << n("copy_file_range") << " | " << n("sendfile") << " | " << n("splice") << " | " << n("futex") << " | "
          << n("openat") << " | " << n("flock") << " | " << n("fadvise64") << " | " << n("ftruncate") << " | "
          << n("fsync") << " | " << n("fdatasync") << " | " << n("rename") + n("renameat") + n("renameat2") << " |\n";
    };
    for (const auto& r : rows) {
        EmptyFolder(outDir);
        emit(r);
    }
    // Cut outside the counting and used by all three merges; only outDir is emptied between them.
    EmptyFolder(chipDir);
    RunChild({prog.strWorker, "split", source, chipDir, std::to_string(o.nChipMiB)});
    for (const auto& r : merges) {
        EmptyFolder(outDir);
        emit(r);
    }
    EmptyFolder(outDir);
    RemoveTree(chipDir);
    RemoveFile(source);

    // This makes eight runs under valgrind, each far slower than a plain one; a smoke run goes
    // without them.
    if (!o.bSmoke) t << "\n" << InstructionsPerBlock(prog, m);

    // The price of one progress message, next to the price of one block.
    ChildResult p = RunChild({prog.strWorker, "posts", "1000000"});
    // 80,000,000 ns over 1,000,000 posts would print as 80 ns. If the run fails, only this
    // paragraph is left out.
    if (p.Ok()) {
        double ns = p.Number("post_total_ns") / p.Number("posts");
        t << "\nOne PostMessage to a headless target (handle lookup under the table's lock, the target's lock, a "
             "counter): "
          << Fmt("%.0f", ns) << " ns, measured over 1,000,000 posts on one thread.\n";
    }
    return t.str();
}


// Runs each row once. The process time already contains the worker's own flushes, so the last
// column adds just the write-back still left, which puts programs that flush and programs that do
// not on the same footing.
std::string DurabilitySection(Harness& h, const Programs& prog, const Medium& m, uint64_t nSize)
{
    if (::access("/usr/bin/strace", X_OK) != 0) return "strace is not installed: no flush times.\n";
    const Options& o = h.opt;
    const uint64_t nChipBytes = uint64_t(o.nChipMiB) * MiB;
    const unsigned nChips = ChipsFor(nSize, nChipBytes);
    const std::string name = "durability.bin";
    const std::string source = m.strDir + "/" + name;
    const std::string outDir = m.strDir + "/out";
    const std::string chipDir = m.strDir + "/chips";
    const std::string chipBase = chipDir + "/" + name;
    const std::string output = outDir + "/" + name;
    const std::string log = m.strDir + "/flushes.txt";
    if (!MakeSourceFile(source, nSize)) return "could not make the source.\n";

    struct Row {
        std::string strName;
        std::vector<std::string> argv;
        bool bTraced;
    };
    const std::vector<Row> rows{
        {"worker split", {prog.strWorker, "split", source, outDir, std::to_string(o.nChipMiB)}, true},
        {"bare split", {prog.strBare, "split", source, outDir + "/" + name, std::to_string(nChips), std::to_string(nChipBytes / BLOCK)}, false},
        {"worker merge", {prog.strWorker, "merge", chipBase, std::to_string(nChips), output}, true},
        {"bare merge", {prog.strBare, "merge", chipBase, std::to_string(nChips), output}, false},
    };
    std::ostringstream t;
    t << "| Run | Flush calls (fsync, fdatasync) | Time in them | Process | Write-back after it (syncfs) | Process + write-back |\n"
         "|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        // The row's name is the switch that cuts the chips, and the bare merge after it reads the
        // same set, so both the name and the order of the rows matter.
        if (r.strName == "worker merge") {
            EmptyFolder(chipDir);
            RunChild({prog.strWorker, "split", source, chipDir, std::to_string(o.nChipMiB)});
        }
        EmptyFolder(outDir);
        // Settling follows the preparation, so that on a disk the write-back of freshly cut chips
        // is not charged to the timed run.
        h.Settle(m);
        // Only the flushes stop under the tracer (seccomp), so the copy runs at its own pace.
        std::vector<std::string> argv = r.argv;
        if (r.bTraced) {
            // With -w strace sums wall time; its default, system CPU time, would miss most of a
            // flush, which is spent waiting. --seccomp-bpf takes effect only together with -f.
            std::vector<std::string> a{"strace", "-f", "--seccomp-bpf", "-c", "-w", "-e", "trace=fsync,fdatasync", "-o", log};
            argv.insert(argv.begin(), a.begin(), a.end());
        }
        ChildResult cr = Timed(argv);
        // Measured directly after the run: work in between would give the kernel time to write in
        // the background, and the remainder would look smaller.
        const double dSync = SyncFileSystem(m.strDir);
        long nCalls = 0;
        double dFlush = 0;
        if (r.bTraced) {
            // w[1] holds seconds and w[3] calls, with one row for each kind of flush. Flushes that
            // overlap on several threads are added up, so the sum can exceed the time that passed.
            for (const auto& w : StraceSummaryRows(log)) {
                dFlush += std::atof(w[1].c_str());
                nCalls += std::atol(w[3].c_str());
            }
            RemoveFile(log);
        }
        // Checked after the sync and the removal of the log, so a failed run leaves neither to the
        // next row.
        if (!cr.Ok()) {
            t << "| " << r.strName << " | failed |||||\n";
            continue;
        }
        t << "| " << r.strName << " | " << (r.bTraced ? std::to_string(nCalls) : std::string("none")) << " | "
          << (r.bTraced ? Fmt("%.3f s", dFlush) : std::string("–")) << " | " << Fmt("%.3f s", cr.dWallSeconds) << " | "
          << Fmt("%.3f s", dSync) << " | " << Fmt("%.3f s", cr.dWallSeconds + dSync) << " |\n";
    }
    EmptyFolder(outDir);
    RemoveTree(chipDir);
    RemoveFile(source);
    return t.str();
}
