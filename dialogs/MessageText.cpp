#include "dialogs/MessageText.h"

CString LoadMessageText(UINT nIDPrompt, const CString& strDetail)
{
    CString strFormat, strText;
    strFormat.LoadString(nIDPrompt);
    strText.Format(strFormat, strDetail);
    return strText;
}
