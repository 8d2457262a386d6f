#include "CliProcess.h"

#include "support/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    const std::string stem = outputDir + "/.cli-run-" + std::to_string(getpid()) + "-" + std::to_string(++s_nRun);
    m_outPath = stem + ".out";
    m_errPath = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int r = posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) throw std::runtime_error("cannot start " + argv[0]);
}

CChildProcess::~CChildProcess()
{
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
        std::string command = "cd '" + cwd + "' && exec";
        for (const auto& a : argv) command += " '" + a + "'";
        argv = {"/bin/sh", "-c", command};
    }
    CChildProcess child(argv, "/tmp");
    return child.Wait();
}

std::string Sha256Of(const std::string& path)
{
    std::FILE* pipe = popen(("sha256sum '" + path + "'").c_str(), "r");
    char buf[65] = {};
    if (!pipe || std::fread(buf, 1, 64, pipe) != 64) buf[0] = 0;
    if (pipe) pclose(pipe);
    return buf;
}
