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
void SayJsonError(const CLIOPTIONS& opt, const CString& strError, int nStatus)
{
    VERIFYJSON json;
    json.strSet = opt.strInput;
    json.strError = strError.IsEmpty() ? CString(u"the check could not be made") : strError;
    json.nStatus = nStatus;
    SayJson(VerifyJson(json));
}

// A command that met Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) has tidied up by the time it returns;
// the process then ends by that signal, as other tools do, so that the shell running it stops
// too. Without a signal the command's status stands.
int EndBy(int nStatus)
{
    AfxDieByInterrupt();
    return nStatus;
}

// verify, and with --json one JSON object on standard output however it ends: a check that
// could not be made says its error and status there too.
int Verify(const CLIOPTIONS& opt)
{
    if (!opt.bJson) return RunVerify(opt);
    KeepFirstError();
    const int nStatus = RunVerify(opt);
    if (!JsonSaid()) SayJsonError(opt, FirstError(), nStatus);
    return nStatus;
}

// A command whose output did not all reach standard output (> /dev/full) has failed, whatever
// else it did.
int CheckStdout(int nStatus)
{
    if (const int nError = StdoutError()) {
        SayError(u"write error on standard output: " + CFileException(CFileException::genericException, nError, u"").GetOsErrorText());
        return nStatus == EXIT_FINISHED ? EXIT_IO_FAILED : nStatus;
    }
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
            if (opt.command == CliCommand::verify && opt.bJson) SayJsonError(opt, strError, EXIT_BAD_ARGUMENTS);
            return CheckStdout(EXIT_BAD_ARGUMENTS);
        }
        switch (opt.command) {
        case CliCommand::help:
            SayBytes(UsageText(), std::strlen(UsageText()));
            return CheckStdout(EXIT_FINISHED);
        case CliCommand::version:
            SayResult(u"tarvex-cli (Tarvex) " TARVEX_VERSION_TEXT);
            return CheckStdout(EXIT_FINISHED);
        case CliCommand::split: return CheckStdout(EndBy(RunSplit(opt)));
        case CliCommand::merge: return CheckStdout(EndBy(RunMerge(opt)));
        case CliCommand::verify: return CheckStdout(EndBy(Verify(opt)));
        case CliCommand::repair: return CheckStdout(EndBy(RunRepair(opt)));
        default: return EXIT_BAD_ARGUMENTS;
        }
    } catch (...) {
        SayError(u"stopped on an unexpected error");
        return EXIT_IO_FAILED;
    }
}
