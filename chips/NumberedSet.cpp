/*
 * Recognises a chosen piece or sidecar by its extension, builds the names beside it and parses a
 * sidecar's text. The functions share no state: the base that NumberedBaseOfChosen returns is what
 * the two path builders take.
 */
#include "chips/NumberedSet.h"


namespace {
// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}
}

BOOL NumberedBaseOfChosen(const CString& strChosen, CString& strBase, int& nDigits)
{
    const int nDot = strChosen.ReverseFind(u'.');
    const int nSlash = strChosen.ReverseFind(u'/');
    // The name needs a character before its dot: in /a/.001 the dot is at 3 and the slash at 2, so
    // it is refused. This also covers a path with no dot (-1) and a dot that belongs to a folder.
    if (nDot <= nSlash + 1) return FALSE;
    const CString strExtension = strChosen.Mid(nDot + 1);
    if (strExtension == CString(u"crc") || strExtension == CString(u"CRC")) {
        strBase = strChosen.Left(nDot);
        nDigits = 0;
        return TRUE;
    }
    // At most nine digits, so nIndex cannot overflow 32 bits below.
    if (strExtension.GetLength() < 3 || strExtension.GetLength() > 9) return FALSE;
    UINT nIndex = 0;
    for (int i = 0; i < strExtension.GetLength(); ++i) {
        if (strExtension[i] < u'0' || strExtension[i] > u'9') return FALSE;
        nIndex = nIndex * 10 + UINT(strExtension[i] - u'0');
    }
    if (nIndex == 0) return FALSE;
    strBase = strChosen.Left(nDot);
    nDigits = strExtension.GetLength();
    return TRUE;
}

CString NumberedPiecePath(const CString& strBase, UINT nIndex, int nDigits)
{
    std::string digits = std::to_string(nIndex);
    // Pads but never cuts: with width 3, 7 becomes 007 and 1000 stays 1000.
    if (int(digits.size()) < nDigits) digits.insert(0, size_t(nDigits) - digits.size(), '0');
    return strBase + u"." + CString::FromUtf8(digits);
}

CString CrcSidecarPathOf(const CString& strBase)
{
    return strBase + u".crc";
}

// A repeated key takes its last value. After FALSE the sidecar may still hold fields from earlier
// lines, so it must not be used.
BOOL ParseCrcSidecar(const std::string& strText, CRCSIDECAR& sidecar)
{
    sidecar = CRCSIDECAR{};
    for (size_t nStart = 0; nStart < strText.size();) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string line = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t nEq = line.find('=');
        if (nEq == std::string::npos) continue;
        const std::string key = Lower(line.substr(0, nEq));
        const std::string value = line.substr(nEq + 1);
        if (key == "filename") {
            // The length 2 keeps the NUL in the searched set; without it the literal would end at
            // the slash.
            if (value.empty() || value.find_first_of(std::string("/\0", 2)) != std::string::npos || value == "." || value == "..")
                return FALSE;
            sidecar.fileName = value;
        } else if (key == "size") {
            // Nineteen digits stay below 2^64, so the sum cannot wrap.
            if (value.empty() || value.size() > 19) return FALSE;
            ULONGLONG n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return FALSE;
                n = n * 10 + ULONGLONG(c - '0');
            }
            sidecar.nSize = n;
            sidecar.bHasSize = TRUE;
        } else if (key == "crc32") {
            // Eight hex digits fill 32 bits; fewer count as if led by zeros, so 1F gives 31.
            if (value.empty() || value.size() > 8) return FALSE;
            uint32_t n = 0;
            for (char c : Lower(value)) {
                const int nDigit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (nDigit < 0) return FALSE;
                n = (n << 4) | uint32_t(nDigit);
            }
            sidecar.nCrc = n;
            sidecar.bHasCrc = TRUE;
        }
    }
    return TRUE;
}
