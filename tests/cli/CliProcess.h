#pragma once
// Runs the built tarvex-cli as a child process, as a script would, and gives back its exit
// status and what it wrote to each stream.

#include <cstdint>
#include <string>
#include <thread>
#include <sys/types.h>
#include <vector>

struct CliResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

std::string CliPath();

// Runs tarvex-cli with args (argv[1] onward) in folder cwd (the current folder when empty) and
// waits for it; its standard input is /dev/null.
CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd = {});

// The same, started without waiting: argv[0] is the program to run, as given.
class CChildProcess {
public:
    CChildProcess(const std::vector<std::string>& argv, const std::string& outputDir);
    ~CChildProcess();
    pid_t pid() const { return m_pid; }
    CliResult Wait();

private:
    pid_t m_pid = -1;
    std::string m_outPath, m_errPath;
    bool m_bWaited = false;
};

std::string ReadText(const std::string& path);
// The SHA-256 of a file in hex, from sha256sum.
std::string Sha256Of(const std::string& path);

// argv that runs tarvex-cli with args under strace, which holds every write and kernel copy for
// 100 ms, so that a signal lands mid-run whatever the machine's speed.
std::vector<std::string> SlowedCli(const std::vector<std::string>& args);
// The tarvex-cli process among a tracer's children, or -1 when none appears within 10 s.
pid_t TracedChild(pid_t nTracer);
// TRUE once path exists; gives up after 30 s.
bool WaitForFile(const std::string& path);
// TRUE once process nPid holds open a file in dir, named or not (an O_TMPFILE shows as
// "dir/#inode (deleted)"), of at least nSize bytes.
bool WaitForOpenFileOfSize(pid_t nPid, const std::string& dir, uint64_t nSize);

// A bash script run on a pseudo-terminal of its own, as from an interactive terminal: the script
// is the terminal's foreground process group, so Type("\x03") is a Ctrl-C that reaches the
// shell and every program it runs in the foreground. Positional parameters $1… are args.
class CPtyShell {
public:
    CPtyShell(const std::string& script, const std::vector<std::string>& args);
    ~CPtyShell();
    void Type(const std::string& text);
    // Waits for the shell to end; status as CliResult's, out all the terminal showed.
    CliResult Wait();

private:
    pid_t m_pid = -1;
    int m_nMaster = -1;
    std::string m_output;
    std::thread m_reader;
    bool m_bWaited = false;
};
