#pragma once
// Test support: while one of these lives, the file and folder pickers are not shown but recorded
// here and answered by script: a path, or a cancel.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct CPickerRequest {
    BOOL bFolder;
    CString strTitle;
    std::vector<std::pair<CString, CString>> filters;  // description, pattern
    HWND hWndOwner;
    BOOL bOwnerEnabled;  // whether the owner was enabled while the picker was open
    CString strFolder;   // the folder it would have opened in
};

class CPickerAnswers {
public:
    CPickerAnswers();
    ~CPickerAnswers();
    CPickerAnswers(const CPickerAnswers&) = delete;
    CPickerAnswers& operator=(const CPickerAnswers&) = delete;

    // Answers, used in order; when none is left a picker is cancelled.
    void QueuePath(const CString& strPath) { m_answers.emplace_back(strPath); }
    void QueueCancel() { m_answers.emplace_back(std::nullopt); }
    // Runs when a picker appears, before it is answered (it may pump events, as a picker's loop
    // does). A value answers it: a path, or nullopt for a cancel. No value takes the queued one.
    using Answer = std::optional<std::optional<CString>>;
    void OnPick(std::function<Answer(const CPickerRequest&)> fn) { m_onPick = std::move(fn); }

    const std::vector<CPickerRequest>& Requests() const { return m_requests; }

private:
    std::vector<CPickerRequest> m_requests;
    std::deque<std::optional<CString>> m_answers;
    std::function<Answer(const CPickerRequest&)> m_onPick;
};
