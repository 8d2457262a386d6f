#include "chips/CFailureNote.h"

void CFailureNote::Clear()
{
    Set(CString());
}

void CFailureNote::Set(const CString& strText)
{
    std::lock_guard guard(m_lock);
    m_strText = strText;
}

void CFailureNote::Set(const CFileException& e)
{
    Set(e.GetErrorMessage() + u" (" + e.GetOsErrorText() + u")");
}

CString CFailureNote::Get() const
{
    std::lock_guard guard(m_lock);
    return m_strText;
}
