#include "cli/ChecksumFile.h"

#include "framework/core/CFile.h"
#include "framework/core/CSequentialReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// A checksum file larger than this is not one of ours.
constexpr size_t MAX_CHECKSUM_FILE = 1u << 20;

BOOL IsHexDigest(const std::string& s)
{
    if (s.size() != 64) return FALSE;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return FALSE;
    return TRUE;
}

}

CString ChecksumPathOf(const CString& strBase)
{
    return strBase + u".sha256";
}

std::string FormatChecksums(const CHECKSUMLIST& list)
{
    std::string text;
    for (const auto& [name, digest] : list) {
        const bool bEscape = name.find_first_of("\\\n") != std::string::npos;
        if (bEscape) text += '\\';
        text += digest + "  ";
        for (char c : name) {
            if (bEscape && c == '\\') text += "\\\\";
            else if (bEscape && c == '\n') text += "\\n";
            else text += c;
        }
        text += '\n';
    }
    return text;
}

BOOL ParseChecksums(const std::string& strText, CHECKSUMLIST& list, size_t& nBadLine)
{
    list.clear();
    size_t nLine = 0;
    for (size_t nStart = 0; nStart < strText.size();) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string line = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const bool bEscaped = line[0] == '\\';
        if (bEscaped) line.erase(0, 1);
        if (line.size() < 66 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*') ||
            !IsHexDigest(line.substr(0, 64))) {
            nBadLine = nLine;
            return FALSE;
        }
        std::string digest = line.substr(0, 64);
        for (char& c : digest)
            if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
        std::string name;
        for (size_t i = 66; i < line.size(); ++i) {
            if (bEscaped && line[i] == '\\' && i + 1 < line.size()) {
                ++i;
                name += line[i] == 'n' ? '\n' : line[i];
            } else {
                name += line[i];
            }
        }
        list.emplace_back(name, digest);
    }
    return TRUE;
}

std::string FindChecksum(const CHECKSUMLIST& list, const std::string& strName)
{
    for (const auto& [name, digest] : list)
        if (name == strName) return digest;
    return {};
}

BOOL WriteChecksumFile(const CString& strPath, const CHECKSUMLIST& list, UINT nMode, CString& strFailure)
{
    // A new file, unnamed until it is written and on the disk, so that no earlier entry (a
    // link, a user's own file at a scratch name) is written through or taken.
    const int nSlash = strPath.ReverseFind(u'/');
    CFolder folder;
    CFile file;
    CFileException e;
    const std::string text = FormatChecksums(list);
    if (!folder.Open(nSlash < 0 ? CString() : strPath.Left(nSlash == 0 ? 1 : nSlash), &e) ||
        !file.CreateIn(folder, strPath.Mid(nSlash + 1), nMode, FALSE, &e) ||
        !file.Write(text.data(), UINT(text.size()), &e) || !file.Flush(&e) || !file.Close(&e) || !folder.Flush(&e)) {
        file.Abort();
        strFailure = e.Describe();
        return FALSE;
    }
    return TRUE;
}

BOOL ReadChecksumFile(const CString& strPath, CHECKSUMLIST& list, CString& strFailure)
{
    CSequentialReader reader;
    CFileException e;
    if (!reader.Open(strPath, &e)) {
        strFailure = e.Describe();
        return FALSE;
    }
    std::string text(MAX_CHECKSUM_FILE + 1, '\0');
    const UINT nRead = reader.Read(text.data(), UINT(text.size()), &e);
    if (nRead == CSequentialReader::readFailed) {
        strFailure = e.Describe();
        return FALSE;
    }
    if (nRead > MAX_CHECKSUM_FILE) {
        strFailure = strPath + u" is too large to be a checksum file.";
        return FALSE;
    }
    text.resize(nRead);
    size_t nBadLine = 0;
    if (!ParseChecksums(text, list, nBadLine)) {
        CString strLine;
        strLine.Format(u"%s: line %u is not a SHA-256 checksum line.", strPath, unsigned(nBadLine));
        strFailure = strLine;
        return FALSE;
    }
    return TRUE;
}
