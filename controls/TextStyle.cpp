#include "controls/TextStyle.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <cstdlib>

namespace TextStyle {

void SetFontName(QWidget *w, const QString &name)
{
    QFont f = w->font();
    f.setFamily(name == QLatin1String("System") ? QApplication::font().family() : name);
    w->setFont(f);
}

void SetFontSize(QWidget *w, qint32 points)
{
    QFont f = w->font();
    if (points > 0) {
        f.setPointSize(points);
    } else {
        // The application's size, in whichever unit the application font gives it.
        const QFont app = QApplication::font();
        if (app.pixelSize() > 0)
            f.setPixelSize(app.pixelSize());
        else
            f.setPointSizeF(app.pointSizeF());
    }
    w->setFont(f);
}

void ShrinkToFit(QWidget *w, qint32 pointSize, const std::function<int(const QFont &)> &needed)
{
    QFont f = w->font();
    f.setPointSize(pointSize);
    while (f.pointSize() > 7 && needed(f) > w->width())
        f.setPointSize(f.pointSize() - 1);
    w->setFont(f);
}

void SetBold(QWidget *w, bool on)
{
    QFont f = w->font();
    f.setBold(on);
    w->setFont(f);
}

void SetItalic(QWidget *w, bool on)
{
    QFont f = w->font();
    f.setItalic(on);
    w->setFont(f);
}

void SetUnderline(QWidget *w, bool on)
{
    QFont f = w->font();
    f.setUnderline(on);
    w->setFont(f);
}

Qt::Alignment Alignment(qint32 code)
{
    switch (code) {
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QColor Readable(const QColor &wanted, const QColor &background)
{
    const int behind = background.lightness();
    if (std::abs(wanted.lightness() - behind) >= 128)
        return wanted;
    return behind >= 128 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

} // namespace TextStyle
