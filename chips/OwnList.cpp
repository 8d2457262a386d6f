/*
 * Writes a set's checksum list and recognises it again later. MakeSetChecksumList pairs names with
 * digests, FormatChecksums turns the pairs into text, and WriteChecksumFile stores that text.
 * ReadOwnChecksumList undoes the same format and rejects the whole file at the first line that
 * does not fit; the two ownership questions rest on it. The writer and the reader must therefore
 * change together, or existing lists stop being recognised.
 */
#include "chips/OwnList.h"

#include "chips/ChipNaming.h"
#include "chips/ChipSizing.h"
#include "framework/core/CFile.h"
#include "framework/core/CSequentialReader.h"

#include <string>

namespace {
// A list of 100 chips and the whole file is some 10 KiB; anything far larger is not ours.
constexpr UINT MAX_OWN_LIST = 64 * 1024;

// Takes both cases, since the reader lowers the digits afterwards.
BOOL IsHex64(const std::string& s)
{
    if (s.size() != 64) return FALSE;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return FALSE;
    return TRUE;
}

// 1 … MAX_CHIP_TOTAL when name is a chip of NAME, 0 when it is NAME itself, -1 otherwise.
int ChipIndexOf(const std::string& name, const std::string& setName)
{
    if (name == setName) return 0;
    const CString strName = CString::FromUtf8(name);
    const CString strSet = CString::FromUtf8(setName);
    // Builds each possible name and compares, rather than parsing a number out of the name, so
    // only the exact spelling ChipPath gives is accepted.
    for (INT i = 1; i <= INT(MAX_CHIP_TOTAL); ++i)
        if (ChipPath(strSet, i) == strName) return i;
    return -1;
}
}

CString ChecksumListName(const CString& strName)
{
    return strName + u".sha256";
}

BOOL IsOwnChecksumList(const CFolder& folder, const CString& strName)
{
    OWNLIST list;
    return ReadOwnChecksumList(folder, strName, list);
}

BOOL ReadOwnChecksumList(const CFolder& folder, const CString& strName, OWNLIST& list)
{
    list = OWNLIST{};
    const CString strList = ChecksumListName(strName);
    FILEIDENTITY file;
    // The recorded size turns away a large file before it is opened; the read below checks the
    // limit again.
    if (folder.GetEntryKind(strList, &file) != EntryKind::regular || file.nSize > MAX_OWN_LIST) return FALSE;
    CSequentialReader reader;
    if (!reader.Open(folder.PathOf(strList))) return FALSE;
    // One byte beyond the limit is asked for, so a file that grew since the size check shows up as
    // nRead above MAX_OWN_LIST instead of passing as a cut text.
    std::string text(MAX_OWN_LIST + 1, '\0');
    const UINT nRead = reader.Read(text.data(), MAX_OWN_LIST + 1);
    if (nRead == CSequentialReader::readFailed || nRead > MAX_OWN_LIST) return FALSE;
    text.resize(nRead);

    const std::string setName = strName.ToUtf8();
    BOOL bChip = FALSE;
    for (size_t nStart = 0; nStart < text.size();) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Names with a backslash or a newline are written escaped, the line led by a backslash.
        const BOOL bEscaped = line[0] == '\\';
        // The marker goes first, so the fixed columns tested next are the same for escaped and
        // plain lines.
        if (bEscaped) line.erase(0, 1);
        // 64 hex digits, a space, a space or asterisk, and at least one character of name make 67.
        if (line.size() < 67 || !IsHex64(line.substr(0, 64)) || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) {
            list = OWNLIST{};
            return FALSE;
        }
        std::string name;
        for (size_t i = 66; i < line.size(); ++i) {
            // Reverses the escapes of FormatChecksums: a backslash with n or r gives the control
            // character, with anything else that character itself. A lone backslash at the end of
            // the line is kept.
            if (bEscaped && line[i] == '\\' && i + 1 < line.size()) {
                const char c = line[++i];
                name += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
            } else {
                name += line[i];
            }
        }
        const int nIndex = ChipIndexOf(name, setName);
        if (nIndex < 0) {
            list = OWNLIST{};
            return FALSE;
        }
        std::string digest = line.substr(0, 64);
        for (char& c : digest) c = c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c;
        if (nIndex == 0) {
            list.whole = digest;
            continue;
        }
        bChip = TRUE;
        // Lines may come in any order: chip 3 first makes three entries, with 1 and 2 empty until
        // their own lines fill them. A repeated chip keeps its last digest.
        if (list.chips.size() < size_t(nIndex)) list.chips.resize(size_t(nIndex));
        list.chips[size_t(nIndex) - 1] = digest;
    }
    // A list with only the whole file's line has already set list.whole, so it is cleared here to
    // keep the list empty on FALSE.
    if (!bChip) list = OWNLIST{};
    return bChip;
}

BOOL ChecksumListNameIsFree(const CString& strFolder, const CString& strName)
{
    CFolder folder;
    if (!folder.Open(strFolder)) return TRUE;
    return folder.GetEntryKind(ChecksumListName(strName)) == EntryKind::missing || IsOwnChecksumList(folder, strName);
}

CHECKSUMLIST MakeSetChecksumList(const CString& strName, const std::vector<std::string>& chipDigests,
                                 const std::string& wholeDigest)
{
    CHECKSUMLIST list;
    // Entry 0 belongs to chip 1, hence i + 1.
    for (size_t i = 0; i < chipDigests.size(); ++i) list.emplace_back(ChipPath(strName, INT(i + 1)).ToUtf8(), chipDigests[i]);
    list.emplace_back(strName.ToUtf8(), wholeDigest);
    return list;
}

std::string FormatChecksums(const CHECKSUMLIST& list)
{
    std::string text;
    for (const auto& [name, digest] : list) {
        // Decided once per name, because the leading backslash tells a reader to unescape the
        // entire name. For a\b the line starts with a backslash and ends in a\\b.
        const bool bEscape = name.find_first_of("\\\n\r") != std::string::npos;
        if (bEscape) text += '\\';
        text += digest + "  ";
        for (char c : name) {
            if (bEscape && c == '\\') text += "\\\\";
            else if (bEscape && c == '\n') text += "\\n";
            else if (bEscape && c == '\r') text += "\\r";
            else text += c;
        }
        text += '\n';
    }
    return text;
}

BOOL WriteChecksumFile(const CString& strPath, const CHECKSUMLIST& list, UINT nMode, CFileException* pError)
{
    // A new file, unnamed until it is written and on the disk, so that no earlier entry (a
    // link, a user's own file at a scratch name) is written through or taken.
    const std::string text = FormatChecksums(list);
    return AfxWriteNewFile(strPath, text.data(), UINT(text.size()), nMode, pError);
}
