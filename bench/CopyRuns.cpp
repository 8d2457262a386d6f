#include "CopyRuns.h"

#include "BenchFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unistd.h>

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
    if (!h.MakeSource(source, nSize)) return;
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
        // The command-line front end on the same workers, when it is built.
        if (::access(prog.strCli.c_str(), X_OK) == 0)
            cs.push_back({"tarvex-cli",
                          [&] {
                              return Timed({prog.strCli, "split", source, "--size", std::to_string(o.nChipMiB), "--to",
                                            outDir});
                          },
                          verify(true), false});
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
        if (::access(prog.strCli.c_str(), X_OK) == 0)
            cs.push_back({"tarvex-cli", [&] { return Timed({prog.strCli, "merge", chipBase + ".DQK", "--to", outDir}); },
                          verify, false});
        CopyCase cc{"merge", m, nSize, nChips, {}};
        cc.series = h.Alternate("merge " + label, m, cs, [&] { RemoveFile(output); });
        cases.push_back(cc);
        RemoveTree(chipDir);
    }
    EmptyFolder(outDir);
    RemoveFile(source);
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
std::string CoreutilsTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets)
{
    bool bCli = false;
    for (const auto& c : cases) bCli |= c.series.size() > 3;
    std::ostringstream t;
    t << "| Operation | Medium | Size | Worker process | Bare loop process | coreutils process | Worker/coreutils | "
         "Bare/coreutils |"
      << (bCli ? " tarvex-cli process | tarvex-cli/coreutils |" : "") << "\n";
    t << "|---|---|---|---|---|---|---|---|" << (bCli ? "---|---|" : "") << "\n";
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
          << cell(w) << " | " << cell(b) << " | " << cell(u) << " | " << ratio(w) << " | " << ratio(b) << " |";
        if (bCli) {
            if (c.series.size() > 3) t << " " << cell(c.series[3]) << " | " << ratio(c.series[3]) << " |";
            else t << " n/a | n/a |";
        }
        t << "\n";
        // Where the kernel shares extents, coreutils split still copies and cat shares them too.
        const double dWant = !c.medium.bShares ? 1.0 : c.strOp == "split" ? 20.0 : 0.5;
        const double r = w.Ok() && u.Ok() ? u.MedianProcess() / w.MedianProcess() : NAN;
        targets.push_back({c.strOp + " worker vs " + u.strName + ", " + c.medium.strName + ", " + SizeText(c.nSize) +
                               " (≥ " + Fmt(dWant < 1 ? "%.1f" : "%.0f", dWant) + ")",
                           Ratio(r), r >= dWant});
    }
    return t.str();
}

std::string SpaceTable(const std::vector<CopyCase>& cases, std::vector<Target>& targets)
{
    std::ostringstream t;
    t << "| Operation | Medium | Size | Worker | Bare loop | coreutils |\n|---|---|---|---|---|---|\n";
    auto mib = [](const Series& s) {
        const long long n = s.MaxSpace();
        return n == kNoSpace || !s.Ok() ? std::string("n/a") : Fmt("%.2f MiB", double(n) / MiB);
    };
    for (const auto& c : cases) {
        t << "| " << c.strOp << " | " << c.medium.strName << " | " << SizeText(c.nSize) << " | " << mib(c.series[0])
          << " | " << mib(c.series[1]) << " | " << mib(c.series[2]) << " |\n";
        if (!c.medium.bShares) continue;
        const long long n = c.series[0].MaxSpace();
        const std::string what = c.strOp == "split" ? "chip set" : "merged file";
        targets.push_back({"extra space of the worker's " + what + ", " + c.medium.strName + ", " + SizeText(c.nSize) +
                               " (≤ 1 MiB)",
                           n == kNoSpace ? "n/a" : Fmt("%.2f MiB", double(n) / MiB), n != kNoSpace && n <= (long long)MiB});
    }
    return t.str();
}
