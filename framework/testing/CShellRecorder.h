#pragma once
// Test support: while one of these lives, shell opens (ShellExecuteW) reach nothing outside the
// process; they are recorded here and answered by script.

#include "framework/core/CString.h"
#include "framework/ui/UserDefs.h"

#include <deque>
#include <vector>

struct CRecordedShellOpen {
    HWND hWnd;
    CString strVerb;
    CString strFile;
    CString strParameters;
    CString strDirectory;
    int nShowCmd;
};

class CShellRecorder {
public:
    CShellRecorder();
    ~CShellRecorder();
    CShellRecorder(const CShellRecorder&) = delete;
    CShellRecorder& operator=(const CShellRecorder&) = delete;

    // Results, used in order; when none is left an open succeeds with 42.
    void QueueResult(UINT_PTR nResult) { m_results.push_back(nResult); }
    const std::vector<CRecordedShellOpen>& Opens() const { return m_opens; }

private:
    std::vector<CRecordedShellOpen> m_opens;
    std::deque<UINT_PTR> m_results;
};
