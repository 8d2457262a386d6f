#include "chips/CFailureNote.h"

void CFailureNote::Clear()
{
    std::lock_guard guard(m_lock);
    m_strText = CString();
    m_strPartialPath = CString();
    m_bOutputComplete = FALSE;
}

void CFailureNote::Set(const CString& strText)
{
    std::lock_guard guard(m_lock);
    m_strText = strText;
}

void CFailureNote::Set(const CFileException& e)
{
    Set(e.Describe());
}

CString CFailureNote::Get() const
{
    std::lock_guard guard(m_lock);
    return m_strText;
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

void CFailureNote::SetOutputComplete(const CString& strText)
{
    std::lock_guard guard(m_lock);
    m_strText = strText;
    m_bOutputComplete = TRUE;
}

BOOL CFailureNote::IsOutputComplete() const
{
    std::lock_guard guard(m_lock);
    return m_bOutputComplete;
}
