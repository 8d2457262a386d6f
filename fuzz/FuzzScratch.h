#pragma once
// What every fuzz target needs around its input: an invariant check that stops the run, and a
// scratch folder of its own to write files into.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline void Check(bool bOk, const char* pszWhat)
{
    if (bOk) return;
    std::fprintf(stderr, "invariant broken: %s\n", pszWhat);
    std::abort();
}

// $TMPDIR, else memory (/dev/shm): every input rewrites files, which a disk would turn into
// write-back on each close.
inline std::string ScratchRoot()
{
    const char* pszTmp = std::getenv("TMPDIR");
    if (pszTmp && *pszTmp) return pszTmp;
    struct stat st;
    return ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
}

// The program's one scratch folder, made on first use (pszName marks it) and removed at exit.
inline const std::string& ScratchFolder(const char* pszName)
{
    static const std::string folder = [pszName] {
        std::string path = ScratchRoot() + "/tarvex-fuzz-" + pszName + ".XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
        // A copy made before the handler is registered, so it outlives the handler's run.
        static std::string s_path = path;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(s_path, ec);
        });
        return path;
    }();
    return folder;
}

// Creates or truncates path and writes all of data to it.
inline void WriteScratchFile(const std::string& path, const uint8_t* data, size_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Check(fd >= 0, "a scratch file opens");
    for (size_t nDone = 0; nDone < size;) {
        ssize_t n = ::write(fd, data + nDone, size - nDone);
        Check(n > 0, "a scratch file is written");
        nDone += size_t(n);
    }
    ::close(fd);
}
