#pragma once
// The command line of tarvex-cli:
//   split SOURCE (--size N[M|G] | --size fat32 | --parts K) --to DIR [--checksum] [--recovery K]
//   split - --size N --name NAME --to DIR [--checksum]
//   merge CHIP-OR-HEADER --to DIR|- [--force] [--verify]
//   verify CHIP-OR-HEADER [--json]
//   repair CHIP-OR-HEADER
// and anywhere: --help, --version, --verbose, --progress, --no-progress; split and merge also
// take --dry-run.

#include "framework/core/CString.h"

enum class CliCommand { none, help, version, split, merge, verify, repair };

struct CLIOPTIONS {
    CliCommand command = CliCommand::none;
    CString strInput;    // SOURCE, or a chip or the header chip of a set
    CString strFolder;   // --to; "-" for merge: standard output
    CString strName;     // --name: NAME of a set split from standard input (SOURCE "-")
    UINT nChipSize = 0;  // --size in MiB, 1 to 2147483647; 0 when not given
    UINT nParts = 0;     // --parts, 1 to 100; 0 when not given
    UINT nRecovery = 0;  // --recovery, 1 to MAX_RECOVERY_TOTAL; 0 when not given
    BOOL bChecksum = FALSE;
    BOOL bJoinKit = FALSE;  // split --join-kit: NAME.join.sh and NAME.join.cmd beside the chips
    BOOL bForce = FALSE;
    BOOL bVerify = FALSE;
    BOOL bVerbose = FALSE;  // --verbose: the plan and the result on standard output
    BOOL bDryRun = FALSE;   // --dry-run: the checks and the plan, and nothing written
    BOOL bJson = FALSE;     // verify --json
    // --progress / --no-progress; by default the line shows when standard error is a terminal.
    enum class Progress { automatic, always, never } progress = Progress::automatic;
};

// Reads argv into opt. FALSE with the reason in strError when the command line is wrong; the
// reasons the dialogs have words for use the string table's ("Invalid file size!"). A wrong
// command line of verify still tells, in opt.bJson, whether it asked for JSON.
BOOL ParseCommandLine(int argc, const char* const* argv, CLIOPTIONS& opt, CString& strError);

// Whether a run draws its progress line: as --progress or --no-progress say, else when standard
// error is a terminal.
BOOL ProgressShown(const CLIOPTIONS& opt);

// A chip size as --size takes it: N or NM in MiB, NG in GiB, or "fat32". 0 when it is not one,
// is zero, or is larger than MAX_CHIP_SIZE MiB.
UINT ParseChipSize(const std::string& strText);

// The text of --help.
const char* UsageText();

// TRUE for the "-" that names standard input (split's SOURCE) or standard output (merge's --to).
BOOL IsStandardStream(const CString& strPath);
