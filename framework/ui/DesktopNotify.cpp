/*
 * Sends one-way messages on the session bus, a method call for a notification and a broadcast
 * signal for launcher progress, and tells whether a window is active. Both messages identify the
 * program through DesktopEntry, so that name must match its installed desktop entry.
 */
#include "framework/ui/DesktopNotify.h"

#include "framework/ui/CWinApp.h"
#include "framework/ui/CWnd.h"
#include "framework/ui/QtString.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWidget>

namespace {
// The desktop entry that the program's windows belong to, which both services name it by.
QString DesktopEntry()
{
    // Without a desktop file name set, the application name stands in.
    const QString strName = QGuiApplication::desktopFileName();
    return strName.isEmpty() ? QGuiApplication::applicationName() : strName;
}
}

void AfxNotify(const CString& strTitle, const CString& strBody)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), DesktopEntry()}};
    // The order and exact types form the D-Bus signature the service expects, hence the uint and
    // int casts. The 0 replaces no earlier notification, and -1 leaves the display time to the
    // service.
    call << AfxToQString(AfxGetAppName()) << uint(0) << DesktopEntry() << AfxToQString(strTitle)
         << AfxToQString(strBody) << QStringList() << hints << int(-1);
    // No reply is awaited: a missing service only leaves an error reply that nobody reads.
    call.setAutoStartService(false);
    // Auto-start is off, so the call does not launch a notification service that is not running.
    bus.send(call);
}

void AfxSetLauncherProgress(BOOL bVisible, double dFraction)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/tarvex/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    // The bool conversion makes the variant carry a D-Bus boolean; a plain BOOL would travel as an
    // integer. dFraction is passed on unclamped, so callers keep it within 0 to 1.
    const QVariantMap properties{{QStringLiteral("progress"), bVisible ? dFraction : 0.0},
                                 {QStringLiteral("progress-visible"), bool(bVisible)}};
    signal << QStringLiteral("application://") + DesktopEntry() + QStringLiteral(".desktop") << properties;
    bus.send(signal);
}

BOOL AfxIsWindowActive(const CWnd* pWnd)
{
    QWidget* pWidget = pWnd ? pWnd->GetPeerWidget() : nullptr;
    // True for a child widget as well when its top-level window is active; a null pWnd or a
    // missing widget gives FALSE.
    return pWidget && pWidget->isActiveWindow();
}
