/*
 * Creates benchmark source files, checks split and merged results against their originals, and
 * flushes, empties or measures the page cache. Both checks walk one large file through a single
 * descriptor while SameBytes compares the next stretch of it with one chip, so the chips must be
 * visited in order. A failed check returns false and puts the reason in strWhy. FileSize reports
 * failure as UINT64_MAX, which its callers test for before they use a size.
 */
#include "BenchFiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A multiple of 8, so the 64-bit words of MakeSourceFile fill a chunk exactly.
constexpr size_t CHUNK = 1 << 20;

// write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated; after any other error part of the data may already be
// written.
bool WriteAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Reads up to n bytes, fewer only at the end of the file; -1 on error.
ssize_t ReadFull(int fd, unsigned char* p, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            // An error loses the count of bytes already read, so a caller cannot mistake it for
            // the end of the file.
            return -1;
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return ssize_t(done);
}

// Closes the descriptor on every way out of a scope. It may hold the -1 of a failed open, which is
// not closed. Do not copy one: both copies would close the same descriptor.
struct Fd {
    explicit Fd(int n) : fd(n) {}
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

// Compares nBytes of a (from its current offset) with the whole of file b; b must have exactly
// nBytes.
bool SameBytes(int fdA, const std::string& b, uint64_t nBytes, bool bCompareBytes, std::string& strWhy)
{
    uint64_t nSize = FileSize(b);
    if (nSize == UINT64_MAX) {
        strWhy = b + " is missing";
        return false;
    }
    if (nSize != nBytes) {
        strWhy = b + " has " + std::to_string(nSize) + " bytes, " + std::to_string(nBytes) + " expected";
        return false;
    }
    if (!bCompareBytes) {
        // Even when only sizes are compared, the offset moves past this chip, as reading would
        // have moved it, so the next chip starts at the right place.
        if (fdA >= 0) ::lseek(fdA, off_t(nBytes), SEEK_CUR);
        return true;
    }
    Fd fdB(::open(b.c_str(), O_RDONLY | O_CLOEXEC));
    if (fdB.fd < 0) {
        strWhy = b + " will not open";
        return false;
    }
    std::unique_ptr<unsigned char[]> bufA(new unsigned char[CHUNK]);
    std::unique_ptr<unsigned char[]> bufB(new unsigned char[CHUNK]);
    uint64_t nLeft = nBytes;
    while (nLeft > 0) {
        // A chip of 2.5 MiB is compared in steps of 1 MiB, 1 MiB and 0.5 MiB. An empty chip skips
        // the loop and matches.
        size_t n = size_t(std::min<uint64_t>(CHUNK, nLeft));
        if (ReadFull(fdA, bufA.get(), n) != ssize_t(n) || ReadFull(fdB.fd, bufB.get(), n) != ssize_t(n)) {
            strWhy = "short read comparing " + b;
            return false;
        }
        if (std::memcmp(bufA.get(), bufB.get(), n) != 0) {
            strWhy = b + " differs from what it should hold";
            return false;
        }
        nLeft -= n;
    }
    return true;
}

}  // namespace

// The number has at least two digits: 7 gives ".D07" and 100 gives ".D100".
std::string ChipName(const std::string& base, unsigned nIndex)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, ".D%02u", nIndex);
    return base + sz;
}

bool MakeSourceFile(const std::string& path, uint64_t nBytes)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.fd < 0) return false;
    std::vector<uint64_t> buf(CHUNK / 8);
    // The start value depends on the size alone, so equal sizes give identical files. The shifts
    // below would keep a state of zero at zero forever.
    uint64_t x = 0x9E3779B97F4A7C15ull ^ nBytes;
    for (uint64_t done = 0; done < nBytes;) {
        // The state carries on from chunk to chunk, so the file does not simply repeat its first
        // MiB.
        for (auto& w : buf) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            w = x;
        }
        size_t n = size_t(std::min<uint64_t>(CHUNK, nBytes - done));
        if (!WriteAll(fd.fd, reinterpret_cast<const unsigned char*>(buf.data()), n)) return false;
        done += n;
    }
    // Success means the data has been flushed, leaving no writeback of this file to disturb later
    // work.
    return ::fsync(fd.fd) == 0;
}

bool EmptyFolder(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) std::filesystem::remove_all(entry.path(), ec);
    return !ec;
}

bool RemoveTree(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return !ec;
}

bool RemoveFile(const std::string& path)
{
    // A file that is already gone counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

uint64_t FileSize(const std::string& path)
{
    struct stat st;
    // Zero is a valid size, so failure needs a value of its own.
    if (::stat(path.c_str(), &st) != 0) return UINT64_MAX;
    return uint64_t(st.st_size);
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool ChipsMatchSource(const std::string& source, const std::string& base, unsigned nChips, uint64_t nChipBytes,
                      bool bCheckHeader, bool bCompareBytes, std::string& strWhy)
{
    uint64_t nSize = FileSize(source);
    Fd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0 || nSize == UINT64_MAX) {
        strWhy = source + " will not open";
        return false;
    }
    uint64_t nLeft = nSize;
    for (unsigned i = 1; i <= nChips; ++i) {
        // With 10 source bytes and chips of 4, three chips must hold 4, 4 and 2. A fourth would
        // have to exist and be empty; with only two, the 2 bytes left over fail the test below.
        uint64_t n = std::min(nChipBytes, nLeft);
        if (!SameBytes(fd.fd, ChipName(base, i), n, bCompareBytes, strWhy)) return false;
        nLeft -= n;
    }
    if (nLeft != 0) {
        strWhy = std::to_string(nLeft) + " bytes of the source are in no chip";
        return false;
    }
    // Only the next number is looked for, which catches a set that runs on past nChips.
    if (FileExists(ChipName(base, nChips + 1))) {
        strWhy = "an extra chip " + ChipName(base, nChips + 1);
        return false;
    }
    if (bCheckHeader) {
        Fd hdr(::open((base + ".DQK").c_str(), O_RDONLY | O_CLOEXEC));
        unsigned char b[5] = {};
        // Five bytes are asked for so that a header longer than four is noticed. The count is
        // stored low byte first: 300 is 2C 01 00 00.
        if (hdr.fd < 0 || ReadFull(hdr.fd, b, 5) != 4 ||
            (unsigned(b[0]) | unsigned(b[1]) << 8 | unsigned(b[2]) << 16 | unsigned(b[3]) << 24) != nChips) {
            strWhy = "the header chip does not hold " + std::to_string(nChips);
            return false;
        }
    }
    return true;
}

bool OutputMatchesChips(const std::string& output, const std::string& base, unsigned nChips, bool bCompareBytes,
                        std::string& strWhy)
{
    uint64_t nTotal = 0;
    for (unsigned i = 1; i <= nChips; ++i) {
        uint64_t n = FileSize(ChipName(base, i));
        if (n == UINT64_MAX) {
            strWhy = ChipName(base, i) + " is missing";
            return false;
        }
        nTotal += n;
    }
    // This total is the whole test when bytes are not compared. A missing output fails here too,
    // as its size reads UINT64_MAX.
    if (FileSize(output) != nTotal) {
        strWhy = output + " has " + std::to_string(FileSize(output)) + " bytes, " + std::to_string(nTotal) +
                 " expected";
        return false;
    }
    if (!bCompareBytes) return true;
    Fd fd(::open(output.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) {
        strWhy = output + " will not open";
        return false;
    }
    for (unsigned i = 1; i <= nChips; ++i)
        if (!SameBytes(fd.fd, ChipName(base, i), FileSize(ChipName(base, i)), true, strWhy)) return false;
    return true;
}

double SyncFileSystem(const std::string& path)
{
    auto t0 = std::chrono::steady_clock::now();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd >= 0) ::syncfs(fd.fd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Returns the share of pages still cached after the attempt, from 0 to 1. Each file is synced
// before the advice because the kernel drops only clean pages; the length 0 there means up to the
// end of the file.
double EvictFromCache(const std::string& dir)
{
    uint64_t nPages = 0, nResident = 0;
    long nPage = ::sysconf(_SC_PAGESIZE);
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        Fd fd(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.fd < 0) continue;
        ::fdatasync(fd.fd);
        ::posix_fadvise(fd.fd, 0, 0, POSIX_FADV_DONTNEED);
        uint64_t nSize = FileSize(entry.path());
        // A mapping of length 0 is refused, so empty files are left out of the count.
        if (nSize == 0 || nSize == UINT64_MAX) continue;
        void* p = ::mmap(nullptr, nSize, PROT_READ, MAP_SHARED, fd.fd, 0);
        if (p == MAP_FAILED) continue;
        // Rounded up to whole pages: 10,000 bytes in pages of 4096 take 3.
        size_t n = size_t((nSize + uint64_t(nPage) - 1) / uint64_t(nPage));
        std::vector<unsigned char> vec(n);
        if (::mincore(p, nSize, vec.data()) == 0) {
            nPages += n;
            // Only the lowest bit says whether the page is resident; the others are reserved.
            for (unsigned char c : vec) nResident += c & 1;
        }
        ::munmap(p, nSize);
    }
    return nPages ? double(nResident) / double(nPages) : 0;
}

bool CanDropCaches()
{
    return ::geteuid() == 0 && ::access("/proc/sys/vm/drop_caches", W_OK) == 0;
}

// The sync comes first because dirty pages cannot be dropped. Writing 3 frees the page cache
// together with cached directory entries and inodes, for the whole system.
bool DropCaches()
{
    ::sync();
    Fd fd(::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC));
    return fd.fd >= 0 && ::write(fd.fd, "3\n", 2) == 2;
}
