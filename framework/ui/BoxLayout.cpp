#include "framework/ui/BoxLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace {
constexpr QChar kBreak(0x200B);
}

QString AfxBreakableBoxText(const QString& strText)
{
    QString strOut;
    strOut.reserve(strText.size() + strText.size() / 8);
    int nRun = 0;
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar c = strText[i];
        strOut += c;
        if (c.isSpace() || c == kBreak) {
            nRun = 0;
            continue;
        }
        // Never between the two halves of one character.
        if (c.isHighSurrogate()) continue;
        if (c == u'/' || ++nRun >= AFX_BOX_LONGEST_RUN) {
            // No break at the very end, where it would only add an empty place.
            if (i + 1 < strText.size() && !strText[i + 1].isSpace()) strOut += kBreak;
            nRun = 0;
        }
    }
    return strOut;
}

void AfxSetBoxText(QMessageBox& box, const QString& strText)
{
    box.setText(AfxBreakableBoxText(strText));
    if (auto* pLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) pLabel->setAccessibleName(strText);
}

void AfxShowBoxPlaced(QMessageBox& box, QWidget* pOwner)
{
    // The box takes its size when shown; only then can it be placed.
    box.show();
    QWidget* pOwnerWindow = pOwner ? pOwner->window() : nullptr;
    QScreen* pScreen = pOwnerWindow && pOwnerWindow->screen() ? pOwnerWindow->screen() : box.screen();
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    const QRect rcFree = pScreen->availableGeometry();
    // The frame around the box, as far as the window system has told it.
    const QMargins frame(box.geometry().left() - box.frameGeometry().left(), box.geometry().top() - box.frameGeometry().top(),
                         box.frameGeometry().right() - box.geometry().right(),
                         box.frameGeometry().bottom() - box.geometry().bottom());
    QRect rcBox(QPoint(), box.size().grownBy(frame));
    rcBox.moveCenter(pOwnerWindow && pOwnerWindow->isVisible() ? pOwnerWindow->frameGeometry().center() : rcFree.center());
    if (rcBox.right() > rcFree.right()) rcBox.moveRight(rcFree.right());
    if (rcBox.bottom() > rcFree.bottom()) rcBox.moveBottom(rcFree.bottom());
    if (rcBox.left() < rcFree.left()) rcBox.moveLeft(rcFree.left());
    if (rcBox.top() < rcFree.top()) rcBox.moveTop(rcFree.top());
    // move() places the frame's top-left corner.
    box.move(rcBox.topLeft());
}
