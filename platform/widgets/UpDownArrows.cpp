/*
 * Builds two arrow buttons that take no focus and repeat while held, forwards each one's clicked
 * signal to Up or Down, and on every resize splits the widget's height between them.
 */
#include "platform/widgets/UpDownArrows.h"

#include <QToolButton>

namespace {
QToolButton *makeArrow(Qt::ArrowType type, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(type);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    // The widget is as small as 11 x 23: let the buttons shrink below their size hint.
    b->setMinimumSize(0, 0);
    b->setIconSize(QSize(5, 5));
    return b;
}
} // namespace

UpDownArrows::UpDownArrows(QWidget *parent)
    : QWidget(parent), m_up(makeArrow(Qt::UpArrow, this)), m_down(makeArrow(Qt::DownArrow, this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(m_down, &QToolButton::clicked, this, &UpDownArrows::Down);
    resize(11, 23);
}

QAbstractButton *UpDownArrows::upButton() const
{
    return m_up;
}

QAbstractButton *UpDownArrows::downButton() const
{
    return m_down;
}

void UpDownArrows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With an odd height the lower button takes the extra pixel: a height of 23 gives the upper
    // one 11 pixels and the lower one 12, starting at y 11.
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
}
