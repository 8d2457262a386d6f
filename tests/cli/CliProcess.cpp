/*
 * Starts programs for the tests and collects how they ended. A plain child writes its output and
 * errors to two files, read back after waitpid returns, so no pipe can fill and block it. A child
 * on a terminal is read by a thread while it runs, and that thread is joined before its text is
 * used. Wait marks the child as reaped; a destructor kills and reaps one that was not waited for.
 * The polling helpers look at /proc or a path every 20 ms, so that a test can act while the child
 * is still at work.
 */
#include "CliProcess.h"

#include "support/Paths.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

std::string CliPath()
{
    return BinDir() + "/tarvex-cli";
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CChildProcess::CChildProcess(const std::vector<std::string>& argv, const std::string& outputDir)
{
    static int s_nRun = 0;
    // The process id keeps test programs running at once apart, and the counter keeps apart the
    // children of one program, as in .cli-run-4711-1 and .cli-run-4711-2.
    const std::string stem = outputDir + "/.cli-run-" + std::to_string(getpid()) + "-" + std::to_string(++s_nRun);
    m_outPath = stem + ".out";
    m_errPath = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    // posix_spawnp wants char* although it does not change the strings. The pointers borrow from
    // argv, which outlives the call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int r = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) throw std::runtime_error("cannot start " + argv[0]);
}

CChildProcess::~CChildProcess()
{
    // A test that leaves early on a failed assertion comes here without Wait. The kill goes first,
    // or the wait would last as long as the child does.
    if (!m_bWaited && m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait();
    }
    std::remove(m_outPath.c_str());
    std::remove(m_errPath.c_str());
}

CliResult CChildProcess::Wait()
{
    int wstatus = 0;
    while (waitpid(m_pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    m_bWaited = true;
    CliResult result;
    // Follows the shell's convention: an exit with 3 gives 3, and an end by SIGKILL, signal 9,
    // gives 137.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = ReadText(m_outPath);
    result.err = ReadText(m_errPath);
    return result;
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> argv{CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    // A child started in another folder: the shell's cd, then the program itself (exec).
    if (!cwd.empty()) {
        // With && a failed cd ends the shell with its own status, and the program does not run in
        // the wrong folder.
        std::string command = "cd '" + cwd + "' && exec";
        for (const auto& a : argv) command += " '" + a + "'";
        argv = {"/bin/sh", "-c", command};
    }
    // Keeping the output files in /tmp leaves them out of the folders whose entries the tests
    // compare.
    CChildProcess child(argv, "/tmp");
    return child.Wait();
}

std::string Sha256Of(const std::string& path)
{
    std::FILE* pipe = popen(("sha256sum '" + path + "'").c_str(), "r");
    // sha256sum prints 64 hex digits before the file name; the 65th byte stays zero and ends the
    // string. A shorter read, as for a file that does not exist, gives an empty string.
    char buf[65] = {};
    if (!pipe || std::fread(buf, 1, 64, pipe) != 64) buf[0] = 0;
    if (pipe) pclose(pipe);
    return buf;
}

std::vector<std::string> SlowedCli(const std::vector<std::string>& args)
{
    // A leak check cannot run under ptrace; in a sanitizer build it would turn the exit into 1.
    std::vector<std::string> argv{"strace", "-f", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                  "-e", "trace=write,copy_file_range",
                                  "-e", "inject=write,copy_file_range:delay_exit=100000", CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// strace forks short-lived probes of its own at its start, so a child counts only once it runs
// tarvex-cli.
pid_t TracedChild(pid_t nTracer)
{
    const std::string children = "/proc/" + std::to_string(nTracer) + "/task/" + std::to_string(nTracer) + "/children";
    for (int i = 0; i < 500; ++i) {
        std::istringstream list(ReadText(children));
        for (pid_t nPid; list >> nPid;) {
            std::error_code ec;
            // A process may end between the listing and this look. The error_code form then gives
            // an empty path, which does not match, where the other form would throw.
            if (fs::read_symlink("/proc/" + std::to_string(nPid) + "/exe", ec).filename() == "tarvex-cli") return nPid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 1500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(path);
}

CPtyShell::CPtyShell(const std::string& script, const std::vector<std::string>& args)
{
    // The last "bash" becomes $0, so that args begin at $1.
    std::vector<std::string> argv{"/bin/bash", "-c", script, "bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    m_pid = forkpty(&m_nMaster, nullptr, nullptr, nullptr);
    if (m_pid < 0) throw std::runtime_error("forkpty failed");
    if (m_pid == 0) {
        execv(pointers[0], pointers.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test program, which would otherwise run and be written twice.
        _exit(127);
    }
    // Reads all the while, since a script whose terminal buffer is full would stop at its next
    // write.
    m_reader = std::thread([this] {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(m_nMaster, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // EIO: the last process holding the terminal is gone.
            if (n <= 0) break;
            m_output.append(buf, size_t(n));
        }
    });
}

CPtyShell::~CPtyShell()
{
    if (!m_bWaited && m_pid > 0) {
        // forkpty made the shell the leader of its own session and process group, so the negative
        // id also reaches the programs still in that group.
        kill(-m_pid, SIGKILL);
        Wait();
    }
    // Closed last, because the reader thread uses this descriptor until Wait has joined it.
    if (m_nMaster >= 0) close(m_nMaster);
}

void CPtyShell::Type(const std::string& text)
{
    if (write(m_nMaster, text.data(), text.size()) != ssize_t(text.size())) throw std::runtime_error("pty write failed");
}

CliResult CPtyShell::Wait()
{
    int wstatus = 0;
    while (waitpid(m_pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    m_bWaited = true;
    // The reader ends once no process holds the terminal, so m_output is complete and no longer
    // shared after this. A background program that keeps the terminal open holds Wait here too.
    m_reader.join();
    CliResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // err stays empty: a terminal shows both streams as one.
    result.out = m_output;
    return result;
}

bool WaitForOpenFileOfSize(pid_t nPid, const std::string& dir, uint64_t nSize)
{
    const std::string fds = "/proc/" + std::to_string(nPid) + "/fd";
    for (int i = 0; i < 1500; ++i) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fds, ec)) {
            const std::string target = fs::read_symlink(entry.path(), ec).string();
            struct stat st;
            // The slash keeps /tmp/out from matching /tmp/out2/f. stat goes through the /proc
            // entry to the open file itself, so it also gives the size of a file that has no name.
            if (target.rfind(dir + "/", 0) == 0 && ::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                uint64_t(st.st_size) >= nSize)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
