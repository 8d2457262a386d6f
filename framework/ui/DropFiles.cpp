/*
 * Turns a Qt drag and drop into a posted WM_DROPFILES message. DragAcceptFiles puts an event
 * filter on the window's widget; the filter accepts drags made up of local files and, on the drop,
 * packs their paths into a heap HDROP__ that travels as the message's WPARAM. From then on the
 * receiver owns the handle, reads it with DragQueryFileW and frees it with DragFinish.
 */
#include "framework/ui/DropFiles.h"

#include "framework/ui/CWndPeer.h"
#include "framework/ui/QtString.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <vector>

struct HDROP__ {
    std::vector<CString> paths;
};

namespace {

// The local paths of a drag, or nothing when any of it is not a local file.
std::vector<CString> LocalPaths(const QMimeData* pData)
{
    std::vector<CString> paths;
    if (!pData || !pData->hasUrls()) return paths;
    for (const QUrl& url : pData->urls()) {
        // One remote URL rejects the whole drag: two local files and a web link give an empty
        // list, not two paths.
        if (!url.isLocalFile()) return {};
        paths.push_back(AfxFromQString(url.toLocalFile()));
    }
    return paths;
}

// Takes the drops for one window. The window hears of a drop only after it is over, so that the
// dragging program is not kept waiting while the window runs a dialog for it.
class CDropTarget : public QObject {
public:
    explicit CDropTarget(QWidget* pWidget) : QObject(pWidget) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        auto* pWidget = static_cast<QWidget*>(pWatched);
        switch (pEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag-enter and drag-move events both derive from QDropEvent, so this one cast
            // fits either.
            auto* e = static_cast<QDropEvent*>(pEvent);
            if (pWidget->isEnabled() && !LocalPaths(e->mimeData()).empty()) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(pEvent);
            std::vector<CString> paths = LocalPaths(e->mimeData());
            CWndPeer* pPeer = CWndPeer::FromWidget(pWidget);
            if (!pWidget->isEnabled() || paths.empty() || !pPeer) {
                e->ignore();
                return true;
            }
            auto* hDrop = new HDROP__{std::move(paths)};
            // If posting fails, no handler will ever call DragFinish, so the handle is deleted
            // here.
            if (::PostMessage(pPeer->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0)) e->acceptProposedAction();
            else delete hDrop;
            return true;
        }
        default:
            return false;
        }
    }
};

CDropTarget* DropTargetOf(QWidget* pWidget)
{
    // The filter is a child of its widget, so finding it there tells whether dropping is already
    // on, and a second DragAcceptFiles adds no second filter.
    for (QObject* o : pWidget->children())
        if (auto* p = dynamic_cast<CDropTarget*>(o)) return p;
    return nullptr;
}

}  // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    CWndPeer* pPeer = CWndPeer::FromHandle(hWnd);
    if (!pPeer) return;
    QWidget* pWidget = pPeer->Widget();
    CDropTarget* pTarget = DropTargetOf(pWidget);
    if (fAccept && !pTarget) pWidget->installEventFilter(new CDropTarget(pWidget));
    // Destroying the filter also uninstalls it from the widget.
    if (!fAccept && pTarget) delete pTarget;
    pWidget->setAcceptDrops(fAccept != FALSE);
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    if (!hDrop) return 0;
    if (iFile == 0xFFFFFFFF) return UINT(hDrop->paths.size());
    if (iFile >= hDrop->paths.size()) return 0;
    const CString& strPath = hDrop->paths[iFile];
    if (!lpszFile) return UINT(strPath.GetLength());
    if (cch == 0) return 0;
    // One unit is kept for the terminator: a 10-unit path with cch 5 copies 4 units and returns 4.
    UINT n = std::min(UINT(strPath.GetLength()), cch - 1);
    for (UINT i = 0; i < n; ++i) lpszFile[i] = strPath[int(i)];
    lpszFile[n] = 0;
    return n;
}

void DragFinish(HDROP hDrop)
{
    delete hDrop;
}
