/*
 * Paints a backdrop pixmap at the top-left, set at once or fetched on first paint, and signals
 * mouse enter, leave and press.
 */
#include "platform/widgets/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

Canvas::Canvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, true);
}

void Canvas::SetBackdrop(const QPixmap *picture)
{
    // Dropping the pending source stops the next paint replacing this picture.
    m_pendingBackdrop = nullptr;
    m_backdrop = picture ? *picture : QPixmap();
    update();
}

void Canvas::SetBackdrop(std::function<const QPixmap *()> picture)
{
    m_pendingBackdrop = std::move(picture);
    m_backdrop = QPixmap();
    update();
}

void Canvas::paintEvent(QPaintEvent *)
{
    if (m_pendingBackdrop) {
        // Emptied before the call, so the picture is asked for once; null paints nothing.
        const QPixmap *picture = std::exchange(m_pendingBackdrop, nullptr)();
        m_backdrop = picture ? *picture : QPixmap();
    }
    if (m_backdrop.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
}

void Canvas::enterEvent(QEnterEvent *)
{
    Q_EMIT MouseEnter();
}

void Canvas::leaveEvent(QEvent *)
{
    Q_EMIT MouseExit();
}

void Canvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT MouseDown(p.x(), p.y());
}
