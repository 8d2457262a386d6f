#pragma once
// Checking a set against its recovery chips, and rebuilding what is missing or damaged. The
// recovery chips' headers say what the set is (chip count, sizes, every data chip's SHA-256), so
// neither the header chip nor a checksum list is needed: a data chip is good when it has its size
// and digest, a recovery chip when its header is valid, names itself, agrees with the others and
// its parity has its digest. The set can be repaired when at least as many recovery chips are
// good as data chips are not.

#include "chips/CFailureNote.h"
#include "chips/RecoveryFormat.h"
#include "framework/core/CString.h"

#include <functional>
#include <vector>

enum class ChipHealth {
    good,
    missing,     // no such file
    unreadable,  // not a regular file, or it would not open or read
    wrongSize,   // not the size the set gives it
    damaged,     // the size is right but the digest (or, for a recovery chip, the header) is not
};

struct CHIPHEALTH {
    CString strPath;
    ChipHealth health = ChipHealth::missing;
    CString strWhy;  // a sentence naming the chip, empty when good
    BOOL bChecked = FALSE;  // good by its digest, not only by its size and header
};

enum class RecoveryScanDepth {
    digests,  // every chip hashed: good means its digest matches
    sizes,    // headers and sizes only: good means not yet found bad, for a repair that hashes as it reads
};

enum class RecoveryScanVerdict {
    ok,            // the recovery chips agree on one set; the chip lists are filled
    noRecovery,    // no valid recovery chip of strBase: nothing to check or rebuild with
    twoSets,       // valid recovery chips that describe different sets: why names two
};

struct RECOVERYSCAN {
    RecoveryScanVerdict verdict = RecoveryScanVerdict::noRecovery;
    WORKERFAILURE why;  // when not ok: what was found, for each front end to word
    RECOVERYHEADER header;              // the set, as its recovery chips tell it
    std::vector<CHIPHEALTH> vecData;      // n data chips
    std::vector<CHIPHEALTH> vecRecovery;  // K recovery chips
    std::vector<SHA256DIGEST> vecParityDigests;  // each recovery chip's parity digest, from its own header
    BOOL bHeaderChipGood = FALSE;       // NAME.DQK holds n
    CString strHeaderWhy;

    UINT CountBadData() const;
    UINT CountGoodRecovery() const;
    UINT CountBadRecovery() const { return UINT(vecRecovery.size()) - CountGoodRecovery(); }
    BOOL IsWhole() const { return CountBadData() == 0 && CountBadRecovery() == 0 && bHeaderChipGood; }
    BOOL IsRepairable() const { return verdict == RecoveryScanVerdict::ok && CountBadData() <= CountGoodRecovery(); }
};

// TRUE when strBase has any file at a recovery chip's name (NAME.R01 … NAME.R156).
BOOL HasRecoveryChips(const CString& strBase);

// Reads every recovery chip of strBase and, to depth digests, hashes every data chip and every
// recovery chip's parity (on several threads). pfnStop, when given, is asked between pieces;
// TRUE stops the scan, which then returns with verdict noRecovery.
RECOVERYSCAN ScanRecoverySet(const CString& strBase, const std::function<BOOL()>& pfnStop = {},
                             RecoveryScanDepth depth = RecoveryScanDepth::digests);

struct REPAIRRESULT {
    BOOL bDone = FALSE;
    WORKERFAILURE failure;               // why the repair did nothing, when not done
    std::vector<CString> vecRebuilt;     // every chip written, in its place
    std::vector<CString> vecKept;        // where each damaged original was kept
    std::vector<CString> vecFoundBad;    // why each chip the scan had not hashed turned out bad
    BOOL bRefused = FALSE;               // those chips left too few to rebuild with
    RECOVERYSCAN scan;                   // the set as the repair found it
};

// Rebuilds every bad data chip and bad recovery chip of a repairable scan, and the header chip
// when it is missing or wrong, in one pass that reads each surviving chip once: the chips the
// scan has not hashed are hashed from the very pieces the decoder takes. Each rebuilt chip is
// written under a temporary name, checked against its digest, put on the disk, and only then
// given its name; a damaged file at that name is first kept under a free name (NAME.D05.bad,
// NAME.D05.bad.1 …). Nothing is renamed unless every chip read and every chip rebuilt matched
// its digest; a chip found bad in the pass is counted bad and the pass runs again without it,
// or the repair is refused. The header chip comes last, after the chips it counts.
REPAIRRESULT RepairRecoverySet(const CString& strBase, const RECOVERYSCAN& scan,
                               const std::function<BOOL()>& pfnStop = {});
