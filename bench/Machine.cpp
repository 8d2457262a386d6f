/*
 * Collects the label and value pairs for the report's machine table from /proc, /sys,
 * /etc/os-release, system calls and the first line of split's version text. DescribeMachine drives
 * it: it reads each source anew and hands the device that MountOf finds behind the disk folder to
 * BlockDevice. The file readers return an empty string when a file cannot be opened, so an absent
 * source ends as an empty value, a zero size or a dropped row instead of an error.
 */
#include "Machine.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

#ifndef TARVEX_BUILD_TYPE
#define TARVEX_BUILD_TYPE "unknown"
#endif
#ifndef TARVEX_COMPILER
#define TARVEX_COMPILER "unknown"
#endif

namespace {

std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The key is matched as a prefix, and the first line that also holds a colon wins. In
// /proc/cpuinfo, which repeats its block for each CPU, the first CPU therefore speaks for all of
// them.
std::string ValueOf(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string v = line.substr(colon + 1);
        // When the value is only blanks, find_first_not_of gives npos and erase empties the
        // string.
        v.erase(0, v.find_first_not_of(" \t"));
        return v;
    }
    return {};
}

// Options.h has a constant of the same name; including it here would make the call in
// DescribeMachine ambiguous.
std::string GiB(double bytes)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.1f GiB", bytes / (1024.0 * 1024 * 1024));
    return sz;
}

// The mount behind a folder: device, type and options, from /proc/self/mountinfo by device number.
std::string MountOf(const std::string& dir, std::string& strDevice)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return "(missing)";
    std::ifstream in("/proc/self/mountinfo");
    std::string line, best;
    size_t bestLen = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, parent, devno, root, mountPoint, opts;
        f >> id >> parent >> devno >> root >> mountPoint >> opts;
        unsigned maj = 0, min = 0;
        if (std::sscanf(devno.c_str(), "%u:%u", &maj, &min) != 2) continue;
        if (makedev(maj, min) != st.st_dev) continue;
        // Several mounts can share a device number, bind mounts for instance, so the longest mount
        // point that begins dir wins. With "/" and "/data" both on the device, "/data/x" resolves
        // to "/data". At equal length the later line replaces the earlier one.
        if (dir.compare(0, mountPoint.size(), mountPoint) != 0 || mountPoint.size() < bestLen) continue;
        // The number of optional fields before the dash varies, so type and source are found by
        // the separator and not by counting fields.
        auto dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream g(line.substr(dash + 3));
        std::string type, source;
        g >> type >> source;
        best = source + " (" + type + ", " + opts + ") on " + mountPoint;
        strDevice = source;
        bestLen = mountPoint.size();
    }
    struct statvfs vfs;
    // f_bavail excludes the blocks reserved for root, so the free figure is what an ordinary user
    // could still write.
    if (::statvfs(dir.c_str(), &vfs) == 0)
        best += ", " + GiB(double(vfs.f_blocks) * double(vfs.f_frsize)) + " size, " +
                GiB(double(vfs.f_bavail) * double(vfs.f_frsize)) + " free";
    return best;
}

// Sources that are not under /dev/, such as a tmpfs, give an empty string, and DescribeMachine
// then leaves out the Disk row.
std::string BlockDevice(const std::string& strDevice)
{
    if (strDevice.compare(0, 5, "/dev/") != 0) return {};
    std::string name = strDevice.substr(5);
    std::string sys = "/sys/class/block/" + name;
    struct stat st;
    if (::stat(sys.c_str(), &st) != 0) return {};
    // A partition's queue is its disk's.
    std::string disk = name;
    if (::stat((sys + "/partition").c_str(), &st) == 0) {
        char buf[512];
        // readlink does not terminate the text, so one byte of the buffer is held back for the
        // zero.
        ssize_t n = ::readlink(sys.c_str(), buf, sizeof buf - 1);
        if (n > 0) {
            buf[n] = 0;
            std::string link(buf);
            // A link that ends in "block/sda/sda1" first loses "sda1"; the last part of what
            // remains, "sda", is the disk.
            link = link.substr(0, link.rfind('/'));
            disk = link.substr(link.rfind('/') + 1);
        }
    }
    std::string base = "/sys/block/" + disk;
    std::string model = ReadFirstLine(base + "/device/model");
    std::string vendor = ReadFirstLine(base + "/device/vendor");
    if (model.empty() && vendor == "0x1af4") model = "virtio block device";
    std::string rota = ReadFirstLine(base + "/queue/rotational");
    std::string sched = ReadFirstLine(base + "/queue/scheduler");
    double size = 0;
    try {
        // The size file counts units of 512 bytes whatever the disk's own block size: 2097152
        // gives 1.0 GiB. If it cannot be parsed, stod throws and the size stays 0.
        size = std::stod(ReadFirstLine(base + "/size")) * 512.0;
    } catch (...) {
    }
    std::string s = disk + ": " + (model.empty() ? std::string("unknown model") : model) + ", " + GiB(size);
    s += rota == "1" ? ", reports itself rotational" : rota == "0" ? ", non-rotational" : "";
    if (!sched.empty()) s += ", scheduler " + sched;
    return s;
}

}  // namespace

// The command goes through the shell, so it may carry arguments. Output beyond the first line, or
// beyond 511 characters of it, is dropped.
std::string FirstLineOf(const std::string& strCommand)
{
    FILE* p = ::popen((strCommand + " 2>/dev/null").c_str(), "r");
    if (!p) return {};
    char buf[512] = {};
    std::string s = std::fgets(buf, sizeof buf, p) ? buf : "";
    ::pclose(p);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string LoadAverage()
{
    std::string s = ReadFirstLine("/proc/loadavg");
    std::istringstream f(s);
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::vector<MachineLine> DescribeMachine(const std::string& strTmpfsDir, const std::string& strDiskDir)
{
    std::vector<MachineLine> lines;
    std::string model = ValueOf("/proc/cpuinfo", "model name");
    std::string flags = ValueOf("/proc/cpuinfo", "flags");
    if (flags.find(" hypervisor") != std::string::npos) model += " (virtual machine)";
    lines.push_back({"CPU", model});
    long nOnline = ::sysconf(_SC_NPROCESSORS_ONLN);
    lines.push_back({"Cores", std::to_string(nOnline) + " online (" +
                                  std::to_string(std::thread::hardware_concurrency()) + " usable by this process)"});
    std::string mem = ValueOf("/proc/meminfo", "MemTotal");
    double kb = 0;
    try {
        // stod stops at the blank before the unit, so "16777216 kB" becomes 16777216 and shows as
        // 16.0 GiB.
        kb = std::stod(mem);
    } catch (...) {
    }
    lines.push_back({"RAM", GiB(kb * 1024)});
    struct utsname u;
    if (::uname(&u) == 0) lines.push_back({"Kernel", std::string(u.sysname) + " " + u.release + " " + u.machine});
    std::string pretty;
    {
        std::ifstream in("/etc/os-release");
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 12, "PRETTY_NAME=") == 0) pretty = line.substr(12);
        // Strips the surrounding quotes; an unquoted value stays as it is.
        if (pretty.size() >= 2 && pretty.front() == '"') pretty = pretty.substr(1, pretty.size() - 2);
    }
    if (!pretty.empty()) lines.push_back({"System", pretty});
    std::string dev;
    lines.push_back({"Disk folder", strDiskDir + ": " + MountOf(strDiskDir, dev)});
    std::string blk = BlockDevice(dev);
    if (!blk.empty()) lines.push_back({"Disk", blk});
    std::string tdev;
    lines.push_back({"tmpfs folder", strTmpfsDir + ": " + MountOf(strTmpfsDir, tdev)});
    lines.push_back({"Build", std::string(TARVEX_BUILD_TYPE) + ", " + TARVEX_COMPILER});
    lines.push_back({"coreutils", FirstLineOf("split --version")});
    return lines;
}
