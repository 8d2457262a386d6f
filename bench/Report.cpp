/*
 * Puts the finished measurements together as one Markdown text and delivers it. ComposeReport goes
 * through the sections in order and leaves out most of those without results; several table
 * functions also append to a shared list of targets, which is why the Targets section is written
 * after all of them. WriteReport prints the text and, unless told otherwise, saves it and reads it
 * back. The measurements themselves arrive in Findings, and only the machine description and the
 * closing load average are taken here.
 */
#include "Report.h"

#include "Machine.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef TARVEX_SOURCE_DIR
// Same fallback as in Options.cpp; here it decides where the handwritten notes are looked for.
#define TARVEX_SOURCE_DIR "."
#endif

// Local time to the minute, with the zone's abbreviation.
std::string Now()
{
    std::time_t t = std::time(nullptr);
    char sz[64];
    std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M %Z", std::localtime(&t));
    return sz;
}

// Builds the text in memory and writes no file. Everything goes into one string stream, so the
// order of the statements is the order of the document. Each section supplies its own heading and
// explanation, and its table comes from a helper.
std::string ComposeReport(const Options& o, const Harness& h, const Programs& prog, const Findings& f)
{
    const auto& cases = f.cases;
    const auto& memory = f.memory;
    const auto& ui = f.ui;
    const auto& startup = f.startup;
    const auto& evidence = f.strEvidence;
    const auto& strStarted = f.strStarted;
    const auto& strLoadBefore = f.strLoadBefore;
    const double dMinutes = f.dMinutes;
    const auto& cmd = o.command;
    // Filled as a side effect of the table calls below, so the rows of the Targets table follow
    // the order of those calls. A section that is left out adds no targets.
    std::vector<Target> targets;
    std::ostringstream report;

    report << "# Benchmarks\n\n";
    report << "Figures of one run of the benchmark harness (bench/), " << strStarted << ", "
           << Fmt("%.1f", dMinutes) << " minutes. Benchmarks are not tests: nothing fails on a time.\n\n";
    // The warning stands near the top so that smoke figures are not taken for results.
    if (o.bSmoke)
        report << "**Smoke run**: a few MiB, one run, no warm-up. It shows that the harness works; its figures "
                  "mean nothing.\n\n";
    report << "## Command\n\n```\n" << CommandLine(cmd) << "\n```\n\n";
    report << "`scripts/dev.sh bench` builds the default build (RelWithDebInfo) and runs the same program "
              "from build/bin; extra arguments are passed on (`--help` lists them).\n\n";
    report << "## Machine\n\n| | |\n|---|---|\n";
    // The machine is examined at this moment, so the free space in the folder rows is that at
    // composing time and not at the start of the run.
    for (const auto& l : DescribeMachine(o.strTmpfsRoot, o.strDiskRoot)) report << "| " << l.strWhat << " | " << l.strValue << " |\n";
    // One more row for each entry in f.media, labelled as a medium to set it apart from the folder
    // rows.
    for (const auto& l : f.media) report << "| " << l.strWhat << " medium | " << l.strValue << " |\n";
    // dMostResident is a fraction, so 0.0125 appears as 1.25 %. Both branches of the condition
    // must yield a std::string, which is why the second literal is wrapped.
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
    // Lists g_cpus and not the option, because the CPUs may have been chosen at the start instead
    // of being given. CPUs 2 and 3 give "2,3"; an empty list is reported as not pinned.
    for (int c : g_cpus) cpuList += (cpuList.empty() ? "" : ",") + std::to_string(c);
    report << "| CPUs of the timed runs | "
           << (g_cpus.empty() ? std::string("any (not pinned)")
                              : cpuList + " (sched_setaffinity in each child; the least busy at the start)")
           << " |\n";
    // The first figure was taken before the measurements and the second is read now, so the pair
    // brackets the run.
    report << "| Load average | " << strLoadBefore << " at the start, " << LoadAverage()
           << " at the end (other builds and test runs share this machine; their work shows here) |\n\n";

    // Apart from the inserted settings this is fixed prose, and nothing checks it against the
    // harness. Whoever changes how runs are ordered, timed, flushed or verified must change the
    // words too. The limit of 1 GiB is spelled out here as well, although the code takes it from
    // LARGE_SIZE.
    report << "## Method\n\n"
              "- Every comparison is a ratio of medians measured in the same run: the contenders take turns (A B C A B C "
              "…), "
           << o.nWarmups << " warm-up round(s) not counted, then " << o.nRuns
           << " measured rounds (sizes above 1 GiB: no warm-up, " << o.nLargeRuns
           << " rounds, and only the worker and coreutils). The paired range is the lowest and highest per-round "
              "ratio.\n"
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
              "syncfs that writes the output back is timed; it is added to the *copy* times of the worker and "
              "the bare loop (durable against durable) and kept out of the *process* times, where coreutils "
              "gets its own `sync` instead: disk-bound. xfs and btrfs: file systems made for the run on a "
              "loop device over an image on the disk, read and written with direct I/O, treated as the disk is; there "
              "a copy in the kernel (the worker's, cat's) shares the source's extents instead of copying the bytes.\n"
              "- Chip size "
           << o.nChipMiB
           << " MiB. The worker is driven by a headless message target that counts the messages; the run's "
              "waiter wakes only on the done message. The bare loop (bench/BareLoop.c) opens, reads, writes and "
              "closes the same files in the same order with one 64 KiB buffer and nothing else. coreutils: `split -b "
           << o.nChipMiB
           << "M --numeric-suffixes=1 -a 2` (the same chip names, no header chip) and `cat` of the chips. tarvex-cli, "
              "when it is built, runs `split SOURCE --size N --to DIR` and `merge NAME.DQK --to DIR` on the same "
              "workers.\n"
              "- Every output is checked: sizes after every run, every byte in the first round. The space an output "
              "took is the file system's free space (statvfs) before the run less that after it, both after a "
              "write-back.\n\n";

    // The four tables are views of the same cases, so they appear together or not at all. Three of
    // them can add targets; the cost table only shows figures.
    if (!cases.empty()) {
        report << "## Split and merge: the worker against the bare 64 KiB loop\n\nMedian copy times, throughput "
                  "in MiB/s of the source size; ratios are throughput ratios (above 1: the worker is faster). "
                  "The median and range of the per-round ratios show how much of a ratio is noise.\n\n";
        // The explanation above defines the ratio as worker throughput over that of the bare loop,
        // so a figure above 1 favours the worker. If the table's direction changes, the text has
        // to follow.
        report << CeilingTable(cases, targets) << "\n";
        report << "## Split and merge: against coreutils\n\nMedian process times (fork to wait4), throughput "
                  "ratios (above 1: the worker is faster). The worker's time includes its own flushes (every chip, "
                  "the header chip and the folder; the merged file and its folder): what it reports as finished "
                  "is on disk. coreutils promises less, so it is shown twice: as it is, and followed by `sync` of "
                  "its outputs and their folder (a second process, its time added): durable against durable. The "
                  "paired range is that of the per-round ratios worker/(coreutils + sync).\n\n";
        // Uses process times, because coreutils reports no time of its own; its ratios are
        // therefore not directly comparable with those of the table before.
        report << CoreutilsTable(cases, targets) << "\n";
        report << "## Cost per GiB\n\nMedian process time and CPU time (user + system) per GiB of the source, "
                  "and the worker's peak resident set (ru_maxrss, largest over the runs), by size: a flat column "
                  "is a cost linear in the size.\n\n";
        report << CostTable(cases) << "\n";
        report << "## Disk space of the outputs\n\nThe file system's free space before a run less that after it "
                  "(statvfs, after a write-back), largest over the runs: the chips of a split (with the header "
                  "chip), the merged file of a merge.\n\n";
        report << SpaceTable(cases, targets) << "\n";
    }
    // Holds one row for each size measured, whether taken from the copy cases or run separately by
    // MeasureMemory.
    if (!memory.empty()) {
        report << "## Peak memory\n\nPeak resident set (ru_maxrss from wait4) of each child process, largest over "
                  "its runs, tmpfs; the worker figure includes the program's libraries (its C++ runtime and what it links; no Qt).\n\n";
        report << MemoryTable(memory, targets) << "\n";
    }
    // Without a dialog run there is neither a section nor a note, unlike the start-up section,
    // which gives its reason.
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
    // Tests what was asked for and not what ran: a start-up section that was wanted but could not
    // be measured still appears with its reason, while one excluded by --only is absent.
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
            // No targets are passed, so the start-up figures are for information and are not
            // judged.
            report << StartupTable(startup) << "\n";
        }
    }
    // Durability, language file loads and the time breakdown arrive as ready-made text; an empty
    // string leaves the section out.
    if (!f.strDurability.empty()) {
        report << "## Durability\n\nEvery chip, the header chip (and its folder) and the merged file are flushed "
                  "before the worker reports: one run each on the disk, data evicted first, the worker under "
                  "`strace -f --seccomp-bpf -c -w -e trace=fsync,fdatasync` (only those calls stop), the bare "
                  "loop, which flushes nothing, as it is. The write-back after the run is the syncfs that the "
                  "ceiling table adds to the copy times.\n\n"
               << f.strDurability << "\n";
    }
    // The cancel table is the last one that can add targets.
    if (!f.cancels.empty()) {
        report << "## Cancel\n\nA split on each medium (on the disk-backed ones with the data evicted from the page "
                  "cache first), cancelled as the dialog does it, by a store of TS_CANCEL from another thread, once a "
                  "quarter of its progress messages have arrived; timed from that store to the done message. Where "
                  "the kernel shares extents a whole split can end before the cancel is stored; such runs are "
                  "counted apart.\n\n";
        report << CancelTable(f.cancels, targets) << "\n";
    }
    if (!f.strIni.empty()) {
        report << "## Language file loads\n\nThe language reader (CIniReader) loading generated UTF-16 files of "
                  "doubling size from the tmpfs, measured by bench/IniLoadBench.cpp (tarvex_bench_ini): the best "
                  "wall time of its runs per file, and per thousand keys, for every key in one section and for "
                  "sections of ten keys. A load that grows linearly keeps the per-key column flat.\n\n"
               << f.strIni << "\n";
    }
    if (!evidence.empty()) report << "## Where the time goes\n\n" << evidence << "\n";

    // Must stay below every table that receives the targets, or their rows would be missing. The
    // heading is written even when the list is empty, and WriteReport searches the saved file for
    // it.
    report << "## Targets\n\n| Target | Figure | Met |\n|---|---|---|\n";
    for (const auto& t : targets) report << "| " << t.strWhat << " | " << t.strFigure << " | " << Verdict(t.bPass) << " |\n";
    report << "\n";
    // Failures noted by the harness during the runs are listed one per line; without any, the
    // heading is dropped.
    if (!h.failures.empty()) {
        report << "## Failures\n\n";
        for (const auto& strFailure : h.failures) report << "- " << strFailure << "\n";
        report << "\n";
    }
    // Notes written by hand about the figures: kept in bench/NOTES.md and appended as they are.
    std::ifstream notes(std::string(TARVEX_SOURCE_DIR) + "/bench/NOTES.md");
    // Keep this as the last output. An empty notes file inserts nothing and sets the stream's fail
    // bit, after which further text would be lost, while str still returns what was written
    // before. A missing file is skipped.
    if (notes) report << notes.rdbuf();
    return report.str();
}

// The report goes to standard output in every case and messages go to standard error, so
// redirecting the output captures the report alone. With "-" as the target no file is touched and
// the result is true.
bool WriteReport(const Options& o, const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (o.strOutput != "-") {
        // Opening truncates an existing report, so the old text is gone even if the writing fails
        // afterwards.
        std::ofstream out(o.strOutput);
        out << text;
        // Closing flushes the buffer, so errors that show only then reach the test of out below,
        // and the file is complete before it is read back.
        out.close();
        std::ifstream back(o.strOutput);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string all((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
        // The stream state catches a failed open, write or close. The heading of the Targets table
        // stands near the end of the report, so finding it also shows that the file holds the text
        // at least that far.
        if (!out || all.find("| Target |") == std::string::npos) {
            std::fprintf(stderr, "tarvex_bench: could not write %s\n", o.strOutput.c_str());
            return false;
        }
        std::fprintf(stderr, "wrote %s\n", o.strOutput.c_str());
    }
    return true;
}
