/*
 * Writes the input files of the command-line tests and inspects what the program leaves on disk.
 * The chips of a set are consecutive slices of one pattern, so a test can work out the right
 * joined file without running split. The functions keep no state between calls and pass everything
 * through the file system.
 */
#include "CliFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Two digits are a minimum: 7 gives .D07, 100 gives .D100.
std::string ChipName(const std::string& base, int i)
{
    char ext[16];
    std::snprintf(ext, sizeof ext, ".D%02d", i);
    return base + ext;
}

void WriteSparsePatternFile(const std::string& path, uint64_t nSize)
{
    { std::ofstream create(path, std::ios::binary | std::ios::trunc); }
    // Resizing needs an existing file and leaves the hole. The reopening below includes in, as out
    // alone would truncate the file again.
    fs::resize_file(path, nSize);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    const uint64_t nEdge = std::min(nSize, kMiB);
    auto head = PatternBytes(nEdge, 3);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    auto tail = PatternBytes(nEdge, 4);
    // Below 2 MiB the tail overwrites part of the head; up to 1 MiB it starts at 0 and replaces it
    // whole.
    out.seekp(std::streamoff(nSize - nEdge));
    out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
}

void WriteSet(const std::string& base, const std::vector<uint64_t>& sizes, long long nHeader)
{
    uint64_t nTotal = 0;
    for (uint64_t n : sizes) nTotal += n;
    const auto whole = PatternBytes(nTotal, 7);
    uint64_t nAt = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        WriteFile(ChipName(base, int(i + 1)), std::vector<unsigned char>(whole.begin() + long(nAt),
                                                                          whole.begin() + long(nAt + sizes[i])));
        nAt += sizes[i];
    }
    if (nHeader >= 0) {
        const uint32_t n = uint32_t(nHeader);
        // Lowest byte first: 258 becomes 02 01 00 00. The value is not checked against the number
        // of chips.
        WriteHeader(base, {(unsigned char)(n), (unsigned char)(n >> 8), (unsigned char)(n >> 16), (unsigned char)(n >> 24)});
    }
}

void WriteHeader(const std::string& base, const std::vector<unsigned char>& bytes)
{
    WriteFile(base + ".DQK", bytes);
}

std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool FilesEqual(const std::string& a, const std::string& b)
{
    // Compared here, not by a shell command line, so that any name works.
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    // Giving both ends makes files of different length unequal, even when one is the start of the
    // other.
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}
