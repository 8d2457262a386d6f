#include "cli/CliOutput.h"

#include "framework/core/CFileException.h"
#include "framework/core/Terminal.h"

CString LoadText(UINT nID, const CString& strDetail)
{
    CString strFormat, strText;
    strFormat.LoadString(nID);
    if (strFormat.Find(u"%s") < 0) return strFormat;
    strText.Format(strFormat, strDetail);
    return strText;
}

void SayResult(const CString& strText)
{
    const std::string text = strText.ToUtf8() + "\n";
    AfxWriteStream(STDOUT_STREAM, text.data(), text.size());
}

void SayError(const CString& strText)
{
    const std::string text = "tarvex-cli: " + strText.ToUtf8() + "\n";
    AfxWriteStream(STDERR_STREAM, text.data(), text.size());
}

