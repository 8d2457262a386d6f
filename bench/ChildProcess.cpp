/*
 * Starts a program with fork and exec, gathers its output and resource use, and picks the CPUs
 * that such programs may be pinned to. RunChild reads the pipe to its end, then reaps the child,
 * then splits the output into key=value pairs that ChildResult::Number can convert. QuietestCpus
 * compares two readings of /proc/stat, and its result fits ChildOptions::cpus, where an empty list
 * means no pinning.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sched.h>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

double ChildResult::Number(const std::string& key, double fallback) const
{
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    char* pEnd = nullptr;
    double d = std::strtod(it->second.c_str(), &pEnd);
    // strtod leaves pEnd at the start when it finds no number, so text such as "n/a" gives the
    // fallback, while "12 ms" gives 12.
    return pEnd == it->second.c_str() ? fallback : d;
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options)
{
    ChildResult r;
    int fds[2] = {-1, -1};
    bool bPipe = options.strStdoutFile.empty();
    // Close-on-exec keeps both pipe ends out of the new program; the dup2 copy on standard output
    // does not inherit the flag and stays open.
    if (bPipe && ::pipe2(fds, O_CLOEXEC) != 0) return r;

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (bPipe) {
            ::dup2(fds[1], STDOUT_FILENO);
        } else {
            int fd = ::open(options.strStdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0) ::_exit(126);
            ::dup2(fd, STDOUT_FILENO);
        }
        if (options.bQuietStderr) {
            int fd = ::open("/dev/null", O_WRONLY);
            if (fd >= 0) ::dup2(fd, STDERR_FILENO);
        }
        // putenv stores the pointer itself, which holds because the strings in options stay in
        // place until exec.
        for (const auto& e : options.environment) ::putenv(const_cast<char*>(e.c_str()));
        if (!options.cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c : options.cpus) CPU_SET(c, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // The parent must drop its write end, or the read loop below would never see end of file.
    if (bPipe) ::close(fds[1]);
    if (pid < 0) {
        if (bPipe) ::close(fds[0]);
        return r;
    }
    // Only the fork is known to have worked here. A program that cannot be executed shows up as
    // exit code 127, and an output file that cannot be opened as 126.
    r.bStarted = true;
    if (bPipe) {
        char buf[4096];
        // The pipe is drained before the wait: a child that fills the pipe would block in write
        // and never exit if the parent waited first.
        for (;;) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            r.strOutput.append(buf, size_t(n));
        }
        ::close(fds[0]);
    }
    int status = 0;
    struct rusage ru {};
    while (::wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    auto t1 = std::chrono::steady_clock::now();
    r.dWallSeconds = std::chrono::duration<double>(t1 - t0).count();
    r.dUserSeconds = double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) / 1e6;
    r.dSystemSeconds = double(ru.ru_stime.tv_sec) + double(ru.ru_stime.tv_usec) / 1e6;
    r.nMaxRssKiB = ru.ru_maxrss;
    r.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::istringstream lines(r.strOutput);
    std::string line;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        // Lines without '=' or with nothing before it are left out; only the first '=' splits, so
        // "a=b=c" gives key a with value "b=c". A repeated key keeps its last value.
        if (eq != std::string::npos && eq > 0) r.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return r;
}

std::string CommandLine(const std::vector<std::string>& argv)
{
    std::string s;
    for (const auto& a : argv) {
        if (!s.empty()) s += ' ';
        bool bPlain = !a.empty() && a.find_first_of(" \t'\"$\\*?;&|<>()") == std::string::npos;
        if (bPlain) {
            s += a;
        } else {
            s += '\'';
            // A single quote cannot be escaped inside single quotes, so each one closes the
            // string, adds an escaped quote and opens it again.
            for (char c : a) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
            s += '\'';
        }
    }
    return s;
}

namespace {
// Idle jiffies (idle + iowait) per CPU, and the total, from /proc/stat.
std::map<int, std::pair<unsigned long long, unsigned long long>> CpuTimes()
{
    std::map<int, std::pair<unsigned long long, unsigned long long>> m;
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        // The digit test drops the summary line, which starts with "cpu" and a space.
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || !std::isdigit((unsigned char)line[3])) continue;
        std::istringstream f(line.substr(3));
        int n;
        f >> n;
        unsigned long long v, total = 0, idle = 0;
        for (int i = 0; f >> v; ++i) {
            total += v;
            if (i == 3 || i == 4) idle += v;
        }
        m[n] = {idle, total};
    }
    return m;
}
}

std::vector<int> QuietestCpus(int nCount)
{
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
    auto a = CpuTimes();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto b = CpuTimes();
    std::vector<std::pair<double, int>> busy;
    for (const auto& [n, t] : b) {
        if (!CPU_ISSET(n, &allowed) || !a.count(n)) continue;
        double dTotal = double(t.second - a[n].second);
        double dIdle = double(t.first - a[n].first);
        // Of 50 jiffies passed with 45 idle, the load is 0.1. A CPU whose counters did not move
        // counts as fully busy.
        double load = dTotal > 0 ? 1 - dIdle / dTotal : 1;
        // The extra 1.0 sorts CPU 0 behind the others: idle at 0.1 it scores 1.1, after a CPU at
        // 0.9.
        busy.push_back({load + (n == 0 ? 1.0 : 0.0), n});
    }
    std::sort(busy.begin(), busy.end());
    std::vector<int> cpus;
    for (size_t i = 0; i < busy.size() && int(cpus.size()) < nCount; ++i) cpus.push_back(busy[i].second);
    std::sort(cpus.begin(), cpus.end());
    // Too few CPUs give an empty list rather than a short one, so the children run unpinned.
    return int(cpus.size()) == nCount ? cpus : std::vector<int>{};
}
