/*
 * Gives a test its own folder and fills, reads, damages and measures files by plain path. The
 * folder is made on construction and removed with its contents on destruction, so paths from
 * file() are good only while the object lives. Failed writes throw, whereas reading or sizing a
 * missing file yields empty bytes or 0.
 */
#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tarvex-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp fills in the X's in place, so it needs a writable, null-terminated buffer.
    buf.push_back(0);
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& name) const
{
    return m_path + "/" + name;
}

std::vector<unsigned char> PatternBytes(uint64_t nSize, uint64_t nSeed)
{
    std::vector<unsigned char> v(nSize);
    // Bits 3 to 10 of the sum: the product alone repeats every 2048 bytes, and i >> 16 shifts it
    // each 64 KiB. With seed 1, byte 1 is 2654435762 >> 3, cut to 0x36.
    for (uint64_t i = 0; i < nSize; ++i) v[i] = (unsigned char)((i * 2654435761u + nSeed + (i >> 16)) >> 3);
    return v;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WritePatternFile(const std::string& path, uint64_t nSize, uint64_t nSeed)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint64_t piece = 1 << 20;
    std::vector<unsigned char> buf(piece);
    for (uint64_t off = 0; off < nSize; off += piece) {
        uint64_t n = std::min(piece, nSize - off);
        for (uint64_t i = 0; i < n; ++i) {
            // The offset in the whole file, not the piece, keeps these bytes equal to
            // PatternBytes.
            uint64_t k = off + i;
            buf[i] = (unsigned char)((k * 2654435761u + nSeed + (k >> 16)) >> 3);
        }
        out.write(reinterpret_cast<const char*>(buf.data()), std::streamsize(n));
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    // One bulk read per piece: a byte-at-a-time read takes minutes on big files in sanitizer builds.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    const size_t piece = 1 << 20;
    while (in) {
        size_t n = bytes.size();
        bytes.resize(n + piece);
        in.read(reinterpret_cast<char*>(bytes.data() + n), std::streamsize(piece));
        // Trims to what arrived; a file of exactly 1 MiB takes a second pass that adds nothing.
        bytes.resize(n + size_t(in.gcount()));
    }
    return bytes;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link exists here, though FileSize gives 0.
    return ::lstat(path.c_str(), &st) == 0;
}

uint64_t FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

int Shell(const std::string& command)
{
    int r = std::system(command.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

void FlipByte(const std::string& path, uint64_t nAt, unsigned char nMask)
{
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(std::streamoff(nAt));
    char c = 0;
    f.get(c);
    // Reading moved the position on, so go back to overwrite the same byte.
    f.seekp(std::streamoff(nAt));
    f.put(char(c ^ char(nMask)));
}
