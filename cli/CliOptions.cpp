/*
 * Turns the argument vector into one CLIOPTIONS and rejects a wrong command line with a single
 * reason, before any file is touched. ParseCommandLine looks for help and version first, then
 * takes the command from the first argument, then walks the rest, checking each option against
 * that command. Rules that span several options wait until the walk is over, because options may
 * come in any order. A chip size is kept as text until then, and a split of "-" gets further
 * checks of its own. Numbers go through one strict digit parser whose failure value lies below the
 * ranges its callers accept.
 */
#include "cli/CliOptions.h"

#include "chips/RecoveryFormat.h"
#include "chips/ChipSizing.h"
#include "cli/CliOutput.h"
#include "framework/core/Terminal.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// A whole decimal number without sign, or -1 when the text is not one (or beyond 64 bits' worth).
long long ParseNumber(const std::string& s)
{
    // Eighteen digits at most keep the sum below 10^18, well inside a signed 64-bit value, so the
    // loop needs no overflow test. Leading zeros count towards the eighteen.
    if (s.empty() || s.size() > 18) return -1;
    long long n = 0;
    for (char c : s) {
        // Signs, spaces and decimal points are refused here too, so "+5", " 5" and "1.5" all give
        // -1 instead of a partly read number.
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A split of standard input has no length to plan from and no file to take NAME from.
BOOL CheckStreamSplit(const CLIOPTIONS& opt, CString& strError)
{
    // For an ordinary file the only thing to check is that --name was not given; the tests below
    // apply to standard input alone.
    if (!IsStandardStream(opt.strInput)) {
        if (opt.strName.IsEmpty()) return TRUE;
        strError = u"--name is for a split of standard input (SOURCE -); a file's set takes the file's name";
        return FALSE;
    }
    // nParts is 0 when --parts was not given, because the parser accepts only 1 to 100; nRecovery
    // is tested the same way below.
    if (opt.nParts) {
        strError = u"--parts needs the source's length, which standard input does not have; give --size N instead";
        return FALSE;
    }
    if (opt.nRecovery) {
        strError = u"--recovery needs the whole source at once, which standard input is not; split a file instead";
        return FALSE;
    }
    if (opt.strName.IsEmpty()) {
        strError = u"a split of standard input needs --name NAME: the name of the file it holds";
        return FALSE;
    }
    const CString& strName = opt.strName;
    // A slash would turn NAME into a path, and "." and ".." name folders, so none of them can
    // serve as the base name of the set's files in the --to folder.
    if (strName == u"." || strName == u".." || strName.Find(u'/') >= 0) {
        strError = u"--name takes a file name without a folder: " + QuoteName(strName);
        return FALSE;
    }
    return TRUE;
}

// Changes ASCII letters only and does not ask the locale, so sizes and preset names read the same
// wherever the program runs.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}
}

// Compares the text and nothing else: a file really called "-" has to be given as "./-", and
// putting "--" before it does not change that.
BOOL IsStandardStream(const CString& strPath)
{
    return strPath == u"-";
}

BOOL ProgressShown(const CLIOPTIONS& opt)
{
    switch (opt.progress) {
    case CLIOPTIONS::Progress::always: return TRUE;
    case CLIOPTIONS::Progress::never: return FALSE;
    // Asks about standard error, where the progress line is drawn, so sending standard output to a
    // file or pipe does not hide the line.
    default: return AfxIsTerminal(STDERR_STREAM);
    }
}

// Tries the whole text as a preset name first, then takes off one unit suffix and reads what is
// left as a number. "4G" becomes "4g", then "4" with factor 1024, which gives 4096 MiB; a plain
// "700" keeps factor 1 and gives 700.
UINT ParseChipSize(const std::string& strText)
{
    std::string s = Lower(strText);
    // The text is in lower case by now, so a preset can be found only if its name in CHIP_PRESETS
    // is lower case as well.
    for (const CHIPPRESET& preset : CHIP_PRESETS)
        if (s == preset.pszName) return preset.nMiB;
    long long nFactor = 1;
    static const struct { const char* suffix; long long factor; } units[] = {
        {"mib", 1}, {"m", 1}, {"gib", 1024}, {"g", 1024}};
    for (const auto& unit : units)
        if (s.size() > std::strlen(unit.suffix) && s.ends_with(unit.suffix)) {
            // The size test above asks for at least one character before the suffix, so a bare "g"
            // is not stripped and fails later as a number.
            s.resize(s.size() - std::strlen(unit.suffix));
            nFactor = unit.factor;
            break;
        }
    const long long n = ParseNumber(s);
    // Dividing the limit instead of multiplying n avoids an overflow before the check. With a
    // limit of 2147483647 and factor 1024 the quotient is 2097151, so "2097151G" is accepted and
    // "2097152G" gives 0. Zero and the -1 of ParseNumber end here too.
    if (n <= 0 || n > MAX_CHIP_SIZE / nFactor) return 0;
    return UINT(n * nFactor);
}

// Works in passes: help and version, the command word, an early look for --json, the options in
// order, and last the rules that need all of them. On failure opt keeps what was read up to that
// point, so a caller should use only what the header promises of it then.
BOOL ParseCommandLine(int argc, const char* const* argv, CLIOPTIONS& opt, CString& strError)
{
    // Clears whatever an earlier call left in opt, since the code below sets only the options it
    // meets.
    opt = CLIOPTIONS{};
    if (argc < 2) {
        strError = u"no command given";
        return FALSE;
    }
    // --help and --version win wherever they stand before a "--", as in GNU tools.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        // This scan does not know which options take values, so "--name --help" also asks for
        // help; "--name=--help" does not, because the whole argument is compared.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            opt.command = CliCommand::help;
            return TRUE;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            opt.command = CliCommand::version;
            return TRUE;
        }
    }
    // The command has to be the first argument. In "-v split" the "-v" is taken as the command and
    // refused as unknown.
    const std::string command = argv[1];
    if (command == "help") {
        opt.command = CliCommand::help;
        return TRUE;
    }
    if (command == "split") opt.command = CliCommand::split;
    else if (command == "merge") opt.command = CliCommand::merge;
    else if (command == "verify") opt.command = CliCommand::verify;
    else if (command == "repair") opt.command = CliCommand::repair;
    else {
        strError = u"unknown command " + QuoteName(CString::FromUtf8(command));
        return FALSE;
    }
    // A script that asks verify for JSON gets it also when the rest of its command line is wrong.
    for (int i = 2; opt.command == CliCommand::verify && i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--json") == 0 || std::strncmp(argv[i], "--json=", 7) == 0) opt.bJson = TRUE;

    // These flags record that something was given, apart from its value: "--size=" with nothing
    // after it must be reported as an invalid size, not as a missing one, and an empty file
    // argument still counts as the one file allowed.
    BOOL bSizeGiven = FALSE, bInputGiven = FALSE, bOptionsEnded = FALSE;
    std::string sizeText;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" is a file argument here, not an option, and after "--" everything is, so a
        // source whose name starts with a dash can be given.
        if (bOptionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (bInputGiven) {
                strError = u"more than one file given: " + QuoteName(CString::FromUtf8(arg));
                return FALSE;
            }
            opt.strInput = CString::FromUtf8(arg);
            bInputGiven = TRUE;
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = TRUE;
            continue;
        }
        // "--name value" and "--name=value" alike.
        std::string name = arg, value;
        BOOL bInlineValue = FALSE;
        // Cuts at the first "=", so "--name=a=b" gives the value "a=b".
        if (size_t nEq = arg.find('='); nEq != std::string::npos) {
            name = arg.substr(0, nEq);
            value = arg.substr(nEq + 1);
            bInlineValue = TRUE;
        }
        // The groups overlap on purpose: --size both takes a value and belongs to split, while
        // --to takes a value but is split's and merge's. A new option must be in at least one
        // group, or bKnown refuses it, and needs its own branch in the chain below, or it is
        // accepted without effect.
        const bool bTakesValue =
            name == "--size" || name == "--parts" || name == "--to" || name == "--recovery" || name == "--name";
        const bool bSplitOnly = name == "--size" || name == "--parts" || name == "--checksum" || name == "--recovery" ||
                                name == "--join-kit" || name == "--name";
        const bool bMergeOnly = name == "--force" || name == "--verify";
        const bool bVerifyOnly = name == "--json";
        const bool bWriting = name == "--dry-run";
        const bool bEverywhere = name == "--verbose" || name == "-v" || name == "--progress" || name == "--no-progress";
        const bool bKnown = bTakesValue || bSplitOnly || bMergeOnly || bVerifyOnly || bWriting || bEverywhere;
        if (!bKnown || (bSplitOnly && opt.command != CliCommand::split) ||
            (bMergeOnly && opt.command != CliCommand::merge) ||
            (bVerifyOnly && opt.command != CliCommand::verify) ||
            (bWriting && opt.command != CliCommand::split && opt.command != CliCommand::merge) ||
            (name == "--to" && (opt.command == CliCommand::verify || opt.command == CliCommand::repair))) {
            strError = QuoteName(CString::FromUtf8(name)) + u" is not an option of " + CString::FromUtf8(command);
            return FALSE;
        }
        // Tests the "=" and not the value, so "--force=" is refused although nothing follows it.
        if (!bTakesValue && bInlineValue) {
            strError = QuoteName(CString::FromUtf8(name)) + u" takes no value";
            return FALSE;
        }
        if (bTakesValue && !bInlineValue) {
            if (i + 1 >= argc) {
                strError = QuoteName(CString::FromUtf8(name)) + u" needs a value";
                return FALSE;
            }
            // Takes the next argument whatever it looks like, which is what lets "--to -" work,
            // and moves i past it so that it is not read again as a file. It also means that "--to
            // --force" makes "--force" the folder.
            value = argv[++i];
        }
        if (name == "--size") {
            // Only stored here and parsed after the loop. When an option is repeated, its last
            // value replaces the earlier one.
            sizeText = value;
            bSizeGiven = TRUE;
        } else if (name == "--parts") {
            const long long n = ParseNumber(value);
            // ParseNumber gives -1 for text that is no number, so this one range test covers both
            // kinds of bad value.
            if (n < 1 || n > 100) {
                strError = u"--parts takes a whole number of chips from 1 to 100";
                return FALSE;
            }
            opt.nParts = UINT(n);
        } else if (name == "--recovery") {
            const long long n = ParseNumber(value);
            // The message here and the text of UsageText spell the limit out as 156, so they do
            // not follow a change of MAX_RECOVERY_TOTAL.
            if (n < 1 || n > MAX_RECOVERY_TOTAL) {
                strError = u"--recovery takes a whole number of recovery chips from 1 to 156";
                return FALSE;
            }
            opt.nRecovery = UINT(n);
        } else if (name == "--to") {
            opt.strFolder = CString::FromUtf8(value);
        } else if (name == "--name") {
            opt.strName = CString::FromUtf8(value);
        } else if (name == "--checksum") {
            opt.bChecksum = TRUE;
        } else if (name == "--join-kit") {
            opt.bJoinKit = TRUE;
        } else if (name == "--force") {
            opt.bForce = TRUE;
        } else if (name == "--verify") {
            opt.bVerify = TRUE;
        } else if (name == "--json") {
            opt.bJson = TRUE;
        } else if (name == "--dry-run") {
            opt.bDryRun = TRUE;
        } else if (name == "--verbose" || name == "-v") {
            opt.bVerbose = TRUE;
        } else if (name == "--progress") {
            opt.progress = CLIOPTIONS::Progress::always;
        } else if (name == "--no-progress") {
            opt.progress = CLIOPTIONS::Progress::never;
        }
    }

    // The dialogs' order: the source, the chip size, the folder.
    if (opt.strInput.IsEmpty()) {
        strError = opt.command == CliCommand::split ? u"missing SOURCE: the file to split"
                                                    : u"missing CHIP-OR-HEADER: a chip or the header chip of the set";
        return FALSE;
    }
    if (opt.command == CliCommand::split) {
        // True when both or neither of the two options were given. The special wording is for
        // standard input with neither, where suggesting --parts would only lead to the next
        // refusal.
        if (bSizeGiven == (opt.nParts != 0)) {
            strError = IsStandardStream(opt.strInput) && !bSizeGiven
                           ? u"a split of standard input needs --size N: the chip size in MiB"
                           : u"split takes one of --size and --parts";
            return FALSE;
        }
        // The assignment inside the condition runs only when --size was given; with --parts
        // nChipSize stays 0, which tells later code that the size is still to be worked out.
        if (bSizeGiven && (opt.nChipSize = ParseChipSize(sizeText)) == 0) {
            strError = u"invalid chip size " + QuoteName(CString::FromUtf8(sizeText)) +
                       u": give whole MiB (N or NM), whole GiB (NG) or a preset, from 1 MiB to 2147483647 MiB";
            return FALSE;
        }
        // Comes after the size rules, so "split - --parts 3" passes the test for exactly one of
        // the two options and is then told why --parts cannot work on a stream.
        if (!CheckStreamSplit(opt, strError)) return FALSE;
    }
    if (opt.command == CliCommand::merge && IsStandardStream(opt.strInput)) {
        strError = u"merge reads a set of chips, not standard input: give a chip or the header chip";
        return FALSE;
    }
    // Verify and repair take no folder and are left out here. An empty value, as in "--to=",
    // counts as missing.
    if (opt.command != CliCommand::verify && opt.command != CliCommand::repair && opt.strFolder.IsEmpty()) {
        strError = u"missing --to DIR: the folder to write into";
        return FALSE;
    }
    return TRUE;
}

// The text is put together on the first call and kept in a static string, so the returned pointer
// stays good for later use and the caller must not free it.
const char* UsageText()
{
    static const std::string s_text = [] {
        std::string text =
            "Usage:\n"
            "  tarvex-cli split SOURCE (--size N[M|G] | --size PRESET | --parts K) --to DIR [--checksum]\n"
            "                   [--recovery K] [--join-kit]\n"
            "  tarvex-cli split - --size N --name NAME --to DIR [--checksum] [--join-kit]\n"
            "  tarvex-cli merge CHIP-OR-HEADER --to DIR [--force] [--verify]\n"
            "  tarvex-cli merge CHIP-OR-HEADER --to - [--verify]\n"
            "  tarvex-cli verify CHIP-OR-HEADER [--json]\n"
            "  tarvex-cli repair CHIP-OR-HEADER\n"
            "\n"
            "split   cuts SOURCE into chips NAME.D01, NAME.D02, ... of a whole number of MiB in DIR,\n"
            "        then writes the header chip NAME.DQK that counts them (2 to 100 chips).\n"
            "  --size N, NM    chips of N MiB;  --size NG  chips of N GiB\n"
            "  --size PRESET   chips of a size named by purpose:\n";
        // The preset lines come from the same table that ParseChipSize searches, so a new preset
        // shows up in the help without an edit here.
        for (const CHIPPRESET& preset : CHIP_PRESETS) {
            char line[160];
            // snprintf cuts a line that would not fit the 160 bytes, and the newline is then lost
            // with its end, so a preset's purpose has to stay short.
            std::snprintf(line, sizeof line, "    %-8s %5u MiB  %s\n", preset.pszName, preset.nMiB, preset.pszPurpose);
            text += line;
        }
        text +=
            "  --parts K       the smallest whole-MiB chip size that gives at most K chips\n"
            "  --checksum      also writes NAME.sha256 (SHA-256 of every chip and of the whole\n"
            "                  file) beside the chips, in the format sha256sum -c reads\n"
            "  --recovery K    also writes K recovery chips NAME.R01 ... (1 to 156): any K missing\n"
            "                  or damaged chips of the set can then be rebuilt\n"
            "  --join-kit      also writes NAME.join.sh and NAME.join.cmd, which join the set\n"
            "                  (and check it, with --checksum) where this program is not installed\n"
            "  SOURCE -        reads standard input (a pipe of unknown length) and writes each chip\n"
            "                  as it fills; needs --size and --name NAME, takes no --parts or\n"
            "                  --recovery; more than 100 chips' worth stops the split unfinished\n"
            "merge   joins the set that a chip or the header chip names into DIR/NAME; also another\n"
            "        tool's numbered pieces NAME.001, NAME.002, ... (given any of them or NAME.crc),\n"
            "        checked against the size and CRC-32 of NAME.crc and named by its filename=.\n"
            "  --force         replaces an existing DIR/NAME (only once the join is complete)\n"
            "  --verify        checks the joined file against NAME.sha256 (numbered pieces: needs\n"
            "                  the CRC-32 of NAME.crc)\n"
            "  --to -          writes the joined bytes to standard output; with this program's\n"
            "                  NAME.sha256 or recovery chips beside the set each chip is checked\n"
            "                  before it is sent and the stream ends before a bad one (status 1);\n"
            "                  --verify insists on such a check, --force has nothing to replace\n"
            "verify  checks a set: its header chip counts 2 to 100 chips, every chip is there and a\n"
            "        regular file, all but the last have one size and the last is no larger;\n"
            "        with NAME.sha256 beside the chips, every chip's and the whole file's SHA-256;\n"
            "        with recovery chips, every chip's SHA-256 as they give it, and whether the set\n"
            "        can be repaired; numbered pieces by the same sizes and NAME.crc.\n"
            "  --json          the result as one JSON object on standard output, also when the\n"
            "                  check cannot be made (then with \"error\" and \"status\")\n"
            "repair  rebuilds every missing or damaged chip of a set from its recovery chips; a\n"
            "        damaged chip is kept as NAME.Dnn.bad.\n"
            "\n"
            "Every command:\n"
            "  --verbose, -v   says the plan and the result (quiet on success otherwise)\n"
            "  --dry-run       split, merge: makes every check, says the plan, writes nothing\n"
            "  --progress, --no-progress\n"
            "                  draws the progress line on standard error, or not (by default only\n"
            "                  when standard error is a terminal)\n"
            "  --help, --version\n"
            "\n"
            "Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) cancels a run; its files stay as a cancelled run\n"
            "leaves them (chips without a header chip), and the program then ends by that signal\n"
            "(the shell shows 130 for Ctrl-C).\n"
            "\n"
            "Exit status:\n"
            "  0    finished (verify: the set is whole)\n"
            "  1    verify: the set is not whole; merge --verify: the joined file does not match\n"
            "       (numbered pieces: their size or CRC-32 does not match NAME.crc;\n"
            "       merge --to -: a chip or the whole file does not match its checksum)\n"
            "  2    bad arguments\n"
            "  3    input refused by a check before the run (nothing written)\n"
            "  4    a file that had to be read would not open\n"
            "  5    creating, reading or writing a file failed during the run, or standard output\n"
            "       (a closed pipe too, when SIGPIPE is ignored), or split -: the stream is too long\n"
            "  6    verify: the set is not whole, and its recovery chips can repair it\n"
            "  130  cancelled, when the program could not end by the signal itself\n";
        return text;
    }();
    return s_text.c_str();
}
