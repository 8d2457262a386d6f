/*
 * Answers message boxes through a hook that asks the callback, then the queue, then a default,
 * until one gives an answer other than 0.
 */
#include "framework/testing/CMessageBoxResponder.h"

#include "framework/ui/TestHooks.h"

CMessageBoxResponder::CMessageBoxResponder()
{
    AfxSetMessageBoxHook([this](const CString& strText, const CString& strCaption, UINT nType) {
        CRecordedBox box{strText, strCaption, nType & MB_ICONMASK, nType & MB_TYPEMASK, nType & MB_DEFMASK};
        // Recorded before the callback runs, so that the callback already finds this box in
        // Boxes().
        m_boxes.push_back(box);
        int nAnswer = m_onBox ? m_onBox(box) : 0;
        if (nAnswer == 0 && !m_answers.empty()) {
            nAnswer = m_answers.front();
            m_answers.pop_front();
        }
        if (nAnswer == 0) nAnswer = box.nButtons == MB_YESNO ? IDNO : IDOK;
        return nAnswer;
    });
}

CMessageBoxResponder::~CMessageBoxResponder()
{
    AfxSetMessageBoxHook(nullptr);
}
