#include "framework/core/CString.h"

#include "framework/core/StringTable.h"

#include <algorithm>

CString CString::FromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out += u'\uFFFD'; ++i; continue; }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size() || ((unsigned char)s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        }
        if (!ok) { out += u'\uFFFD'; ++i; continue; }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return CString(std::move(out));
}

std::string CString::ToUtf8() const
{
    std::string out;
    out.reserve(m_str.size());
    for (size_t i = 0; i < m_str.size(); ++i) {
        char32_t cp = m_str[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < m_str.size() && m_str[i + 1] >= 0xDC00 && m_str[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (m_str[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

CString CString::Left(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(m_str.substr(0, size_t(n)));
}

CString CString::Right(int n) const
{
    n = std::clamp(n, 0, GetLength());
    return CString(m_str.substr(m_str.size() - size_t(n)));
}

CString CString::Mid(int iFirst) const
{
    return Mid(iFirst, GetLength());
}

CString CString::Mid(int iFirst, int nCount) const
{
    iFirst = std::clamp(iFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - iFirst);
    return CString(m_str.substr(size_t(iFirst), size_t(nCount)));
}

int CString::Find(WCHAR ch, int iStart) const
{
    if (iStart < 0 || iStart > GetLength()) return -1;
    size_t p = m_str.find(ch, size_t(iStart));
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::Find(LPCWSTR psz, int iStart) const
{
    if (!psz || iStart < 0 || iStart > GetLength()) return -1;
    size_t p = m_str.find(psz, size_t(iStart));
    return p == std::u16string::npos ? -1 : int(p);
}

int CString::ReverseFind(WCHAR ch) const
{
    size_t p = m_str.rfind(ch);
    return p == std::u16string::npos ? -1 : int(p);
}

BOOL CString::LoadString(UINT nID)
{
    return AfxLoadStringResource(nID, m_str);
}

void CString::FormatInto(LPCWSTR pszFormat, std::initializer_list<CFormatArg> args)
{
    auto next = args.begin();
    for (LPCWSTR p = pszFormat; p && *p; ++p) {
        if (*p != u'%') { m_str += *p; continue; }
        ++p;
        if (*p == u'%') { m_str += u'%'; continue; }
        bool zero = false, left = false;
        for (; *p == u'0' || *p == u'-'; ++p) (*p == u'0' ? zero : left) = true;
        int width = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p) width = width * 10 + (*p - u'0');
        while (*p == u'l' || *p == u'h' || *p == u'I') ++p;  // length modifiers change nothing here
        if (!*p) break;
        std::u16string piece;
        bool numeric = true;
        if (next != args.end()) {
            const auto& v = next->value;
            ++next;
            switch (*p) {
            case u's':
            case u'S':
                numeric = false;
                if (auto s = std::get_if<std::u16string_view>(&v)) piece = *s;
                break;
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X': {
                unsigned long long mag;
                bool neg = false;
                if (auto n = std::get_if<long long>(&v)) {
                    // %u and %x show the 32-bit pattern of a negative int, as C does.
                    if (*p == u'd' || *p == u'i') { neg = *n < 0; mag = neg ? 0ULL - (unsigned long long)*n : (unsigned long long)*n; }
                    else mag = (unsigned long long)(unsigned)(*n);
                } else if (auto un = std::get_if<unsigned long long>(&v)) {
                    mag = *un;
                } else {
                    mag = 0;
                }
                unsigned base = (*p == u'x' || *p == u'X') ? 16 : 10;
                const char* digits = *p == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                do { piece.insert(piece.begin(), char16_t(digits[mag % base])); mag /= base; } while (mag);
                if (zero && !left)
                    while (int(piece.size()) < width - (neg ? 1 : 0)) piece.insert(piece.begin(), u'0');
                if (neg) piece.insert(piece.begin(), u'-');
                break;
            }
            default:
                piece = std::u16string(1, *p);
                break;
            }
        }
        (void)numeric;
        if (int(piece.size()) < width) {
            std::u16string pad(size_t(width) - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        m_str += piece;
    }
}
