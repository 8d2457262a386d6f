/*
 * Reads lists of SHA-256 checksums, in the sha256sum and the BSD layout, into pairs of name and
 * digest. ReadChecksumFile loads the file and hands its text to ParseChecksums, which passes each
 * line to ParseLine. A line that cannot be used is noted by its number and does not stop the
 * reading; a list without one usable line is a failure.
 */
#include "cli/ChecksumFile.h"

#include "cli/CliOutput.h"
#include "framework/core/CSequentialReader.h"

namespace {
constexpr size_t DIGEST_DIGITS = 64;
constexpr char BSD_TAG[] = "SHA256 (";
constexpr char BSD_SEPARATOR[] = ") = ";

// The digest in lower case, or an empty string when s is not 64 hex digits.
std::string HexDigest(std::string_view s)
{
    // Lower case is the form CSha256::Finish gives, so digests can be compared as plain text.
    if (s.size() != DIGEST_DIGITS) return {};
    std::string digest(s);
    for (char& c : digest) {
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    }
    return digest;
}

// The name of an escaped line with its escapes undone; FALSE for an escape sha256sum never writes.
BOOL Unescape(std::string_view s, std::string& name)
{
    name.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            name += s[i];
            continue;
        }
        // A backslash at the very end escapes nothing, so the name is refused.
        if (++i == s.size()) return FALSE;
        switch (s[i]) {
        case '\\': name += '\\'; break;
        case 'n': name += '\n'; break;
        case 'r': name += '\r'; break;
        default: return FALSE;
        }
    }
    return TRUE;
}

// One line, without its line end, as (name, digest); FALSE when it is not a checksum line of a
// file in the set's folder.
BOOL ParseLine(std::string_view line, std::string& name, std::string& digest)
{
    // sha256sum marks a line with an escaped name by a backslash before the digest; it has to go
    // before either layout can be recognised.
    const bool bEscaped = !line.empty() && line[0] == '\\';
    if (bEscaped) line.remove_prefix(1);
    std::string_view rawName;
    if (line.starts_with(BSD_TAG)) {
        // Searched from the end, since a name may contain the separator itself: "SHA256 (a) = b) =
        // " and a digest name the file "a) = b". The sizeof terms subtract 1 for the terminating
        // zero.
        const size_t nSeparator = line.rfind(BSD_SEPARATOR);
        if (nSeparator == std::string_view::npos || nSeparator < sizeof BSD_TAG - 1) return FALSE;
        digest = HexDigest(line.substr(nSeparator + sizeof BSD_SEPARATOR - 1));
        rawName = line.substr(sizeof BSD_TAG - 1, nSeparator - (sizeof BSD_TAG - 1));
    } else {
        // "DIGEST  NAME" or "DIGEST *NAME"; a single space before the name is read as sha256sum reads it.
        if (line.size() < DIGEST_DIGITS + 2 || (line[DIGEST_DIGITS] != ' ' && line[DIGEST_DIGITS] != '\t')) return FALSE;
        digest = HexDigest(line.substr(0, DIGEST_DIGITS));
        // The name starts at index 65, or at 66 after a second space or an asterisk. The length
        // test above guarantees that index 65 exists.
        size_t nName = DIGEST_DIGITS + 1;
        if (line[nName] == ' ' || line[nName] == '*') ++nName;
        rawName = line.substr(nName);
    }
    if (digest.empty() || rawName.empty()) return FALSE;
    if (bEscaped) {
        if (!Unescape(rawName, name)) return FALSE;
    } else {
        name = rawName;
    }
    // Removed before the test for a slash, which would otherwise refuse "./name".
    if (name.starts_with("./")) name.erase(0, 2);
    // Only the set's own folder: no other folder, no parent, no absolute path.
    return !name.empty() && name.find('/') == std::string::npos;
}
}

CString ChecksumPathOf(const CString& strBase)
{
    return strBase + u".sha256";
}

void ParseChecksums(const std::string& strText, CHECKSUMLIST& list, std::vector<size_t>& vecSkipped)
{
    list.clear();
    vecSkipped.clear();
    size_t nLine = 0;
    for (size_t nStart = 0; nStart < strText.size();) {
        size_t nEnd = strText.find('\n', nStart);
        // The last line may lack its line end; nStart then passes the size and ends the loop.
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string_view line(strText.data() + nStart, nEnd - nStart);
        nStart = nEnd + 1;
        // Counted before blank lines and # lines are passed over, so the numbers in vecSkipped are
        // those of the file: a bad line after one comment and one blank line is 3.
        ++nLine;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#') continue;
        std::string name, digest;
        if (ParseLine(line, name, digest)) list.emplace_back(std::move(name), std::move(digest));
        else vecSkipped.push_back(nLine);
    }
}

std::string FindChecksum(const CHECKSUMLIST& list, const std::string& strName)
{
    // The first entry wins when a name occurs twice. ParseLine lets no empty digest into a list,
    // so an empty result means the name is not there.
    for (const auto& [name, digest] : list)
        if (name == strName) return digest;
    return {};
}

BOOL ReadChecksumFile(const CString& strPath, CHECKSUMLIST& list, CString& strFailure, std::vector<CString>* pWarnings)
{
    CSequentialReader reader;
    CFileException e;
    if (!reader.Open(strPath, &e)) {
        strFailure = u"cannot read " + DescribeFailure(e);
        return FALSE;
    }
    // One byte more than the limit is asked for, so a list of exactly the limit passes and a
    // longer one shows itself without its size being queried.
    std::string text(MAX_CHECKSUM_FILE + 1, '\0');
    const UINT nRead = reader.Read(text.data(), UINT(text.size()), &e);
    if (nRead == CSequentialReader::readFailed) {
        strFailure = u"cannot read " + DescribeFailure(e);
        return FALSE;
    }
    if (nRead > MAX_CHECKSUM_FILE) {
        strFailure = QuoteName(strPath) + u": larger than any checksum list of a set (1 MiB), not read";
        return FALSE;
    }
    text.resize(nRead);
    std::vector<size_t> vecSkipped;
    ParseChecksums(text, list, vecSkipped);
    // Added before the test for an empty list, so the caller learns which lines were skipped even
    // when the call fails.
    if (pWarnings)
        for (size_t nLine : vecSkipped)
            pWarnings->push_back(QuoteName(strPath) + u": line " + CString::FromUtf8(std::to_string(nLine)) +
                                 u" is not a SHA-256 checksum line of this folder, skipped");
    if (list.empty()) {
        strFailure = QuoteName(strPath) + u": no SHA-256 checksum lines";
        return FALSE;
    }
    return TRUE;
}
