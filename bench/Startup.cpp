/*
 * Times launches of the real program up to its first window, on a virtual X server of its own, and
 * lays the figures out as a Markdown table. RunStartup first checks that the probe and the program
 * can be executed, then brings up the server and has the probe launch the program once per run;
 * each good run becomes a Sample in the warm or the cold series. When a precondition fails it
 * returns early with bRan false and the reason in strWhy. StartupTable works from the two series
 * alone.
 */
#include "Startup.h"

#include "BenchFiles.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb of our own for the start-up runs; gone with this object.
class CXvfb {
public:
    // Blocks until the server has reported its display or 10 s have passed. Whatever goes wrong,
    // Display() stays empty, and that is how the caller learns of it.
    CXvfb()
    {
        int fds[2];
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(fds) != 0) return;
        m_pid = ::fork();
        // The child puts the pipe's write end on descriptor 3 because that is the number given to
        // -displayfd.
        if (m_pid == 0) {
            ::dup2(fds[1], 3);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    "-noreset", (char*)nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        if (m_pid < 0) {
            ::close(fds[0]);
            return;
        }
        // Xvfb writes its display number when it is ready for clients.
        char buf[32] = {};
        // The parent has closed its own write end, so an Xvfb that dies early gives end of file:
        // poll returns at once, read yields 0 and the display stays empty.
        ssize_t n = 0;
        struct pollfd p {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 10000) == 1) n = ::read(fds[0], buf, sizeof buf - 1);
        ::close(fds[0]);
        // Cuts at the newline, so "99\n" becomes ":99". The buffer is zeroed and read one byte
        // short, which keeps it terminated for strcspn.
        if (n > 0) m_strDisplay = ":" + std::string(buf, size_t(std::strcspn(buf, "\n")));
    }
    ~CXvfb()
    {
        // The test matters after a failed fork: kill with -1 would signal every process this user
        // may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Display() const { return m_strDisplay; }

private:
    pid_t m_pid = -1;
    std::string m_strDisplay;
};

}  // namespace

StartupResult RunStartup(Harness& h, const Programs& prog, const Medium& scratch)
{
    StartupResult r;
    if (::access(prog.strStartup.c_str(), X_OK) != 0) {
        r.strWhy = "the start-up probe was not built (no Xlib headers)";
        return r;
    }
    if (::access(prog.strApp.c_str(), X_OK) != 0) {
        r.strWhy = "the program is not built";
        return r;
    }
    // Lives until the function returns, so the one server outlasts all the runs below.
    CXvfb x;
    if (x.Display().empty()) {
        r.strWhy = "Xvfb could not be started";
        return r;
    }
    // Settings and the single-instance lock in folders of this run.
    std::string runtime = scratch.strDir + "/runtime", config = scratch.strDir + "/config";
    EmptyFolder(runtime);
    EmptyFolder(config);
    ::chmod(runtime.c_str(), 0700);
    ChildOptions co;
    co.environment = {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + runtime,
                      "XDG_CONFIG_HOME=" + config};
    co.bQuietStderr = true;
    // 300 is the probe's settle time in milliseconds; the RSS heading in StartupTable names the
    // same figure, so change both together.
    std::vector<std::string> argv{prog.strStartup, prog.strApp, "300"};
    // One launch through the probe. A failed run adds no sample, and only the first failure's text
    // is kept in the series.
    auto once = [&](Series& s, bool bCold) {
        if (bCold) DropCaches();
        ChildResult c = RunChild(argv, co);
        Sample smp;
        smp.bOk = c.Ok();
        // From nanoseconds to seconds: 412000000 becomes 0.412, which the table shows as 412 ms.
        smp.dCopy = c.Number("mapped_ns") / 1e9;
        smp.values = c.values;
        if (!smp.bOk) {
            if (s.strFailure.empty()) s.strFailure = "the window was not shown: " + c.strOutput;
            return;
        }
        if (r.strTitle.empty() && c.values.count("title")) r.strTitle = c.values.at("title");
        s.samples.push_back(smp);
    };
    for (int i = 0; i < 1; ++i) {
        // The timing of this start, or its failure, is dropped with the series, but a title it
        // found stays in r.
        Series ignored;
        once(ignored, false);  // the first start writes the settings
    }
    for (int i = 0; i < h.opt.nStartupRuns; ++i) once(r.warm, false);
    // Cold runs come after the warm ones, since dropping the page cache earlier would slow a warm
    // start. At most three are made: 10 start-up runs give 3 cold ones, 2 give 2.
    if (h.bCanDrop && h.opt.bDropCaches)
        for (int i = 0; i < std::min(3, h.opt.nStartupRuns); ++i) once(r.cold, true);
    // A warm failure marks the whole benchmark as failed, yet bRan still becomes true, so samples
    // that did succeed can be reported.
    if (!r.warm.strFailure.empty()) {
        h.bFailed = true;
        h.failures.push_back("start-up: " + r.warm.strFailure);
    }
    RemoveTree(runtime);
    RemoveTree(config);
    r.bRan = true;
    return r;
}

std::string StartupTable(const StartupResult& r)
{
    std::ostringstream t;
    auto row = [&](const char* pszWhat, const Series& s) {
        // Without this, the minimum and maximum of an empty series would be dereferenced below.
        if (s.samples.empty()) return;
        std::vector<double> v = Copies(s);
        auto mm = std::minmax_element(v.begin(), v.end());
        t << "| " << pszWhat << " | " << s.samples.size() << " | " << Fmt("%.0f ms", Median(v) * 1000) << " | "
          << Fmt("%.0f", *mm.first * 1000) << "–" << Fmt("%.0f ms", *mm.second * 1000) << " | "
          << Fmt("%.0f KiB", s.MedianValue("rss_kib")) << " | " << Fmt("%.0f KiB", s.MedianValue("hwm_kib")) << " |\n";
    };
    t << "| Start | Runs | Launch to main window shown (median) | Range | RSS when shown + 300 ms | Peak RSS (VmHWM) |\n";
    t << "|---|---|---|---|---|---|\n";
    row("warm (libraries in the page cache)", r.warm);
    row("cold (page cache dropped before each)", r.cold);
    return t.str();
}

