#pragma once
// Dialog templates: a dialog's caption, font, size and styles, and its controls in template order
// (which is also the tab order), with positions and sizes in dialog units. The resource script
// registers them; CDialog builds its window from them.

#include "framework/ui/UserDefs.h"

#include <cstddef>

// Window classes of the standard controls a template may hold.
inline constexpr WCHAR WC_BUTTON[] = u"Button";      // push button, default push button, group box
inline constexpr WCHAR WC_STATIC[] = u"Static";
inline constexpr WCHAR WC_EDIT[] = u"Edit";
inline constexpr WCHAR WC_COMBOBOX[] = u"ComboBox";
inline constexpr WCHAR PROGRESS_CLASS[] = u"msctls_progress32";

// One control. Every control is a visible child window; dwStyle adds its own styles.
struct AFX_DLGITEM {
    LPCWSTR pszClass;
    UINT nID;
    LPCWSTR pszText;
    short x, y, cx, cy;
    DWORD dwStyle;
    DWORD dwExStyle = 0;
    // A combo box's initial list, each entry terminated by a nul: u"K Bytes\0M Bytes\0".
    LPCWSTR pszItems = nullptr;
};

// What assistive tools hear of one control beyond its text (see AfxSetAccessibleText).
struct AFX_DLGACCESS {
    UINT nID;
    LPCWSTR pszName;
    LPCWSTR pszDescription;
    LPCWSTR pszToolTip;
};

struct AFX_DLGTEMPLATE {
    UINT nID;
    LPCWSTR pszCaption;
    LPCWSTR pszFontName;
    WORD nPointSize;
    short cx, cy;  // client size
    DWORD dwStyle;
    const AFX_DLGITEM* pItems;
    size_t nItems;
    const AFX_DLGACCESS* pAccess = nullptr;
    size_t nAccess = 0;
};

// Registers a template under its ID (a later one with the same ID wins). The template and what it
// points to must live for the whole run.
void AfxRegisterDialogTemplate(const AFX_DLGTEMPLATE* pTemplate);
// The template of a dialog ID, or null.
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID);
