#pragma once
// Runs the built tarvex-cli as a child process, as a script would, and gives back its exit
// status and what it wrote to each stream.

#include <string>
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
