/*
 * Converts between byte strings and UTF-16, cuts and searches the text, and expands printf-style
 * formats. Bytes taken in by FromUtf8 come back the same from ToUtf8, because both use
 * ESCAPED_BYTE and WellFormedLength accepts just the sequences that ToUtf8 would write itself. The
 * cutting methods clamp their arguments instead of failing, while the searches answer -1 for a
 * start outside the text. Format and AppendFormat both end in FormatInto, which appends to m_str.
 */
#include "framework/core/CString.h"

#include "framework/core/StringTable.h"

#include <algorithm>

namespace {
// File names are bytes. A byte that does not start well-formed UTF-8 (a Latin-1 name, a cut
// sequence, an overlong or surrogate form) is kept as the lone low surrogate U+DC80 + its value
// less 0x80, and ToUtf8 writes that surrogate back as the byte: any name survives the round
// trip unchanged, and no overlong form ever reads as the character it imitates.
constexpr char16_t ESCAPED_BYTE = 0xDC00;

// The length of the well-formed sequence at s[i], or 0.
size_t WellFormedLength(std::string_view s, size_t i)
{
    const unsigned char c = (unsigned char)s[i];
    size_t nLength;
    // The second byte has a narrower range after four lead bytes: E0 needs at least A0 and F0 at
    // least 90, which shuts out overlong forms; ED stops at 9F, which shuts out surrogates; F4
    // stops at 8F, so that nothing exceeds U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms, so they end in the last branch together with
    // stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) nLength = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        nLength = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLength = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before its absent bytes are read.
    if (i + nLength > s.size()) return 0;
    const unsigned char second = (unsigned char)s[i + 1];
    if (second < lo || second > hi) return 0;
    for (size_t k = 2; k < nLength; ++k)
        if (((unsigned char)s[i + k] & 0xC0) != 0x80) return 0;
    return nLength;
}
}

CString CString::FromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        const size_t nLength = WellFormedLength(s, i);
        if (nLength == 0) {
            // Only this byte is escaped and the scan resumes at the next one, so a good character
            // right after a bad byte is still recognised. A lone E9 becomes U+DCE9.
            out += char16_t(ESCAPED_BYTE + c);
            ++i;
            continue;
        }
        char32_t cp = nLength == 1 ? c : nLength == 2 ? (c & 0x1F) : nLength == 3 ? (c & 0x0F) : (c & 0x07);
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        for (size_t k = 1; k < nLength; ++k) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        i += nLength;
        if (cp >= 0x10000) {
            // The remaining 20 bits are split in two halves of ten: U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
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
        // Pairs must be tested before escaped bytes: a unit from DC80 to DCFF after a high
        // surrogate is half of a character, not a byte.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < m_str.size() && m_str[i + 1] >= 0xDC00 && m_str[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (m_str[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= ESCAPED_BYTE + 0x80 && cp <= ESCAPED_BYTE + 0xFF) {
            out += char(cp - ESCAPED_BYTE);
            continue;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate that stands for no byte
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
    // The count may reach past the end; the other Mid cuts it to what remains.
    return Mid(iFirst, GetLength());
}

CString CString::Mid(int iFirst, int nCount) const
{
    iFirst = std::clamp(iFirst, 0, GetLength());
    // iFirst is clamped first, so the upper bound here cannot be negative. Mid(3, 10) of a 5-unit
    // text gives the last 2 units.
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
    // A start equal to the length is allowed, and an empty psz is found there.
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
        // When the arguments run out, the conversion yields an empty piece, which is still padded
        // to its width.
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
                // The magnitude is kept unsigned and apart from the sign, so that even the lowest
                // long long can be negated without overflow.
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
                // Digits come out lowest first, hence the insertion at the front; the test at the
                // end lets zero print one digit.
                do { piece.insert(piece.begin(), char16_t(digits[mag % base])); mag /= base; } while (mag);
                // Zeros go in before the sign, with one place held back for it: %05d of -42 makes
                // 0042, then -0042. The flag '-' overrides '0'.
                if (zero && !left)
                    while (int(piece.size()) < width - (neg ? 1 : 0)) piece.insert(piece.begin(), u'0');
                if (neg) piece.insert(piece.begin(), u'-');
                break;
            }
            default:
                // An unknown conversion writes its own letter, and the argument taken for it is
                // used up.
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
