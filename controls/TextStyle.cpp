#include "controls/TextStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <utility>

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

namespace {

// What a hidden widget is to take when it is next shown: measuring a text loads the font at
// every size tried, and a new font makes a text box or a popup lay itself out again, which a
// window that is never opened need not pay for. The font goes first, then the fitting; for
// each, only the latest request counts.
class WhenShown : public QObject {
public:
    explicit WhenShown(QWidget *w)
        : QObject(w), m_widget(w)
    {
        w->installEventFilter(this);
    }

    // The widget's pending requests, made on first use.
    static WhenShown *of(QWidget *w)
    {
        for (QObject *child : w->children())
            if (auto *pending = dynamic_cast<WhenShown *>(child))
                return pending;
        return new WhenShown(w);
    }

    std::optional<QFont> font;
    std::function<void()> fit;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (font)
                m_widget->setFont(*std::exchange(font, std::nullopt));
            if (fit)
                std::exchange(fit, nullptr)();
        }
        return false;
    }

private:
    QWidget *m_widget;
};

void shrinkNow(QWidget *w, qint32 pointSize, const std::function<int(const QFont &)> &needed)
{
    w->setFont(Shrunk(w->font(), pointSize, w->width(), needed));
}

// Fits now when the widget is on screen, else when it is next shown.
void fitWhenShown(QWidget *w, std::function<void()> fit)
{
    if (w->isVisible()) {
        fit();
        return;
    }
    WhenShown::of(w)->fit = std::move(fit);
}

} // namespace

QFont Shrunk(const QFont &font, qint32 pointSize, int room, const std::function<int(const QFont &)> &needed)
{
    QFont f = font;
    f.setPointSize(pointSize > 0 ? pointSize : QFontInfo(QApplication::font()).pointSize());
    while (f.pointSize() > 6 && needed(f) > room)
        f.setPointSize(f.pointSize() - 1);
    return f;
}

void SetFontWhenShown(QWidget *w, const QFont &font)
{
    if (w->isVisible())
        w->setFont(font);
    else
        WhenShown::of(w)->font = font;
}

void ShrinkToFit(QWidget *w, qint32 pointSize, const std::function<int(const QFont &)> &needed)
{
    fitWhenShown(w, [w, pointSize, needed] { shrinkNow(w, pointSize, needed); });
}

void FitLabel(QLabel *l, qint32 pointSize)
{
    ShrinkToFit(l, pointSize, [l](const QFont &f) {
        const int frame = l->width() - l->contentsRect().width();
        return QFontMetrics(f).horizontalAdvance(l->text()) + frame;
    });
}

void FitButton(QAbstractButton *b, qint32 pointSize)
{
    const bool checkBox = qobject_cast<QCheckBox *>(b) != nullptr;
    ShrinkToFit(b, pointSize, [b, checkBox](const QFont &f) {
        QStyleOptionButton option;
        option.initFrom(b);
        if (const auto *push = qobject_cast<const QPushButton *>(b)) {
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            if (push->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
        }
        const QSize text = QFontMetrics(f).size(Qt::TextShowMnemonic, b->text());
        return b->style()->sizeFromContents(checkBox ? QStyle::CT_CheckBox : QStyle::CT_PushButton, &option, text, b).width();
    });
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
