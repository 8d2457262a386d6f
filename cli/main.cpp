// tarvex-cli: split, merge and verify chip sets from a terminal or a script, with the desktop
// program's rules and workers and no windows.

#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"

#include "framework/core/InterruptSignal.h"
#include "framework/core/Terminal.h"
#include "res/ResourceParts.h"

#include <cstring>

namespace {
// A command that met Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) has tidied up by the time it returns;
// the process then ends by that signal, as other tools do, so that the shell running it stops
// too. Without a signal the command's status stands.
int EndBy(int nStatus)
{
    AfxDieByInterrupt();
    return nStatus;
}
}

int main(int argc, char** argv)
{
    try {
        RegisterStringTable();
        // From the first moment, Ctrl-C is remembered rather than ending the process mid-check;
        // once the command has tidied up, the process ends by that signal (see EndBy).
        AfxStoreOnInterrupt(nullptr, 0);

        CLIOPTIONS opt;
        CString strError;
        if (!ParseCommandLine(argc, argv, opt, strError)) {
            SayError(strError);
            SayError(u"try 'tarvex-cli --help'");
            return EXIT_BAD_ARGUMENTS;
        }
        switch (opt.command) {
        case CliCommand::help:
            AfxWriteStream(STDOUT_STREAM, UsageText(), std::strlen(UsageText()));
            return EXIT_FINISHED;
        case CliCommand::version:
            SayResult(u"tarvex-cli " TARVEX_VERSION_TEXT);
            return EXIT_FINISHED;
        case CliCommand::split: return EndBy(RunSplit(opt));
        case CliCommand::merge: return EndBy(RunMerge(opt));
        case CliCommand::verify: return EndBy(RunVerify(opt));
        case CliCommand::repair: return EndBy(RunRepair(opt));
        default: return EXIT_BAD_ARGUMENTS;
        }
    } catch (...) {
        SayError(u"stopped on an unexpected error");
        return EXIT_IO_FAILED;
    }
}
