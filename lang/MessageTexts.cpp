/*
 * Replaces the program's message texts with those of a language file, or puts the English ones
 * back. UseMessageTexts loads the file into a reader of its own, looks up each ID of g_messageIDs
 * as a decimal key, turns the written line breaks into real ones and hands the collected texts
 * over in one call. Both functions end in AfxSetLocalStrings, so the latest successful call
 * decides what is shown.
 */
#include "lang/MessageTexts.h"

#include "lang/CIniReader.h"
#include "lang/LangIDs.h"

#include "framework/core/CFileException.h"
#include "framework/core/StringTable.h"

// Only IDs listed here are looked up, so a new message needs its ID in this list before a language
// file can replace its text. The header's extern declaration makes this const array visible to
// other sources.
const UINT g_messageIDs[] = {
    IDP_SOURCE_SMALLER_THAN_CHIP, IDP_TOO_MANY_CHIPS, IDP_COMMINUTE_FINISHED, IDP_SELECT_SOURCE, IDP_SELECT_FOLDER,
    IDP_INVALID_CHIP_SIZE, IDP_MERGE_FINISHED, IDP_BAD_HEADER_CHIP, IDP_MERGE_CANCELED, IDP_CONFIRM_CANCEL_MERGE,
    IDP_OPEN_CHIP_FAILED, IDP_CONFIRM_CANCEL_COMMINUTE, IDP_COMMINUTE_CANCELED, IDP_OPEN_SOURCE_FAILED,
    IDP_PATH_TOO_LONG, IDP_WORKER_NOT_STARTED, IDP_COMMINUTE_IO_FAILED, IDP_MERGE_IO_FAILED, IDP_NOT_REGULAR_FILE,
    IDP_CHIP_WRONG_SIZE, IDP_WORKER_STILL_ALIVE, IDP_PARTIAL_OUTPUT_KEPT, IDP_NAME_TOO_LONG, IDP_DROP_ONE_FILE,
    IDP_DROP_NOT_A_FILE, IDP_CHIP_DOES_NOT_MATCH, IDP_JOIN_DOES_NOT_MATCH,
    IDP_CONFIRM_REPLACE, IDP_ALREADY_RUNNING, IDP_LANG_FILE_FAILED,
    IDP_RUN_UNEXPECTED_ERROR, IDP_NO_COPY_BUFFER, IDP_NO_CHIPS_TO_MERGE, IDP_CHIP_CHANGED, IDP_SOURCE_CHANGED,
    IDP_PLAN_DOES_NOT_FIT, IDP_CHIP_REPLACED, IDP_NO_RECOVERY_MEMORY, IDP_NO_RECOVERY_THREAD, IDP_NO_SHA256,
    IDP_CHECKSUMS_NOT_FINISHED, IDP_CHECKSUM_LIBRARY_FAILED, IDP_CHECKSUMS_UNEXPECTED_ERROR, IDP_CHIP_ENDED_EARLY,
    IDP_OUTPUT_NAME_NOT_DURABLE, IDP_PIECES_SIZE_MISMATCH, IDP_PIECES_CRC_MISMATCH,
    IDS_REASON_NO_SPACE, IDS_REASON_QUOTA, IDS_REASON_FILE_TOO_LARGE, IDS_REASON_IO_ERROR,
    IDS_REASON_PERMISSION_DENIED, IDS_REASON_NOT_PERMITTED, IDS_REASON_READ_ONLY_FS, IDS_REASON_NO_SUCH_FILE,
    IDS_REASON_NOT_A_DIRECTORY, IDS_REASON_IS_A_DIRECTORY, IDS_REASON_FILE_EXISTS, IDS_REASON_TOO_MANY_LINKS,
    IDS_REASON_NAME_TOO_LONG, IDS_REASON_TOO_MANY_OPEN, IDS_REASON_TOO_MANY_OPEN_IN_SYSTEM, IDS_REASON_BUSY,
    IDS_REASON_TEXT_FILE_BUSY, IDS_REASON_NO_SUCH_DEVICE, IDS_REASON_TRY_AGAIN, IDS_REASON_INVALID_ARGUMENT,
    IDS_REASON_BAD_DESCRIPTOR, IDS_REASON_NO_MEMORY,
    IDP_CHECKSUM_LIST_NOT_OURS, IDP_CHECKSUM_LIST_FAILED, IDP_CHECKSUM_LIST_CANCELED, IDP_CHECKSUM_LIST_APPEARED,
    IDS_PROGRESS_BYTES, IDS_PROGRESS_SPEED, IDS_PROGRESS_LEFT, IDS_PROGRESS_CHIP,
    IDP_MERGE_REBUILT, IDP_DAMAGED_KEPT, IDP_RECOVERY_TOO_FEW, IDP_RECOVERY_TWO_SETS, IDP_REBUILD_FAILED,
    IDP_CHIP_DOES_NOT_MATCH_RECOVERY, IDS_REBUILD_LINE,
    IDP_RECOVERY_SETS_DIFFER, IDP_NO_VALID_RECOVERY, IDP_RECOVERY_CHECK_STOPPED, IDP_RECOVERY_NOT_INVERTIBLE,
    IDP_NO_STRIPE_MEMORY, IDP_CHIP_CHANGED_IN_REPAIR, IDP_REPAIR_STOPPED, IDP_REBUILT_WITH_OTHER_DIGEST,
    IDP_TOO_MANY_TO_REBUILD, IDP_REBUILD_UNEXPECTED_ERROR, IDP_CHANGED_WHILE_HASHED,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::genericException,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::fileNotFound,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::badPath,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::tooManyOpenFiles,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::accessDenied,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::directoryFull,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::hardIO,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::sharingViolation,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::lockViolation,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::diskFull,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::endOfFile,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::notRegularFile,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::symbolicLink,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::alreadyExists,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::inUse,
    CFileException::AFX_IDP_FILE_FIRST + CFileException::nameTooLong,
};
// Counted here because the header declares the array without its size, and sizeof needs the full
// definition.
const int MESSAGE_ID_COUNT = int(sizeof g_messageIDs / sizeof g_messageIDs[0]);

BOOL UseMessageTexts(const CString& strPath)
{
    CIniReader reader;
    reader.SetFilePath(strPath);
    // Leaving before AfxSetLocalStrings keeps the current texts. A file that loads but lacks the
    // section goes on with an empty list, which brings the English texts back.
    if (!reader.Load()) return FALSE;
    std::vector<AFX_LOCAL_STRING> strings;
    for (int i = 0; i < MESSAGE_ID_COUNT; ++i) {
        CString strKey;
        // Keys match as whole strings, so 61207 is found as "61207" but not as "061207".
        strKey.Format(u"%u", g_messageIDs[i]);
        // A missing section or key gives an empty string here, the same as a key with no value.
        const std::u16string strValue = reader.GetValue(MESSAGE_SECTION, strKey).Str();
        std::u16string strText;
        for (size_t j = 0; j < strValue.size(); ++j) {
            // The bounds test comes before the look at the next unit, so a backslash that ends the
            // value is kept as it is.
            const bool bBreak = strValue[j] == u'\\' && j + 1 < strValue.size() && strValue[j + 1] == u'n';
            strText += bBreak ? u'\n' : strValue[j];
            // Steps over the n as well: in the four units A, \, n, B the break is found at 1, j
            // becomes 2, and the loop goes on at B.
            j += bBreak ? 1 : 0;
        }
        // An empty text is left out of the list, since an entry for it would stand in the way of
        // the English one.
        if (!strText.empty()) strings.push_back({g_messageIDs[i], std::move(strText)});
    }
    AfxSetLocalStrings(std::move(strings));
    return TRUE;
}

void UseEnglishMessageTexts()
{
    AfxSetLocalStrings({});
}
