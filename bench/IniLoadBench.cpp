// tarvex_bench_ini: how the language reader's load time grows with the size of the file.
//
//   tarvex_bench_ini [--smoke] [--max-kib N] [--runs N] [--dir FOLDER]
//
// Writes generated UTF-16 LE INI files of doubling size into a temporary folder (in $TMPDIR, or
// FOLDER), loads each with CIniReader a few times and prints a markdown table to stdout: the
// best wall time per file and per thousand keys, for two shapes of file: every key in one section,
// and many sections of ten keys each. A load that grows linearly keeps the per-key column flat.
// --smoke stops at 64 KiB and loads once. Exit status 0 when every load read every key.

#include "lang/CIniReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Shape {
    const char* pszName;
    int nKeysPerSection;  // 0: all keys in one section
};

struct Generated {
    std::string strPath;
    long long nBytes = 0;
    int nKeys = 0;
    int nSections = 0;
};

// A file of about nTargetBytes: a byte-order mark, then headers and "keyNNNNNNN=value NNNNNNN"
// entries with CR LF, like a language file but longer.
Generated Generate(const std::string& strPath, long long nTargetBytes, const Shape& shape)
{
    std::u16string text(1, u'\uFEFF');
    Generated g;
    g.strPath = strPath;
    auto append = [&](const std::string& s) { text.append(s.begin(), s.end()); };
    char line[96];
    while ((long long)(text.size() * 2) < nTargetBytes) {
        if (g.nKeys == 0 || (shape.nKeysPerSection > 0 && g.nKeys % shape.nKeysPerSection == 0)) {
            std::snprintf(line, sizeof line, "[Section %07d]\r\n", g.nSections++);
            append(line);
        }
        std::snprintf(line, sizeof line, "key%07d=value %07d\r\n", g.nKeys, g.nKeys);
        append(line);
        ++g.nKeys;
    }
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    for (char16_t u : text) {
        out.put(char(u & 0xFF));
        out.put(char(u >> 8));
    }
    g.nBytes = (long long)text.size() * 2;
    return g;
}

// Best wall time of nRuns loads into a fresh reader, in seconds; negative when a load failed or
// lost keys.
double TimeLoad(const Generated& g, int nRuns)
{
    double dBest = -1;
    for (int i = 0; i < nRuns; ++i) {
        CIniReader reader;
        reader.SetFilePath(CString::FromUtf8(g.strPath));
        Clock::time_point t0 = Clock::now();
        BOOL bLoaded = reader.Load();
        double d = std::chrono::duration<double>(Clock::now() - t0).count();
        int nHeld = 0;
        for (int s = 0; s < reader.GetSectionCount(); ++s) nHeld += int(reader.GetSection(s).m_keys.size());
        if (!bLoaded || nHeld != g.nKeys) return -1;
        if (dBest < 0 || d < dBest) dBest = d;
    }
    return dBest;
}

void Usage()
{
    std::fprintf(stderr, "usage: tarvex_bench_ini [--smoke] [--max-kib N] [--runs N] [--dir FOLDER]\n");
}

}  // namespace

int main(int argc, char** argv)
{
    long long nMaxKiB = 4096;
    int nRuns = 3;
    std::string strDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--smoke") {
            nMaxKiB = 64;
            nRuns = 1;
        } else if (a == "--max-kib" && i + 1 < argc) {
            nMaxKiB = std::atoll(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            nRuns = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--dir" && i + 1 < argc) {
            strDir = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }

    std::error_code ec;
    const std::filesystem::path base = strDir.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(strDir);
    char szTemplate[4096];
    std::snprintf(szTemplate, sizeof szTemplate, "%s/tarvex-bench-ini.XXXXXX", base.c_str());
    if (!::mkdtemp(szTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string strWork = szTemplate;

    const Shape shapes[] = {{"one section", 0}, {"10 keys per section", 10}};
    bool bOk = true;
    std::printf("| file | shape | keys | sections | load (best of %d) | per 1000 keys |\n", nRuns);
    std::printf("|---:|---|---:|---:|---:|---:|\n");
    for (const Shape& shape : shapes) {
        for (long long nKiB = 16; nKiB <= nMaxKiB; nKiB *= 2) {
            Generated g = Generate(strWork + "/bench.lang", nKiB * 1024, shape);
            double d = TimeLoad(g, nRuns);
            std::filesystem::remove(g.strPath, ec);
            if (d < 0) {
                std::printf("| %lld KiB | %s | %d | %d | failed | |\n", nKiB, shape.pszName, g.nKeys, g.nSections);
                bOk = false;
                continue;
            }
            std::printf("| %lld KiB | %s | %d | %d | %.2f ms | %.3f ms |\n", nKiB, shape.pszName, g.nKeys, g.nSections,
                        d * 1e3, d * 1e6 / g.nKeys);
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(strWork, ec);
    return bOk ? 0 : 1;
}
