#pragma once
// The files of a benchmark run: making sources, emptying output folders, checking that a copy
// is right, and putting a disk into a known state between runs.

#include <cstdint>
#include <string>

// A file of nBytes pseudo-random bytes (the same bytes for the same size), flushed to its disk.
bool MakeSourceFile(const std::string& path, uint64_t nBytes);

// Removes everything inside the folder (not the folder); creates it when missing.
bool EmptyFolder(const std::string& path);
bool RemoveTree(const std::string& path);
bool RemoveFile(const std::string& path);
uint64_t FileSize(const std::string& path);  // UINT64_MAX when missing
bool FileExists(const std::string& path);

// TRUE when base.D01 .. base.Dn hold exactly the bytes of source in chips of nChipBytes (the last
// one shorter), and no base.D(n+1) exists. With bCheckHeader, base.DQK must hold n.
bool ChipsMatchSource(const std::string& source, const std::string& base, unsigned nChips, uint64_t nChipBytes,
                      bool bCheckHeader, bool bCompareBytes, std::string& strWhy);
// TRUE when output holds base.D01 .. base.Dn one after the other.
bool OutputMatchesChips(const std::string& output, const std::string& base, unsigned nChips, bool bCompareBytes,
                        std::string& strWhy);

// Writes back the dirty pages of the file system that holds path (syncfs); seconds taken.
double SyncFileSystem(const std::string& path);
// Drops the pages of every file under dir from the page cache (they must be clean: sync first) and
// returns the fraction of their pages still resident afterwards, checked with mincore.
double EvictFromCache(const std::string& dir);
// Whether the page cache can be dropped (root with a writable /proc/sys/vm/drop_caches), and
// dropping it (after a sync of everything).
bool CanDropCaches();
bool DropCaches();

std::string ChipName(const std::string& base, unsigned nIndex);
