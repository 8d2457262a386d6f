/*
 * Answers pickers through a hook that records the request, then asks the callback and after it the
 * queue.
 */
#include "framework/testing/CPickerAnswers.h"

#include "framework/ui/CWnd.h"
#include "framework/ui/TestHooks.h"

CPickerAnswers::CPickerAnswers()
{
    AfxSetPickerHook([this](const AFX_PICKER_REQUEST& request, CString& strPath) {
        CWnd* pOwner = CWnd::FromHandle(request.hWndOwner);
        CPickerRequest r{request.bFolder, request.strTitle, request.filters, request.hWndOwner,
                         pOwner ? pOwner->IsWindowEnabled() : FALSE, request.strFolder};
        m_requests.push_back(r);
        Answer answer = m_onPick ? m_onPick(r) : std::nullopt;
        if (!answer && !m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        // An empty outer optional means that no answer was left, an empty inner one a cancel; both
        // return FALSE and leave strPath as it was.
        if (!answer || !*answer) return FALSE;
        strPath = **answer;
        return TRUE;
    });
}

CPickerAnswers::~CPickerAnswers()
{
    AfxSetPickerHook(nullptr);
}
