/*
 * Runs the platform's file picker from the settings in m_ofn. The constructor turns a
 * bar-separated filter into the nul-separated form, and DoModal splits that into pairs, converts
 * them to Qt filters and hands AfxRunPicker a function that sets up the QFileDialog. The template
 * number passed to the base is 0, because this DoModal replaces the base's and builds no window
 * from a template.
 */
#include "framework/ui/CFileDialog.h"

#include "framework/ui/PickerDialog.h"
#include "framework/ui/QtString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace {

std::vector<std::pair<CString, CString>> FilterEntries(LPCWSTR pszFilter)
{
    std::vector<std::pair<CString, CString>> entries;
    // A null or empty filter gives no entries, and an empty description ends the list.
    for (LPCWSTR p = pszFilter; p && *p;) {
        CString strDescription(p);
        p += strDescription.GetLength() + 1;
        CString strPattern(p);
        // The step over the nul is taken only after a pattern that is not empty. With an empty one
        // p stays on its nul, which ends the loop instead of reading on past the list.
        p += strPattern.GetLength() + (*p ? 1 : 0);
        entries.emplace_back(strDescription, strPattern);
    }
    return entries;
}

// Qt takes the patterns from the last parentheses of a filter and hides them from view, so the
// description shows as given. "*.*" means every file, as it does for the classic dialog.
QString QtFilter(const std::pair<CString, CString>& entry)
{
    // "*.DQK;*.*" becomes "*.DQK *", as Qt separates patterns by spaces.
    QStringList patterns;
    for (const QString& p : AfxToQString(entry.second).split(u';', Qt::SkipEmptyParts))
        patterns << (p.trimmed() == u"*.*" ? QStringLiteral("*") : p.trimmed());
    return AfxToQString(entry.first) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_strFileName(lpszFileName)
{
    m_ofn.Flags = dwFlags;
    // Just the pointer is kept, so the caller's text must live until DoModal has run.
    m_ofn.lpstrDefExt = lpszDefExt;
    if (lpszFilter) {
        std::u16string s = CString(lpszFilter).Str();
        // "Video|*.DQK||" becomes "Video", nul, "*.DQK", nul, nul: the doubled bar supplies the
        // empty text that ends the list.
        for (char16_t& c : s)
            if (c == u'|') c = 0;
        m_strFilter = CString(std::move(s));
        // This points into m_strFilter, which must stay unchanged while m_ofn is in use.
        m_ofn.lpstrFilter = m_strFilter.GetString();
    }
}

INT_PTR CFileDialog::DoModal()
{
    // An owner set by the caller wins. One found here stays in m_ofn for later runs.
    if (!m_ofn.hwndOwner) {
        CWnd* pOwner = GetSafeOwner(m_pParentWnd);
        m_ofn.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    }
    // Without a title of its own the dialog has the platform's, in the interface language.
    const char* pszDefaultTitle = m_bOpenFileDialog ? "Open" : "Save As";
    CString strTitle = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle)
                                        : AfxFromQString(QCoreApplication::translate("QFileDialog", pszDefaultTitle));
    AFX_PICKER_REQUEST request{FALSE, strTitle, FilterEntries(m_ofn.lpstrFilter), m_ofn.hwndOwner};
    auto setup = [&](QFileDialog& dialog) {
        dialog.setWindowTitle(AfxToQString(request.strTitle));
        dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode((m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Opening a file never asks about overwriting; saving asks when OFN_OVERWRITEPROMPT is
        // set.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, m_bOpenFileDialog || !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // File names differ by case here, so "*.DQK" must not list film.bin.dqk.
        dialog.setFilter(dialog.filter() | QDir::CaseSensitive);
        if (m_ofn.lpstrDefExt) dialog.setDefaultSuffix(AfxToQString(m_ofn.lpstrDefExt));
        QStringList qtFilters;
        for (const auto& entry : request.filters) qtFilters << QtFilter(entry);
        if (!qtFilters.isEmpty()) {
            dialog.setNameFilters(qtFilters);
            // The index counts from 1, so 2 selects qtFilters[1]. Both 0 and a number past the end
            // fall back to the first filter.
            int i = int(m_ofn.nFilterIndex) - 1;
            dialog.selectNameFilter(qtFilters[i >= 0 && i < qtFilters.size() ? i : 0]);
        }
        if (!m_strFileName.IsEmpty()) dialog.selectFile(AfxToQString(m_strFileName));
    };
    CString strPath;
    // On cancel m_strPathName keeps the path of an earlier successful run.
    if (!AfxRunPicker(request, setup, strPath)) return IDCANCEL;
    m_strPathName = strPath;
    return IDOK;
}
