#pragma once
// A UTF-16 string with the operations and printf-style formatting the system uses.

#include "framework/core/Types.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

class CString;

// One argument of CString::Format: a number or a string.
struct CFormatArg {
    std::variant<long long, unsigned long long, std::u16string_view> value;
    CFormatArg(int v) : value((long long)v) {}
    CFormatArg(long v) : value((long long)v) {}
    CFormatArg(long long v) : value(v) {}
    CFormatArg(unsigned v) : value((unsigned long long)v) {}
    CFormatArg(unsigned long v) : value((unsigned long long)v) {}
    CFormatArg(unsigned long long v) : value(v) {}
    CFormatArg(LPCWSTR s) : value(std::u16string_view(s ? s : u"(null)")) {}
    CFormatArg(const CString& s);
};

class CString {
public:
    CString() = default;
    CString(LPCWSTR psz) : m_str(psz ? psz : u"") {}
    CString(LPCWSTR pch, int nLength) : m_str(pch, nLength < 0 ? 0 : size_t(nLength)) {}
    CString(WCHAR ch, int nRepeat = 1) : m_str(nRepeat < 0 ? 0 : size_t(nRepeat), ch) {}
    CString(std::u16string s) : m_str(std::move(s)) {}
    CString(std::u16string_view s) : m_str(s) {}

    // Conversions at the edges of the system: file names and Qt texts are UTF-8. Bytes that are
    // not well-formed UTF-8 are kept as U+DC80 … U+DCFF and written back as the same bytes.
    static CString FromUtf8(std::string_view s);
    std::string ToUtf8() const;

    int GetLength() const { return int(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    WCHAR operator[](int i) const { return m_str[size_t(i)]; }
    LPCWSTR GetString() const { return m_str.c_str(); }
    operator LPCWSTR() const { return m_str.c_str(); }
    const std::u16string& Str() const { return m_str; }

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    int Find(WCHAR ch, int iStart = 0) const;
    int Find(LPCWSTR psz, int iStart = 0) const;
    int ReverseFind(WCHAR ch) const;

    CString& operator=(LPCWSTR psz) { m_str = psz ? psz : u""; return *this; }
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(LPCWSTR psz) { if (psz) m_str += psz; return *this; }
    CString& operator+=(WCHAR ch) { m_str += ch; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, LPCWSTR b) { CString r(a); r += b; return r; }
    friend CString operator+(LPCWSTR a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, WCHAR b) { CString r(a); r += b; return r; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.m_str == (b ? b : u""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    // printf-style: %s (a string), %d, %i, %u, %x with flags '0' and '-', a width, and %%.
    template <class... Args>
    void Format(LPCWSTR pszFormat, const Args&... args) {
        m_str.clear();
        FormatInto(pszFormat, {CFormatArg(args)...});
    }
    template <class... Args>
    void AppendFormat(LPCWSTR pszFormat, const Args&... args) { FormatInto(pszFormat, {CFormatArg(args)...}); }

    // Loads a text of the string table; FALSE (and an empty string) when the ID has none.
    BOOL LoadString(UINT nID);

private:
    void FormatInto(LPCWSTR pszFormat, std::initializer_list<CFormatArg> args);
    std::u16string m_str;
};

inline CFormatArg::CFormatArg(const CString& s) : value(std::u16string_view(s.Str())) {}
