/*
 * Builds failure records and holds the one a run leaves behind. The static makers of WORKERFAILURE
 * fill in a file failure, a message or both, and CFailureNote keeps such a record beside the
 * partial path and the completion flag. Its getters return copies made under m_lock, so one thread
 * can write while another reads.
 */
#include "chips/CFailureNote.h"

WORKERFAILURE WORKERFAILURE::File(const CFileException& e, FileAction action)
{
    WORKERFAILURE failure;
    failure.bFileError = TRUE;
    failure.error = e;
    failure.action = action;
    return failure;
}

WORKERFAILURE WORKERFAILURE::Message(UINT nID, std::initializer_list<CString> inserts)
{
    WORKERFAILURE failure;
    failure.nIDMessage = nID;
    failure.inserts.assign(inserts);
    return failure;
}

WORKERFAILURE WORKERFAILURE::MessageFor(UINT nID, std::initializer_list<CString> inserts, const CFileException& e,
                                        FileAction action)
{
    WORKERFAILURE failure = File(e, action);
    failure.nIDMessage = nID;
    failure.inserts.assign(inserts);
    return failure;
}

// Goes through the format once, so a %s inside an inserted text is left as it is. With the single
// insert A, "%s: 5%% of %s" gives "A: 5% of "; a % before another character, or at the very end,
// is kept.
CString FormatInserts(const CString& strFormat, const std::vector<CString>& inserts)
{
    const std::u16string& format = strFormat.Str();
    std::u16string text;
    size_t nNext = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'%')) {
            if (format[++i] == u'%') text += u'%';
            else if (nNext < inserts.size()) text += inserts[nNext++].Str();
            continue;
        }
        text += format[i];
    }
    return CString(std::move(text));
}

void CFailureNote::Clear()
{
    std::lock_guard guard(m_lock);
    m_failure = WORKERFAILURE();
    m_strPartialPath = CString();
    m_bOutputComplete = FALSE;
}

void CFailureNote::Set(const WORKERFAILURE& failure)
{
    std::lock_guard guard(m_lock);
    m_failure = failure;
}

void CFailureNote::Set(const CFileException& e, FileAction action)
{
    // The other Set takes the lock; m_lock is not recursive, so it must not be held here.
    Set(WORKERFAILURE::File(e, action));
}

WORKERFAILURE CFailureNote::Get() const
{
    std::lock_guard guard(m_lock);
    return m_failure;
}

void CFailureNote::SetPartialPath(const CString& strPath)
{
    std::lock_guard guard(m_lock);
    m_strPartialPath = strPath;
}

CString CFailureNote::GetPartialPath() const
{
    std::lock_guard guard(m_lock);
    return m_strPartialPath;
}

void CFailureNote::SetOutputComplete(const WORKERFAILURE& failure)
{
    // Both change under one lock, so whoever finds the flag set also finds its failure.
    std::lock_guard guard(m_lock);
    m_failure = failure;
    m_bOutputComplete = TRUE;
}

BOOL CFailureNote::IsOutputComplete() const
{
    std::lock_guard guard(m_lock);
    return m_bOutputComplete;
}
