/*
 * Stands in for shell opens through a hook that copies each request and returns a scripted result.
 */
#include "framework/testing/CShellRecorder.h"

#include "framework/ui/TestHooks.h"

CShellRecorder::CShellRecorder()
{
    AfxSetShellHook([this](const AFX_SHELL_REQUEST& r) {
        m_opens.push_back({r.hWnd, r.strVerb, r.strFile, r.strParameters, r.strDirectory, r.nShowCmd});
        // ShellExecute reports success as a value above 32, so 42 reads as a success.
        UINT_PTR n = 42;
        if (!m_results.empty()) {
            n = m_results.front();
            m_results.pop_front();
        }
        return reinterpret_cast<HINSTANCE>(n);
    });
}

CShellRecorder::~CShellRecorder()
{
    AfxSetShellHook(nullptr);
}
