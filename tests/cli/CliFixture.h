#pragma once
// Sets on disk for the command-line tests: sources of pattern bytes (sparse ones for the sizes
// above 4 GiB) and chip sets written by hand, so that a test of merge or verify does not rest on
// split being right.

#include "CliProcess.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t kMiB = 1048576;

// NAME.D01-style chip name of base.
std::string ChipName(const std::string& base, int i);
// A file of nSize bytes that is a hole but for pattern bytes in its first and last MiB.
void WriteSparsePatternFile(const std::string& path, uint64_t nSize);
// Writes chips base.D01… with the given sizes, cut from one pattern, and, when nHeader is not
// negative, a header chip holding it.
void WriteSet(const std::string& base, const std::vector<uint64_t>& sizes, long long nHeader);
void WriteHeader(const std::string& base, const std::vector<unsigned char>& bytes);
// The names in a folder, sorted, leaving out the runner's own capture files.
std::vector<std::string> FolderEntries(const std::string& dir);
bool FilesEqual(const std::string& a, const std::string& b);
