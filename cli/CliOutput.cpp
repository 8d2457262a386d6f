/*
 * Words and writes what the program tells its user: results and JSON on standard output, errors on
 * standard error. Names are quoted so that they can be pasted into a shell and cannot send control
 * characters to the terminal, and failures of files and workers are turned into one-line reasons.
 * Writing returns no status; the first failure on standard output is remembered in file-wide state
 * for the caller to ask about later. The same state notes whether JSON was written and, once asked
 * to, the first error text.
 */
#include "cli/CliOutput.h"

#include "framework/core/CFileException.h"
#include "framework/core/Terminal.h"
#include "res/Resource.h"

#include <cstdio>
#include <cstring>

namespace {
int g_nStdoutError = 0;
BOOL g_bJsonSaid = FALSE;
BOOL g_bKeepFirstError = FALSE;
CString g_strFirstError;

// The shell's $'…' form of one byte.
void AppendEscaped(std::string& text, unsigned char c)
{
    static const char kNamed[] = "\a\b\t\n\v\f\r";
    static const char kLetters[] = "abtnvfr";
    text += '\\';
    // strchr also finds the terminating zero of kNamed, so without this test a zero byte would
    // pick the terminator of kLetters instead of being written as \000.
    if (c != 0)
        if (const char* p = std::strchr(kNamed, c)) {
            text += kLetters[p - kNamed];
            return;
        }
    // Always three octal digits, so a digit that follows cannot be read as part of the escape.
    // Byte 0xC2 (194) gives 3, 0 and 2, written \302.
    text += char('0' + (c >> 6));
    text += char('0' + ((c >> 3) & 7));
    text += char('0' + (c & 7));
}
}

// Builds the name from neighbouring quoted pieces, which a shell joins into one word: a, newline,
// b becomes 'a'$'\n''b'. Each branch of the loop flushes the other buffer before filling its own,
// so at most one of them holds text and the order of characters is kept.
CString QuoteName(const CString& strName)
{
    // Each character is kept as itself (in the quoted piece) or as escaped bytes (in a $'…' piece).
    const BOOL bUtf8 = AfxLocaleIsUtf8();
    std::string text, quoted, escaped;
    auto flushQuoted = [&] {
        if (!quoted.empty()) text += "'" + quoted + "'";
        quoted.clear();
    };
    auto flushEscaped = [&] {
        if (!escaped.empty()) text += "$'" + escaped + "'";
        escaped.clear();
    };
    const std::u16string& s = strName.Str();
    for (size_t i = 0; i < s.size(); ++i) {
        size_t nUnits = 1;
        // A proper surrogate pair is handled as one character, since its halves have no UTF-8 form
        // of their own. A half without its partner stays a single unit and is escaped below.
        if (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) nUnits = 2;
        const char16_t c = s[i];
        const std::string bytes = CString(std::u16string_view(s.data() + i, nUnits)).ToUtf8();
        i += nUnits - 1;
        // Controls (C0, DEL, C1), bytes kept from a name that is not UTF-8, and, outside a
        // UTF-8 locale, everything beyond ASCII.
        const bool bShown = nUnits == 2 ? bool(bUtf8)
                                        : (c >= 0x20 && c < 0x7F) || (bUtf8 && c >= 0xA0 && !(c >= 0xD800 && c < 0xE000));
        if (bShown) {
            flushEscaped();
            // A single-quoted piece cannot hold an apostrophe, so the piece is closed, an escaped
            // apostrophe added and the piece opened again: it's becomes 'it'\''s'.
            quoted += c == u'\'' ? std::string("'\\''") : bytes;
        } else {
            flushQuoted();
            // Neighbouring escaped bytes share one piece: outside a UTF-8 locale é becomes
            // $'\303\251'. Apostrophes and backslashes count as shown characters and never get
            // here, so AppendEscaped has no case for them.
            for (unsigned char b : bytes) AppendEscaped(escaped, b);
        }
    }
    flushQuoted();
    flushEscaped();
    // An empty name would otherwise vanish from the message.
    if (text.empty()) text = "''";
    return CString::FromUtf8(text);
}

// Replaces each line-break character on its own, so CR LF becomes two spaces and the length stays
// the same.
CString OneLine(const CString& strText)
{
    std::u16string text = strText.Str();
    for (char16_t& c : text)
        if (c == u'\n' || c == u'\r') c = u' ';
    return CString(std::move(text));
}

// Later writes are still tried after a failure, but only the first error number is kept, as the
// later ones may just follow from it. A caller that has to know whether the output arrived must
// ask StdoutError after its last write.
void SayBytes(const char* pData, size_t nCount)
{
    const int nError = AfxWriteStream(STDOUT_STREAM, pData, nCount);
    if (nError && !g_nStdoutError) g_nStdoutError = nError;
}

void SayResult(const CString& strText)
{
    const std::string text = strText.ToUtf8() + "\n";
    SayBytes(text.data(), text.size());
}

void SayError(const CString& strText)
{
    // Keeps the bare text, without the program's name and the newline, so it can be reused
    // elsewhere, as in a JSON field. A failed write to standard error is ignored, as there is
    // nowhere left to report it.
    if (g_bKeepFirstError && g_strFirstError.IsEmpty()) g_strFirstError = strText;
    const std::string text = "tarvex-cli: " + strText.ToUtf8() + "\n";
    AfxWriteStream(STDERR_STREAM, text.data(), text.size());
}

int StdoutError()
{
    return g_nStdoutError;
}

CString FailureReason(const CFileException& e)
{
    // A lock held by another program reads as EWOULDBLOCK, whose words would mislead.
    if (e.m_cause == CFileException::sharingViolation) return u"in use by another program";
    // The program's own refusals say more than the errno that may come with them.
    switch (e.m_cause) {
    case CFileException::notRegularFile: return u"not a regular file";
    case CFileException::symbolicLink: return u"a symbolic link, which is not followed";
    case CFileException::alreadyExists: return u"already exists";
    case CFileException::inUse: return u"in use by another run";
    case CFileException::nameTooLong: return u"the name would be longer than the file system allows";
    default: break;
    }
    // Reached only by causes without wording above. The system's text is preferred because it is
    // more exact; the general phrases below serve exceptions that carry no error number.
    if (e.m_lOsError != 0) return e.GetOsErrorText();
    switch (e.m_cause) {
    case CFileException::endOfFile: return u"ends before its last byte";
    case CFileException::diskFull: return u"no space left";
    case CFileException::hardIO: return u"input/output error";
    case CFileException::accessDenied: return u"permission denied";
    case CFileException::fileNotFound: return u"not found";
    default: return u"unexpected error";
    }
}

CString DescribeFailure(const CFileException& e)
{
    return QuoteName(e.m_strFileName) + u": " + FailureReason(e);
}

std::string JsonString(const CString& strText)
{
    std::string json = "\"";
    for (char16_t c : strText.Str()) {
        if (c == u'"' || c == u'\\') {
            json += '\\';
            json += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            json += char(c);
        } else {
            // An escape is six characters and a terminator, since a 16-bit unit never needs more
            // than four hex digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            json += escape;
        }
    }
    return json + "\"";
}

std::string VerifyJson(const VERIFYJSON& result)
{
    std::string json = "{\"set\": " + JsonString(result.strSet) + ", \"chips\": " + std::to_string(result.nChips) +
                       ", \"whole\": " + (result.bWhole ? "true" : "false") + ", \"checksums\": " + (result.bChecked ? "true" : "false") +
                       ", \"problems\": [";
    for (size_t i = 0; i < result.problems.size(); ++i)
        json += std::string(i ? ", " : "") + "{\"file\": " + JsonString(result.problems[i].first) +
                ", \"problem\": " + JsonString(result.problems[i].second) + "}";
    json += "]";
    // A negative nRepairable leaves the field out altogether, so a reader can tell "not known"
    // from false. The error and status fields likewise appear only together, when there is an
    // error text.
    if (result.nRepairable >= 0) json += std::string(", \"repairable\": ") + (result.nRepairable ? "true" : "false");
    if (!result.strError.IsEmpty())
        json += ", \"error\": " + JsonString(result.strError) + ", \"status\": " + std::to_string(result.nStatus);
    return json + "}";
}

void SayJson(const std::string& json)
{
    const std::string line = json + "\n";
    SayBytes(line.data(), line.size());
    // Set even when the write failed: it records that the object was issued, so a caller can avoid
    // sending a second one, while the failure itself is left to StdoutError.
    g_bJsonSaid = TRUE;
}

BOOL JsonSaid()
{
    return g_bJsonSaid;
}

// Works only for errors said after this call, so it has to come before the work whose first error
// is wanted.
void KeepFirstError()
{
    g_bKeepFirstError = TRUE;
}

CString FirstError()
{
    return g_strFirstError;
}

namespace {
// tarvex-cli's wording of the workers' messages, each %s a quoted name.
struct FAILUREWORDS {
    UINT nID;
    LPCWSTR pszFormat;
};
// The order of the %s in a format must match the order in which the worker fills its inserts, and
// a file failure, when there is one, comes after them all.
const FAILUREWORDS g_failureWords[] = {
    {IDP_RUN_UNEXPECTED_ERROR, u"the copy stopped on an unexpected error"},
    {IDP_NO_COPY_BUFFER, u"not enough memory for the copy buffer"},
    {IDP_NO_CHIPS_TO_MERGE, u"no chips to merge into %s"},
    {IDP_CHIP_CHANGED, u"%s changed while it was being merged"},
    {IDP_SOURCE_CHANGED, u"%s changed while it was being split"},
    {IDP_PLAN_DOES_NOT_FIT, u"the chip count and chip size do not fit the size of %s"},
    {IDP_CHIP_REPLACED, u"%s was replaced while the set was being written"},
    {IDP_NO_RECOVERY_MEMORY, u"not enough memory for the stripes of the recovery chips"},
    {IDP_NO_RECOVERY_THREAD, u"no thread could be started for the recovery chips"},
    {IDP_NO_SHA256, u"SHA-256 is not available"},
    {IDP_CHECKSUMS_NOT_FINISHED, u"the checksums were not finished"},
    {IDP_CHECKSUM_LIBRARY_FAILED, u"the checksum library failed"},
    {IDP_CHECKSUMS_UNEXPECTED_ERROR, u"the checksums stopped on an unexpected error"},
    {IDP_CHIP_ENDED_EARLY, u"%s ended before its last byte"},
    {IDP_CHIP_DOES_NOT_MATCH, u"%s does not match its checksum in %s"},
    {IDP_JOIN_DOES_NOT_MATCH, u"%s as joined from the chips does not match its checksum in %s"},
    {IDP_CHIP_DOES_NOT_MATCH_RECOVERY, u"%s does not match its digest in the recovery chips"},
    // The last %s is the file failure that left the name unsure.
    {IDP_OUTPUT_NAME_NOT_DURABLE, u"%s is the new, complete file, but its name may not be on the disk yet: %s"},
    {IDP_PIECES_SIZE_MISMATCH, u"the pieces joined do not hold the size %s gives"},
    {IDP_PIECES_CRC_MISMATCH, u"the pieces joined do not match the CRC-32 in %s"},
    {IDP_RECOVERY_SETS_DIFFER, u"%s and %s are recovery chips of different sets"},
    {IDP_NO_VALID_RECOVERY, u"no valid recovery chip of %s was found"},
    {IDP_RECOVERY_CHECK_STOPPED, u"the check of the recovery chips was stopped"},
    {IDP_RECOVERY_NOT_INVERTIBLE, u"the recovery chips do not give an invertible code"},
    {IDP_NO_STRIPE_MEMORY, u"not enough memory for a stripe of the set"},
    {IDP_CHIP_CHANGED_IN_REPAIR, u"%s changed during the repair"},
    {IDP_REPAIR_STOPPED, u"the repair was stopped"},
    {IDP_REBUILT_WITH_OTHER_DIGEST, u"%s was rebuilt with another SHA-256 than the set gives; nothing was replaced"},
    {IDP_TOO_MANY_TO_REBUILD, u"too many chips are missing or damaged for the recovery chips to rebuild"},
    {IDP_CHANGED_WHILE_HASHED, u"%s changed while its checksum was being made"},
};

CString DescribeFileAction(const CFileException& e, FileAction action)
{
    // This wording also serves FileAction::access, and any value the switch does not name.
    LPCWSTR pszVerb = u"cannot access ";
    switch (action) {
    case FileAction::access: break;
    case FileAction::open: pszVerb = u"cannot open "; break;
    case FileAction::create: pszVerb = u"cannot create "; break;
    case FileAction::read: pszVerb = u"cannot read "; break;
    case FileAction::write: pszVerb = u"cannot write "; break;
    case FileAction::rename: pszVerb = u"cannot rename to "; break;
    case FileAction::remove: pszVerb = u"cannot remove "; break;
    }
    return pszVerb + DescribeFailure(e);
}
}

CString DescribeWorkerFailure(const WORKERFAILURE& failure)
{
    // Message number 0 means the worker had no message of its own, so the file failure alone is
    // described, if there is one.
    if (failure.nIDMessage == 0)
        return failure.bFileError ? DescribeFileAction(failure.error, failure.action) : CString(u"unexpected error");
    std::vector<CString> inserts;
    for (const CString& strInsert : failure.inserts) inserts.push_back(QuoteName(strInsert));
    // Added without QuoteName, because it is a whole phrase in which the file's name is already
    // quoted.
    if (failure.bFileError) inserts.push_back(DescribeFileAction(failure.error, failure.action));
    for (const FAILUREWORDS& words : g_failureWords)
        if (words.nID == failure.nIDMessage) return FormatInserts(words.pszFormat, inserts);
    // A message this table lacks reads as the string table has it, on one line.
    CString strFormat;
    // Lets a message number without wording above still produce text; OneLine is needed because
    // string table texts may hold line breaks.
    strFormat.LoadString(failure.nIDMessage);
    return OneLine(FormatInserts(strFormat, inserts));
}
