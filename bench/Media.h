#pragma once
// The file systems that split and merge run on besides tmpfs and the working disk: XFS and btrfs,
// each made on a loop device over an image file on the disk, and the free space of any of them.

#include <cstdint>
#include <string>

// A file system of type strType ("xfs" or "btrfs") made on a sparse image of nBytes in strImage,
// mounted on strMountDir until the object goes. The loop device reads and writes the image with
// direct I/O, so evicting a file on it from the page cache really sends its reads to the disk.
class CLoopMedium {
public:
    CLoopMedium(const std::string& strType, const std::string& strImage, const std::string& strMountDir, uint64_t nBytes);
    ~CLoopMedium();
    CLoopMedium(const CLoopMedium&) = delete;
    CLoopMedium& operator=(const CLoopMedium&) = delete;

    bool IsMounted() const { return m_bMounted; }
    // Why it could not be made, for the report.
    const std::string& Why() const { return m_strWhy; }
    // The loop device and its options, for the report.
    std::string Describe() const;
    // Unmounts and detaches now (also from a signal handler's clean-up).
    void Release();

private:
    std::string m_strType, m_strImage, m_strMountDir, m_strDevice, m_strWhy;
    bool m_bMounted = false;
};

// The bytes free for use in the file system that holds path (statvfs: f_bfree × f_frsize); -1 if
// it cannot be told.
long long FreeBytes(const std::string& path);
