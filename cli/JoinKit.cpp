/*
 * Builds the texts of two scripts, one for sh and one for cmd, that join a chip set without this
 * program, and writes them beside the chips. WriteJoinKit makes each text from the chip count, the
 * total size and the digest, and passes it to WriteNewText, stopping at the first failure. Both
 * texts open with a fixed mark, and JoinKitNameIsFree looks for a mark to tell a kit from some
 * other file. WriteJoinKit does not ask that question itself, so a caller has to ask it first.
 */
#include "cli/JoinKit.h"

#include "cli/CliOutput.h"
#include "framework/core/CFile.h"
#include "framework/core/CSequentialReader.h"
#include "framework/core/FileStatus.h"

#include <cstdio>

namespace {
// The second line of each kit, by which a later split knows the file as its own.
constexpr char SHELL_MARK[] = "#!/bin/sh\n# Join kit of a Tarvex chip set.";
// The mark holds its own CRLF because JoinKitNameIsFree compares it with the bytes on disk. If
// either mark changes, kits that are already written are no longer recognised.
constexpr char CMD_MARK[] = "@echo off\r\nrem Join kit of a Tarvex chip set.";

// The width is a minimum: 7 gives "07" and 100 gives "100", matching the chip names .D07 and
// .D100.
std::string TwoDigits(UINT n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u", n);
    return text;
}

BOOL WriteNewText(const CString& strPath, const std::string& text, UINT nMode, CString& strFailure)
{
    CFileException e;
    if (AfxWriteNewFile(strPath, text.data(), UINT(text.size()), nMode, &e)) return TRUE;
    strFailure = u"cannot write " + DescribeFailure(e);
    return FALSE;
}
}

// The script strips this same suffix from its own name to find NAME, so the two must change
// together.
CString JoinKitShellPath(const CString& strBase)
{
    return strBase + u".join.sh";
}

// The script drops ".cmd" with %~n0 and then cuts five characters, the length of ".join"; another
// suffix needs another cut there.
CString JoinKitCmdPath(const CString& strBase)
{
    return strBase + u".join.cmd";
}

std::string JoinKitShellText(UINT nChips, ULONGLONG nSize, const std::string& strDigest)
{
    // The kit delimiter is needed because the script contains )" itself, which would end a plain
    // raw string. In the script, set -C makes creating the .join-part file fail when one is
    // already there, and a failed copy, size or checksum removes it, so NAME appears only through
    // the final mv. The digests are compared as text, so strDigest has to be in lower case as
    // sha256sum prints it.
    std::string text = std::string(SHELL_MARK) + R"kit( Run it beside the chips:
#   sh NAME.join.sh
# It joins NAME.D01, NAME.D02, ... in number order into NAME, checks the size and, when it
# knows one, the SHA-256, and gives the file its name only then. NAME is this file's own name
# without ".join.sh"; nothing else of the set's name is written here.
set -u
chips=)kit" + std::to_string(nChips) + "\nsize=" + std::to_string(nSize) + "\nsum=" + strDigest + R"kit(
kit=$0
case $kit in
*/*) dir=${kit%/*}/ ;;
*) dir=./ ;;
esac
name=${kit##*/}
name=${name%.join.sh}
out=$dir$name
fail() {
    printf '%s\n' "$1" >&2
    exit 1
}
[ -n "$name" ] || fail "This kit's own name does not name a set."
i=1
while [ "$i" -le "$chips" ]; do
    [ -f "$out.D$(printf '%02d' "$i")" ] || fail "Chip $i of $chips is missing; nothing was joined."
    i=$((i + 1))
done
[ -e "$out" ] && fail "The joined file is already there; move it away first."
part=$out.join-part
set -C
: > "$part" || fail "Cannot create the joined file's temporary name beside the chips."
set +C
i=1
while [ "$i" -le "$chips" ]; do
    cat "$out.D$(printf '%02d' "$i")" >> "$part" || { rm -f "$part"; fail "Joining chip $i failed."; }
    i=$((i + 1))
done
[ "$(wc -c < "$part" | tr -d ' ')" = "$size" ] || { rm -f "$part"; fail "The joined file has the wrong size."; }
if [ -n "$sum" ]; then
    if command -v sha256sum > /dev/null 2>&1; then
        got=$(sha256sum < "$part")
    elif command -v shasum > /dev/null 2>&1; then
        got=$(shasum -a 256 < "$part")
    else
        got=
        printf '%s\n' "No sha256sum here: the joined file's size is right, its checksum was not checked." >&2
    fi
    got=${got%% *}
    if [ -n "$got" ] && [ "$got" != "$sum" ]; then
        rm -f "$part"
        fail "The joined file does not match its checksum; a chip is damaged."
    fi
fi
mv "$part" "$out" || fail "Cannot give the joined file its name."
printf '%s\n' "Joined."
)kit";
    return text;
}

std::string JoinKitCmdText(UINT nChips, ULONGLONG nSize, const std::string& strDigest)
{
    std::string rest;
    // For 3 chips rest is "02 03" and all is "01 02 03"; for 1 chip rest is empty and all is "01".
    // Chip 1 stays out of rest because the script starts the temporary file with it and appends
    // the others.
    for (UINT i = 2; i <= nChips; ++i) rest += (i > 2 ? " " : "") + TwoDigits(i);
    std::string all = "01" + std::string(rest.empty() ? "" : " ") + rest;
    std::string text = std::string(CMD_MARK) + R"kit( Run it beside the chips.
rem It joins NAME.D01, NAME.D02, ... in number order into NAME, checks the size and, when it
rem knows one, the SHA-256, and gives the file its name only then. NAME is this file's own name
rem without ".join.cmd"; nothing else of the set's name is written here.
setlocal EnableExtensions DisableDelayedExpansion
set "size=)kit" + std::to_string(nSize) + R"kit("
set "sum=)kit" + strDigest + R"kit("
set "name=%~n0"
set "name=%name:~0,-5%"
set "out=%~dp0%name%"
for %%n in ()kit" + all + R"kit() do if not exist "%out%.D%%n" (echo Chip %%n is missing; nothing was joined.& exit /b 1)
if exist "%out%" (echo The joined file is already there; move it away first.& exit /b 1)
if exist "%out%.join-part" (echo "%out%.join-part" is in the way; move it away first.& exit /b 1)
copy /b "%out%.D01" "%out%.join-part" >nul || (echo Joining chip 01 failed.& exit /b 1)
)kit";
    if (!rest.empty())
        text += "for %%n in (" + rest +
                ") do copy /b \"%out%.join-part\" + \"%out%.D%%n\" \"%out%.join-part\" >nul || (del \"%out%.join-part\""
                " & echo Joining chip %%n failed.& exit /b 1)\n";
    // The size is compared as quoted text, so it may exceed cmd's 32-bit numbers. An empty digest
    // leaves sum undefined, which skips the checksum. certutil prints a heading first, hence
    // skip=1, and the first line after it is kept with any spaces removed.
    text += R"kit(for %%f in ("%out%.join-part") do if not "%%~zf"=="%size%" (del "%out%.join-part" & echo The joined file has the wrong size.& exit /b 1)
if not defined sum goto named
set "got="
for /f "skip=1 delims=" %%h in ('certutil -hashfile "%out%.join-part" SHA256') do if not defined got set "got=%%h"
set "got=%got: =%"
if /i not "%got%"=="%sum%" (del "%out%.join-part" & echo The joined file does not match its checksum; a chip is damaged.& exit /b 1)
:named
for %%f in ("%out%") do ren "%out%.join-part" "%%~nxf" || (echo Cannot give the joined file its name.& exit /b 1)
echo Joined.
)kit";
    // cmd reads its scripts with CRLF line ends.
    std::string crlf;
    for (size_t i = 0; i < text.size(); ++i) {
        // The mark's line end is already CRLF and must not get a second CR; the raw strings' bare
        // line feeds get one here.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
        crlf += text[i];
    }
    return crlf;
}

BOOL JoinKitNameIsFree(const CString& strPath)
{
    if (AfxGetFileKind(strPath) == AFX_FILE_MISSING) return TRUE;
    CSequentialReader reader;
    // At most 63 bytes are read, enough for the 42 of the shell mark and the 45 of the cmd mark.
    // An empty file matches neither and is not free.
    char head[64] = {};
    if (!reader.Open(strPath)) return FALSE;
    const UINT nRead = reader.Read(head, sizeof head - 1);
    if (nRead == CSequentialReader::readFailed) return FALSE;
    const std::string text(head, nRead);
    return text.starts_with(SHELL_MARK) || text.starts_with(CMD_MARK);
}

BOOL WriteJoinKit(const CString& strBase, UINT nChips, ULONGLONG nSize, const std::string& strDigest,
                  CString& strFailure)
{
    // The shell kit goes first; if it fails, the cmd kit is not tried and strFailure names the
    // shell kit.
    return WriteNewText(JoinKitShellPath(strBase), JoinKitShellText(nChips, nSize, strDigest), 0755, strFailure) &&
           WriteNewText(JoinKitCmdPath(strBase), JoinKitCmdText(nChips, nSize, strDigest), 0644, strFailure);
}
