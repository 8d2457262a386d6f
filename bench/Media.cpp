/*
 * Builds a throwaway file system in steps: a sparse image file, a loop device over it, mkfs, then
 * a mount. The constructor stops at the first step that fails and leaves the reason in m_strWhy,
 * so callers must check IsMounted before they use the folder. Release undoes the steps in reverse
 * and is shared by the failure paths and the destructor.
 */
#include "Media.h"

#include "BenchFiles.h"
#include "ChildProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

CLoopMedium::CLoopMedium(const std::string& strType, const std::string& strImage, const std::string& strMountDir,
                         uint64_t nBytes)
    : m_strType(strType), m_strImage(strImage), m_strMountDir(strMountDir)
{
    // Checked first, so that without root nothing is created or run.
    if (::geteuid() != 0) {
        m_strWhy = "not root: a loop device and a mount need root";
        return;
    }
    const std::string mkfs = "/sbin/mkfs." + strType;
    if (::access(mkfs.c_str(), X_OK) != 0) {
        m_strWhy = mkfs + " is not installed (" + (strType == "xfs" ? "xfsprogs" : "btrfs-progs") + ")";
        return;
    }
    std::error_code ec;
    // An older file at the image path is deleted, so the path must belong to this object alone.
    std::filesystem::remove(strImage, ec);
    int fd = ::open(strImage.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // ftruncate sets the length without writing data, so the image takes disk space only as blocks
    // are filled.
    if (fd < 0 || ::ftruncate(fd, off_t(nBytes)) != 0) {
        if (fd >= 0) ::close(fd);
        m_strWhy = "could not make the image " + strImage;
        return;
    }
    ::close(fd);
    ChildResult loop = RunChild({"losetup", "--find", "--show", "--direct-io=on", strImage});
    if (!loop.Ok() || loop.strOutput.empty()) {
        m_strWhy = "losetup could not attach the image to a loop device";
        return;
    }
    // With --show, losetup prints the device it picked; the name is kept without its newline. From
    // here on Release has a device to detach.
    m_strDevice = loop.strOutput.substr(0, loop.strOutput.find('\n'));
    ChildOptions quiet;
    quiet.strStdoutFile = "/dev/null";
    quiet.bQuietStderr = true;
    if (!RunChild({mkfs, "-f", "-q", m_strDevice}, quiet).Ok()) {
        // The reason is put together before Release, which clears m_strDevice.
        m_strWhy = mkfs + " failed on " + m_strDevice;
        Release();
        return;
    }
    std::filesystem::create_directories(strMountDir, ec);
    if (!RunChild({"mount", "-t", strType, m_strDevice, strMountDir}, quiet).Ok()) {
        m_strWhy = "could not mount " + m_strDevice;
        Release();
        return;
    }
    m_bMounted = true;
}

CLoopMedium::~CLoopMedium()
{
    Release();
}

std::string CLoopMedium::Describe() const
{
    std::string dio;
    if (!m_strDevice.empty()) {
        // Asks the kernel which mode is in force instead of trusting the option given to losetup.
        // "/dev/loop3" is looked up as /sys/block/loop3/loop/dio.
        FILE* f = std::fopen(("/sys/block/" + m_strDevice.substr(m_strDevice.rfind('/') + 1) + "/loop/dio").c_str(), "r");
        if (f) {
            int c = std::fgetc(f);
            dio = c == '1' ? ", direct I/O" : ", buffered I/O";
            std::fclose(f);
        }
    }
    return m_strType + " made by mkfs." + m_strType + " with its defaults on " + m_strDevice + dio + ", over a sparse image on the disk";
}

// Can be called again: the mount flag and the device name are cleared, so a second call only tries
// the image once more. The order matters, since a mounted file system keeps its loop device busy.
void CLoopMedium::Release()
{
    ChildOptions quiet;
    quiet.strStdoutFile = "/dev/null";
    quiet.bQuietStderr = true;
    // If the folder is still in use, the lazy unmount takes it out of the tree at once and leaves
    // the rest to the kernel.
    if (m_bMounted && !RunChild({"umount", m_strMountDir}, quiet).Ok()) RunChild({"umount", "-l", m_strMountDir}, quiet);
    m_bMounted = false;
    if (!m_strDevice.empty()) RunChild({"losetup", "-d", m_strDevice}, quiet);
    m_strDevice.clear();
    if (!m_strImage.empty()) RemoveFile(m_strImage);
}

long long FreeBytes(const std::string& path)
{
    struct statvfs st;
    if (::statvfs(path.c_str(), &st) != 0) return -1;
    // The factors are widened before they are multiplied. f_bfree includes the blocks reserved for
    // root.
    return (long long)st.f_bfree * (long long)st.f_frsize;
}
