#pragma once
// Test support: while one of these lives, message boxes are not shown but recorded here and
// answered by script.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

#include <deque>
#include <functional>
#include <vector>

struct CRecordedBox {
    CString strText;
    CString strCaption;
    UINT nIcon;     // MB_ICONxxx
    UINT nButtons;  // MB_OK, MB_YESNO, ...
    UINT nDefault;  // MB_DEFBUTTON1 or MB_DEFBUTTON2
};

class CMessageBoxResponder {
public:
    CMessageBoxResponder();
    ~CMessageBoxResponder();
    CMessageBoxResponder(const CMessageBoxResponder&) = delete;
    CMessageBoxResponder& operator=(const CMessageBoxResponder&) = delete;

    // Answers, used in order; when none is left a box gets IDOK (or IDNO for a Yes/No box).
    void QueueAnswer(int nAnswer) { m_answers.push_back(nAnswer); }
    // Runs when a box appears, before it is answered (it may pump events, as a box's loop does)
    // and gives the answer; 0 means: take the queued one.
    void OnBox(std::function<int(const CRecordedBox&)> fn) { m_onBox = std::move(fn); }

    const std::vector<CRecordedBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    std::vector<CRecordedBox> m_boxes;
    std::deque<int> m_answers;
    std::function<int(const CRecordedBox&)> m_onBox;
};
