#include "chips/CFailureNote.h"

void CFailureNote::Clear()
{
    std::lock_guard guard(m_lock);
    m_strText = CString();
    m_strPartialPath = CString();
}

void CFailureNote::Set(const CString& strText)
{
    std::lock_guard guard(m_lock);
    m_strText = strText;
}

void CFailureNote::Set(const CFileException& e)
{
    if (e.m_lOsError == 0) Set(e.GetErrorMessage());
    else Set(e.GetErrorMessage() + u" (" + e.GetOsErrorText() + u")");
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
