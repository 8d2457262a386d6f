/*
 * Passes a line of text from a later copy of the program to the running one over a local socket,
 * and can bring the program's window to the front. AfxListenForInstances opens the server and
 * hands its connections to Serve, which works from signals and so needs a running event loop.
 * AfxSendToInstance instead blocks, step by step, until the answer comes or a wait times out.
 */
#include "framework/ui/InstanceChannel.h"

#include "framework/core/Mutex.h"
#include "framework/ui/CWinApp.h"
#include "framework/ui/CWnd.h"
#include "framework/ui/QtString.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {
// A text is its UTF-8 bytes and a newline; the listener answers "ok\n" once it has it.
constexpr int kAnswerTimeoutMs = 5000;
constexpr qint64 kMaxText = 1 << 16;

QString SocketPath(LPCWSTR lpName)
{
    return QString::fromStdString(AfxNamedObjectPath(lpName, ".socket"));
}

void Serve(QLocalSocket* pSocket, const std::function<void(const CString&)>& onText)
{
    QObject::connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
    QObject::connect(pSocket, &QLocalSocket::readyRead, pSocket, [pSocket, onText] {
        // A text may arrive in pieces. Without a newline yet, this returns and waits for the next
        // readyRead, but drops a sender that has more than kMaxText bytes pending.
        if (!pSocket->canReadLine()) {
            if (pSocket->bytesAvailable() > kMaxText) pSocket->abort();
            return;
        }
        const QByteArray line = pSocket->readLine(kMaxText).chopped(1);
        // Answered before onText runs, so that a callback that takes long, such as one opening a
        // dialog, does not use up the sender's timeout.
        pSocket->write("ok\n");
        pSocket->flush();
        pSocket->disconnectFromServer();
        onText(CString::FromUtf8(line.toStdString()));
    });
}
}

BOOL AfxListenForInstances(LPCWSTR lpName, std::function<void(const CString&)> onText)
{
    const QString strPath = SocketPath(lpName);
    if (strPath.isEmpty()) return FALSE;
    // The mutex is held, so a socket left there belongs to a copy that has ended.
    QLocalServer::removeServer(strPath);
    auto* pServer = new QLocalServer(qApp);
    pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!pServer->listen(strPath)) {
        delete pServer;
        return FALSE;
    }
    QObject::connect(pServer, &QLocalServer::newConnection, pServer, [pServer, onText] {
        while (QLocalSocket* pSocket = pServer->nextPendingConnection()) Serve(pSocket, onText);
    });
    return TRUE;
}

BOOL AfxSendToInstance(LPCWSTR lpName, const CString& strText)
{
    const QString strPath = SocketPath(lpName);
    if (strPath.isEmpty()) return FALSE;
    QLocalSocket socket;
    socket.connectToServer(strPath);
    if (!socket.waitForConnected(kAnswerTimeoutMs)) return FALSE;
    // The newline ends the text, so strText must not contain one: the listener would take only the
    // part before it.
    socket.write(QByteArray::fromStdString(strText.ToUtf8()) + '\n');
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs)) return FALSE;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return FALSE;
    return socket.readLine() == "ok\n";
}

void AfxActivateProgram()
{
    // A modal dialog blocks the main window, so it is the one that can take input.
    QWidget* pWindow = QApplication::activeModalWidget();
    if (!pWindow) {
        CWnd* pMain = AfxGetMainWnd();
        pWindow = pMain ? pMain->GetPeerWidget() : nullptr;
    }
    if (!pWindow) return;
    if (pWindow->isMinimized()) pWindow->showNormal();
    pWindow->raise();
    pWindow->activateWindow();
}
