/*
 * Relays the mouse entering, leaving and pressing the label as signals, with press coordinates in
 * the label's own pixels.
 */
#include "platform/widgets/Label.h"

#include <QMouseEvent>

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void Label::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    Q_EMIT MouseEnter();
}

void Label::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    Q_EMIT MouseExit();
}

void Label::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y());
}
