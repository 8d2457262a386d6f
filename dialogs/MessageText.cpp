/*
 * Turns failure details from exceptions and worker results into text for message boxes.
 * WordFailure is the outer step: it gets a file failure's sentence from WordFileFailure, which
 * takes the reason in parentheses from WordReason, and fits that sentence into the worker's
 * message as one more insert. No function here keeps state between calls.
 */
#include "dialogs/MessageText.h"

#include "chips/CFailureNote.h"
#include "res/Resource.h"

#include <cerrno>

namespace {
// The errno values a file failure may carry that the string table words in every language.
const struct {
    int nErrno;
    UINT nID;
} g_reasons[] = {
    {ENOSPC, IDS_REASON_NO_SPACE},
    {EDQUOT, IDS_REASON_QUOTA},
    {EFBIG, IDS_REASON_FILE_TOO_LARGE},
    {EIO, IDS_REASON_IO_ERROR},
    {EACCES, IDS_REASON_PERMISSION_DENIED},
    {EPERM, IDS_REASON_NOT_PERMITTED},
    {EROFS, IDS_REASON_READ_ONLY_FS},
    {ENOENT, IDS_REASON_NO_SUCH_FILE},
    {ENOTDIR, IDS_REASON_NOT_A_DIRECTORY},
    {EISDIR, IDS_REASON_IS_A_DIRECTORY},
    {EEXIST, IDS_REASON_FILE_EXISTS},
    {ELOOP, IDS_REASON_TOO_MANY_LINKS},
    {ENAMETOOLONG, IDS_REASON_NAME_TOO_LONG},
    {EMFILE, IDS_REASON_TOO_MANY_OPEN},
    {ENFILE, IDS_REASON_TOO_MANY_OPEN_IN_SYSTEM},
    {EBUSY, IDS_REASON_BUSY},
    {ETXTBSY, IDS_REASON_TEXT_FILE_BUSY},
    {ENXIO, IDS_REASON_NO_SUCH_DEVICE},
    {EWOULDBLOCK, IDS_REASON_TRY_AGAIN},
    {EINVAL, IDS_REASON_INVALID_ARGUMENT},
    {EBADF, IDS_REASON_BAD_DESCRIPTOR},
    {ENOMEM, IDS_REASON_NO_MEMORY},
};

// The system's reason for e: the string table's (the language file's where it has one), else the
// system's own words, which are English.
CString WordReason(const CFileException& e)
{
    CString strReason;
    // An errno listed here whose string fails to load is treated like an unlisted one: the loop
    // runs out and the system's words are used.
    for (const auto& reason : g_reasons)
        if (reason.nErrno == e.m_lOsError && strReason.LoadString(reason.nID)) return strReason;
    return e.GetOsErrorText();
}

CString WordFileFailure(const CFileException& e)
{
    // With error 0, as for a refused FIFO, there is no system reason to add.
    if (e.m_lOsError == 0) return e.GetErrorMessage();
    return e.GetErrorMessage() + u" (" + WordReason(e) + u")";
}
}

CString LoadMessageText(UINT nIDPrompt, const CString& strDetail)
{
    CString strFormat, strText;
    strFormat.LoadString(nIDPrompt);
    strText.Format(strFormat, strDetail);
    return strText;
}

CString WordFailure(const WORKERFAILURE& failure)
{
    if (failure.nIDMessage == 0) return failure.bFileError ? WordFileFailure(failure.error) : CString();
    std::vector<CString> inserts = failure.inserts;
    // The file failure goes in last: after two inserts it becomes the third. The copy is needed
    // because failure is const.
    if (failure.bFileError) inserts.push_back(WordFileFailure(failure.error));
    CString strFormat;
    strFormat.LoadString(failure.nIDMessage);
    return FormatInserts(strFormat, inserts);
}
