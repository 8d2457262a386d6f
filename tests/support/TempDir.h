#pragma once
// A temporary folder that lives as long as the object, and small helpers for files in it.

#include "framework/core/CString.h"

#include <cstdint>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    CString cfile(const std::string& name) const { return CString::FromUtf8(file(name)); }
    CString cpath() const { return CString::FromUtf8(m_path); }

private:
    std::string m_path;
};

// Bytes whose value depends on their offset, so that any misplaced block shows.
std::vector<unsigned char> PatternBytes(uint64_t nSize, uint64_t nSeed = 1);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
// A file of nSize pattern bytes, written in pieces (works for sizes beyond memory).
void WritePatternFile(const std::string& path, uint64_t nSize, uint64_t nSeed = 1);
std::vector<unsigned char> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Damages one byte of a file in place: the byte at nAt, XOR nMask.
void FlipByte(const std::string& path, uint64_t nAt, unsigned char nMask = 0x5A);
uint64_t FileSize(const std::string& path);
// Runs a shell command, returns its exit status.
int Shell(const std::string& command);
