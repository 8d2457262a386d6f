/*
 * Converts by UTF-16 code unit; only the bare-pointer overload relies on a terminating null, the
 * others pass a length.
 */
#include "framework/ui/QtString.h"

#include <string_view>

QString AfxToQString(LPCWSTR psz)
{
    return psz ? QString::fromUtf16(psz) : QString();
}

QString AfxToQString(const CString& s)
{
    return QString::fromUtf16(s.GetString(), s.GetLength());
}

CString AfxFromQString(const QString& s)
{
    return CString(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
}
