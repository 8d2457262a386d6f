#pragma once
// The open-file (or save-file) dialog. DoModal disables the owner while it runs and returns IDOK
// with the chosen full path in GetPathName, or IDCANCEL. Unless OFN_FILEMUSTEXIST is given, a name
// typed into the dialog is returned even when no such file exists.

#include "framework/ui/CDialog.h"

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;  // there is no read-only box here anyway
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    // Pairs of nul-terminated texts, description then pattern ("*.DQK", several joined by ';'),
    // ended by an empty text: u"All Files (*.*)\0*.*\0".
    LPCWSTR lpstrFilter = nullptr;
    DWORD nFilterIndex = 1;  // 1-based; the entry shown first
    LPCWSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    LPCWSTR lpstrDefExt = nullptr;
};

class CFileDialog : public CDialog {
public:
    // lpszFilter, when given, is in the "description|pattern|...||" form.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    OPENFILENAME m_ofn;

    INT_PTR DoModal() override;
    CString GetPathName() const { return m_strPathName; }

private:
    BOOL m_bOpenFileDialog;
    CString m_strFileName;
    CString m_strFilter;
    CString m_strPathName;
};
