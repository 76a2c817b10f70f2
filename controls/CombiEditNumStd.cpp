/*
 * Joins a caption, a numeric field and a pair of arrows into one box. The constructor creates the
 * three parts hidden and wires them: the field's reports go out as CValueChanged, and each arrow
 * click steps the field. Resize records the margin and outline, sizes the field, then Dispose
 * places the parts by DispoLeg and DispoArrow and sizes the box around them. For the one-row
 * layouts, AjusteHeight then lines the parts up vertically. Painting draws the rounded outline
 * only after the three-argument Resize.
 */
#include "controls/CombiEditNumStd.h"

#include "controls/CEditNum.h"
#include "controls/FamilyVersion.h"
#include "controls/STText.h"
#include "platform/system/Exceptions.h"
#include "platform/system/NumberFormat.h"
#include "platform/widgets/UpDownArrows.h"

#include <QEvent>
#include <QPainter>

namespace {
// The centre of a span of length d that starts at a: half pixels are dropped.
int c(int a, int d)
{
    // Called with d as the difference of two sizes, it gives the start that centres the smaller
    // part on the larger one, e.g. c(27, 6) = 30.
    return NumberFormat::ToInt32(a + d / 2.0);
}

void setLeft(QWidget *w, int x)
{
    w->move(x, w->y());
}

void setTop(QWidget *w, int y)
{
    w->move(w->x(), y);
}
} // namespace

CombiEditNumStd::CombiEditNumStd(QWidget *parent) : QWidget(parent)
{
    resize(100, 50);
    setFocusPolicy(Qt::NoFocus);

    // The parts stay hidden until the first Resize has arranged them.
    m_editNum = new CEditNum(this);
    m_editNum->move(11, 25);
    m_editNum->hide();
    m_caption = new STText(this);
    m_caption->setGeometry(11, 0, 80, 22);
    m_caption->hide();
    m_arrows = new UpDownArrows(this);
    m_arrows->setGeometry(64, 25, 11, 23);
    m_arrows->hide();

    connect(m_editNum, &CEditNum::ValueChanged, this, &CombiEditNumStd::EditNumC_ValueChanged);
    connect(m_arrows, &UpDownArrows::Up, this, &CombiEditNumStd::ArrowUDC_Up);
    connect(m_arrows, &UpDownArrows::Down, this, &CombiEditNumStd::ArrowUDC_Down);
    // Sets the arrows' size and loads the field's bound messages once at construction.
    Event_Open();
}

CEditNum *CombiEditNumStd::EditNumC() const
{
    // The QPointer reads null once the part has been destroyed; notNil is given the accessor's
    // name for that case.
    return notNil(m_editNum.data(), "EditNumC");
}

STText *CombiEditNumStd::STTextC() const
{
    return notNil(m_caption.data(), "STTextC");
}

UpDownArrows *CombiEditNumStd::ArrowUDC() const
{
    return notNil(m_arrows.data(), "ArrowUDC");
}

// ---- events ----

void CombiEditNumStd::Event_Open()
{
    ArrowUDC()->resize(11, 23);
    Setlangage();
}

void CombiEditNumStd::Event_Activate()
{
    EditNumC()->SetLangage();
}

bool CombiEditNumStd::event(QEvent *event)
{
    // Each activation reloads the field's bound messages, so a change of interface language takes
    // effect at the next activation.
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QWidget::event(event); // passes the activation on to the visible parts
}

void CombiEditNumStd::Setlangage()
{
    EditNumC()->SetLangage();
}

void CombiEditNumStd::EditNumC_ValueChanged(double value)
{
    // Only the field's own reports come out here; the box adds no check of its own.
    emit CValueChanged(value);
}

void CombiEditNumStd::ArrowUDC_Up()
{
    // The step starts from the number in the text and is held at the bounds in force; update
    // repaints the outline.
    EditNumC()->Increase();
    update();
}

void CombiEditNumStd::ArrowUDC_Down()
{
    EditNumC()->Decrease();
    update();
}

void CombiEditNumStd::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    Event_Paint(g);
}

void CombiEditNumStd::Event_Paint(QPainter &g)
{
    // Only the three-argument Resize sets Outline.
    if (!Outline)
        return;
    g.setPen(QPen(OutlineColor, 1));
    g.setBrush(Qt::NoBrush);
    // The one-pixel line runs along the middle of the box's outermost pixels, so that it
    // stays whole inside the box at any scale factor (on the pixel edges, a scaled line
    // falls half outside and its left and top edges can vanish); corner arcs 2M wide are
    // radii of M.
    g.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), Margin, Margin);
}

// ---- configuration ----

void CombiEditNumStd::SetValue(qint32 value)
{
    EditNumC()->SetValue(value);
}

void CombiEditNumStd::SetValue(double value)
{
    EditNumC()->SetValue(value);
}

void CombiEditNumStd::SetValue(double value, const QString &pattern)
{
    EditNumC()->SetValue(value);
    EditNumC()->AFormat = pattern;
}

void CombiEditNumStd::SetMaxValue(qint32 value)
{
    EditNumC()->SetMaxValue(value);
}

void CombiEditNumStd::SetMaxValue(double value)
{
    EditNumC()->SetMaxValue(value);
}

void CombiEditNumStd::SetMinValue(qint32 value)
{
    EditNumC()->SetMinValue(value);
}

void CombiEditNumStd::SetMinValue(double value)
{
    EditNumC()->SetMinValue(value);
}

void CombiEditNumStd::SetStep(double step)
{
    EditNumC()->SetStep(step);
}

void CombiEditNumStd::SetStep(qint32 step)
{
    EditNumC()->SetStep(step);
}

void CombiEditNumStd::SetText(const QString &text)
{
    STTextC()->SetText(text);
}

double CombiEditNumStd::GetValue() const
{
    return EditNumC()->GetValue();
}

// ---- arrangement ----

void CombiEditNumStd::Resize(qint32 margin, qint32 fieldWidth, const QColor &outline)
{
    ArrowUDC()->hide();
    Margin = margin;
    // The outline is drawn from this Resize on, until the two-argument form turns it off.
    Outline = true;
    OutlineColor = outline;
    // The field is sized first because Dispose reads its new width and height; the outlined form
    // gives it an inner margin of 4, the plain form 0.
    EditNumC()->Resize(4, fieldWidth);
    Dispose();
    ArrowUDC()->show();
    EditNumC()->show();
    STTextC()->show();
    update();
}

void CombiEditNumStd::Resize(qint32 margin, qint32 fieldWidth)
{
    ArrowUDC()->hide();
    Margin = margin;
    Outline = false;
    // Without an outline the colour goes back to the default grey, so a later outlined Resize must
    // supply its own.
    OutlineColor = QColor(0x7F, 0x7F, 0x7F);
    EditNumC()->Resize(0, fieldWidth);
    Dispose();
    ArrowUDC()->show();
    EditNumC()->show();
    STTextC()->show();
    update();
}

void CombiEditNumStd::Dispose()
{
    STText *caption = STTextC();
    CEditNum *field = EditNumC();
    UpDownArrows *arrows = ArrowUDC();
    // X0 is the first coordinate inside the margin and the one-pixel outline; G is the width of
    // field and arrows with a 3-pixel gap.
    const int M = Margin;
    const int X0 = M + 1;
    const int Wc = caption->width(), Hc = caption->height();
    const int Wf = field->width(), Hf = field->height();
    const int Ha = arrows->height(), Wa = arrows->width();
    const int G = Wf + Wa + 3; // field and arrows with their gap

    switch (DispoLeg) {
    // Caption at the top; the taller of field and arrows sits right under it, the other is centred
    // on it. With M=4, Hc=22, Hf=30, Ha=24: field top 27, arrows top c(27,6)=30, box height
    // 27+30+4+2=63.
    case 0:
        setTop(caption, X0);
        if (Hf < Ha) {
            setTop(arrows, X0 + Hc);
            setTop(field, c(X0 + Hc, Ha - Hf));
            resize(width(), arrows->y() + Ha + M + 2);
        } else {
            setTop(field, X0 + Hc);
            setTop(arrows, c(X0 + Hc, Hf - Ha));
            resize(width(), field->y() + Hf + M + 2);
        }
        break;
    // Field and arrows at the top, the caption right under the taller of them; the height is set
    // the same way, below the caption.
    case 3:
        if (Hf < Ha) {
            setTop(arrows, X0);
            setTop(field, c(X0, Ha - Hf));
            setTop(caption, X0 + Ha);
        } else {
            setTop(field, X0);
            setTop(arrows, c(X0, Hf - Ha));
            setTop(caption, X0 + Hf);
        }
        resize(width(), caption->y() + Hc + M + 2);
        break;
    // Caption, field and arrows edge to edge with no gap; the return skips the DispoArrow pass,
    // and AjusteHeight sets the vertical positions and the height.
    case 1:
        setLeft(caption, X0);
        setLeft(field, caption->x() + Wc);
        setLeft(arrows, field->x() + Wf);
        resize(arrows->x() + Wa + M + 6, height());
        AjusteHeight();
        return;
    case 2:
        // Arrows, field and caption with 3-pixel gaps, starting 3 pixels past X0.
        setLeft(arrows, M + 4);
        setLeft(field, arrows->x() + Wa + 3);
        setLeft(caption, field->x() + Wf + 3);
        resize(caption->x() + Wc + M + 2, height());
        AjusteHeight();
        return;
    default:
        // An unknown DispoLeg moves nothing and leaves the box's size as it was.
        return;
    }

    // The caption above or below the row: the wider of the two starts at X0 and the
    // other is centred on the span X0 .. X0 + G.
    if (DispoArrow == 0) {
        // Only the width changes here; the height was set in the switch. With M=4, Wf=50, Wa=11,
        // Wc=40: G=64, field at 5, caption at c(5,24)=17, arrows at 55, width 5+64+3+8+4=84.
        if (Wc < G) {
            setLeft(field, X0);
            setLeft(caption, c(X0, G - Wc));
            setLeft(arrows, field->x() + Wf);
            resize(field->x() + G + 3 + 2 * M + 4, height());
        } else {
            setLeft(caption, X0);
            setLeft(field, c(X0, Wc - G));
            setLeft(arrows, field->x() + Wf);
            resize(caption->x() + Wc + 2 * M + 4, height());
        }
    } else if (DispoArrow == 1) {
        // Arrows first at X0+3, then the field 3 pixels after them.
        if (Wc < G) {
            setLeft(caption, c(X0, G - Wc));
            setLeft(arrows, X0 + 3);
            setLeft(field, arrows->x() + Wa + 3);
            resize(arrows->x() + G + 2 * M + 4, height());
        } else {
            setLeft(caption, X0);
            setLeft(arrows, c(X0, Wc - G));
            setLeft(field, arrows->x() + Wa + 3);
            resize(caption->x() + Wc + 2 * M + 4, height());
        }
    }
}

void CombiEditNumStd::AjusteHeight()
{
    STText *caption = STTextC();
    CEditNum *field = EditNumC();
    UpDownArrows *arrows = ArrowUDC();
    const int X0 = Margin + 1;
    // On a tie the earlier part counts as the tallest: caption, then field, then arrows.
    QWidget *parts[] = {caption, field, arrows};
    // The tallest part goes to the top at X0 and the others are centred on it. With M=4 and
    // heights 22, 30, 24: field at 5, caption at c(5,8)=9, arrows at c(5,6)=8, box height
    // 30+8+2=40.
    QWidget *tallest = parts[0];
    for (QWidget *p : parts)
        if (p->height() > tallest->height())
            tallest = p;
    const int Hmax = tallest->height();
    setTop(tallest, X0);
    for (QWidget *p : parts)
        if (p != tallest)
            setTop(p, c(X0, Hmax - p->height()));
    resize(width(), Hmax + 2 * Margin + 2);
}

// ---- styles ----

void CombiEditNumStd::SetTextColor(const QColor &colour)
{
    EditNumC()->SetTextColor(colour);
}

void CombiEditNumStd::SetTextFont(const QString &name)
{
    EditNumC()->SetTextFont(name);
}

void CombiEditNumStd::SetTextSize(qint32 points)
{
    EditNumC()->SetTextSize(points);
}

void CombiEditNumStd::SetTextBold(bool on)
{
    EditNumC()->SetTextBold(on);
}

void CombiEditNumStd::SetTextItalic(bool on)
{
    EditNumC()->SetTextItalic(on);
}

void CombiEditNumStd::SetTextUnderline(bool on)
{
    EditNumC()->SetTextUnderline(on);
}

void CombiEditNumStd::SetTextBold(bool field, bool caption)
{
    EditNumC()->SetTextBold(field);
    STTextC()->SetTextBold(caption);
}

void CombiEditNumStd::SetTextColor(const QColor &field, const QColor &caption)
{
    EditNumC()->SetTextColor(field);
    STTextC()->SetTextColor(caption);
}

void CombiEditNumStd::SetTextFont(const QString &field, const QString &caption)
{
    EditNumC()->SetTextFont(field);
    STTextC()->SetTextFont(caption);
}

void CombiEditNumStd::SetTextItalic(bool field, bool caption)
{
    EditNumC()->SetTextItalic(field);
    STTextC()->SetTextItalic(caption);
}

void CombiEditNumStd::SetTextSize(qint32 field, qint32 caption)
{
    EditNumC()->SetTextSize(field);
    STTextC()->SetTextSize(caption);
}

void CombiEditNumStd::SetTextUnderline(bool field, bool caption)
{
    EditNumC()->SetTextUnderline(field);
    STTextC()->SetTextUnderline(caption);
}

void CombiEditNumStd::SetTextTransparent(bool on)
{
    STTextC()->SetTextTransparent(on);
}

void CombiEditNumStd::SetTextFont(const TFont *font)
{
    EditNumC()->SetTextFont(font);
}

void CombiEditNumStd::SetTextFont(const TFont *field, const TFont *caption)
{
    EditNumC()->SetTextFont(field);
    STTextC()->SetTextFont(caption);
}

void CombiEditNumStd::CheckVersion()
{
    // The family's current version is the default third argument.
    FamilyVersion::CheckVersion(QStringLiteral("CombiEditNumStd"), QString::fromLatin1(kVersion));
}
