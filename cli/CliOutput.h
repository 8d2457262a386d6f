#pragma once
// What tarvex-cli says: results on standard output, diagnostics on standard error, each one line
// that starts "tarvex-cli: " so that a script's log shows where it came from, with every file
// name quoted as GNU tools quote it.

#include "chips/CFailureNote.h"
#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

#include <string>
#include <utility>
#include <vector>

// A name as GNU tools show it in messages: in single quotes, a quote inside as '\'', and each
// control character, or byte the terminal cannot show, as $'\n' or $'\351' between the quoted
// pieces, so that the text prints as one line and can be pasted back into a shell.
CString QuoteName(const CString& strName);

// strText with each line break as a space: a sentence made for a message box, on one line.
CString OneLine(const CString& strText);

void SayResult(const CString& strText);
void SayError(const CString& strText);
// Raw bytes to standard output, as SayResult writes its lines.
void SayBytes(const char* pData, size_t nCount);
// The errno of the first write to standard output that failed (a full disk, a closed pipe), or 0.
int StdoutError();

// Why a file failed, in the system's words ("No space left on device").
CString FailureReason(const CFileException& e);
// A file failure, GNU style: "'/x/a.D02': No space left on device".
CString DescribeFailure(const CFileException& e);

// What verify found, as its one JSON object says it: {"set", "chips", "whole", "checksums",
// "problems": [{"file", "problem"}]}, with "repairable" for a set with recovery chips, and
// "error" and "status" when the check could not be made (bad arguments, a missing file, a list
// that will not read, ...).
struct VERIFYJSON {
    CString strSet;
    UINT nChips = 0;
    BOOL bWhole = FALSE;
    BOOL bChecked = FALSE;  // a list, digests or a CRC-32 checked the bytes
    std::vector<std::pair<CString, CString>> problems;  // (file, what is wrong with it)
    int nRepairable = -1;   // 0 or 1 for a set with recovery chips; -1 leaves the member out
    CString strError;       // empty when the check was made
    int nStatus = 0;        // the exit status, given with strError
};

// A JSON string of a text; a byte kept from a name that is not UTF-8 goes out as its \udcXX.
std::string JsonString(const CString& strText);
std::string VerifyJson(const VERIFYJSON& result);
// The JSON object on standard output, with its line end; JsonSaid then tells that one was.
void SayJson(const std::string& json);
BOOL JsonSaid();
// From now on the first text SayError says is kept, for FirstError.
void KeepFirstError();
CString FirstError();

// What made a worker's run fail, in this program's words on one line, every name quoted:
// "cannot write '/x/a.D02': No space left on device".
CString DescribeWorkerFailure(const WORKERFAILURE& failure);
