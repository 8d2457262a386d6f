#include "dialogs/MessageText.h"

#include "chips/CFailureNote.h"

namespace {
CString WordFileFailure(const CFileException& e)
{
    if (e.m_lOsError == 0) return e.GetErrorMessage();
    return e.GetErrorMessage() + u" (" + e.GetOsErrorText() + u")";
}
}

CString LoadMessageText(UINT nIDPrompt, const CString& strDetail)
{
    CString strFormat, strText;
    strFormat.LoadString(nIDPrompt);
    strText.Format(strFormat, strDetail);
    return strText;
}

CString WordFailure(const WORKERFAILURE& failure)
{
    if (failure.nIDMessage == 0) return failure.bFileError ? WordFileFailure(failure.error) : CString();
    std::vector<CString> inserts = failure.inserts;
    if (failure.bFileError) inserts.push_back(WordFileFailure(failure.error));
    CString strFormat;
    strFormat.LoadString(failure.nIDMessage);
    return FormatInserts(strFormat, inserts);
}
