/*
 * Turns a request to open something into one QUrl and hands it to QDesktopServices. An installed
 * hook gets the request before any check, and its answer is returned as it is; otherwise the file
 * and then the verb are checked before the URL is built.
 */
#include "framework/ui/Shell.h"

#include "framework/ui/QtString.h"
#include "framework/ui/TestHooks.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {
AFX_SHELL_HOOK g_hook;

HINSTANCE Result(UINT_PTR n)
{
    return reinterpret_cast<HINSTANCE>(n);
}
}

void AfxSetShellHook(AFX_SHELL_HOOK hook)
{
    g_hook = std::move(hook);
}

HINSTANCE ShellExecuteW(HWND hWnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        int nShowCmd)
{
    if (g_hook)
        return g_hook(AFX_SHELL_REQUEST{hWnd, CString(lpOperation), CString(lpFile), CString(lpParameters),
                                        CString(lpDirectory), nShowCmd});
    QString file = AfxToQString(lpFile);
    if (file.isEmpty()) return Result(SE_ERR_FNF);
    QString verb = AfxToQString(lpOperation);
    if (!verb.isEmpty() && verb.compare(u"open", Qt::CaseInsensitive) != 0) return Result(SE_ERR_NOASSOC);
    // A scheme of two letters or more makes a URL; anything else names a file.
    QUrl url(file);
    // mailto:x has a six-letter scheme and stays a URL; c:x has a one-letter scheme and notes.txt
    // has none, so both become file paths.
    if (url.scheme().size() < 2) {
        QString dir = AfxToQString(lpDirectory);
        url = QUrl::fromLocalFile(dir.isEmpty() ? QDir(file).absolutePath() : QDir(dir).absoluteFilePath(file));
    }
    return Result(QDesktopServices::openUrl(url) ? 42 : SE_ERR_NOASSOC);
}
