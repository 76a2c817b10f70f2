#include "controls/CEditNum.h"

#include "controls/FamilyVersion.h"
#include "controls/TFont.h"
#include "controls/TextStyle.h"
#include "localisation/LanguageTexts.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/sound/SystemBeep.h"
#include "platform/system/Exceptions.h"
#include "platform/system/NumberFormat.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <limits>

using NumberFormat::CDbl;
using NumberFormat::Format;
using NumberFormat::Str;
using NumberFormat::ToInt32;
using NumberFormat::Val;

namespace {
// Bound messages show real numbers in scientific notation, so that any magnitude fits.
const QString kMessagePattern = QStringLiteral("-#.000000e");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

CEditNum::CEditNum(QWidget *parent)
    : QWidget(parent), LastValue(std::numeric_limits<double>::quiet_NaN()), m_ef(new QLineEdit(this))
{
    setGeometry(0, 0, 80, 22);
    setFocusPolicy(Qt::NoFocus);
    m_ef->setGeometry(0, 0, 80, 22);
    m_ef->setAlignment(TextStyle::Alignment(2));
    connect(m_ef, &QLineEdit::textChanged, this, &CEditNum::EF_TextChange);
    EF_Open();
    Event_Open();
}

QLineEdit *CEditNum::EF() const
{
    return m_ef;
}

// ---- opening and activation ----

void CEditNum::EF_Open()
{
    SetTextFont(QStringLiteral("System"));
    SetTextSize(0);
    SetTextColor(QColor(0, 0, 0));
    QPalette p = m_ef->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    m_ef->setPalette(p);
    SetTextBold(false);
    SetTextItalic(false);
    SetTextUnderline(false);
}

void CEditNum::Event_Open()
{
    SetLangage();
    TextCanChange = true;
    resize(m_ef->width() + 2 * Margin, m_ef->height() + 2 * Margin);
    m_ef->move(Margin, Margin);
    AFormat = QStringLiteral("-###.0##");
    EF_Open();
    // Bounds belong to the owner, which sets them once the field is open.
    HasMaxValue = false;
    HasMinValue = false;
}

void CEditNum::Event_Activate()
{
    SetLangage();
    Resize(Margin, m_ef->width());
}

bool CEditNum::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QWidget::event(event);
}

void CEditNum::SetLangage()
{
    // An unknown language keeps the texts of the last known one.
    TextTable::ApplyTexts(LanguageTexts::EditNum, this);
}

// ---- validation of the text ----

void CEditNum::EF_TextChange()
{
    if (!TextCanChange)
        return;
    WarningFired = false;
    const bool ok = Type == 2 ? EntryRealIsOk(m_ef->text()) : EntryIntIsOk(m_ef->text());
    if (!ok) {
        SystemBeep::Beep();
        return;
    }
    Value = Type == 2 ? CDbl(m_ef->text()) : Val(m_ef->text());
    // NaN (nothing learned yet) differs from every value.
    if (!(Value == LastValue)) {
        emit ValueChanged(Value);
        LastValue = Value;
    }
}

bool CEditNum::EntryRealIsOk(const QString &text)
{
    State = 0;
    setStandardTextColour();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!RealExpect(text.at(i))) {
            removeCharacter(text, i);
            return false;
        }
        // The bounds are checked on the whole text as soon as its first character passes;
        // the text does not change from one character to the next, so once is enough.
        if (i > 0)
            continue;
        if (HasMinValue) {
            const double v = CDbl(m_ef->text());
            if (v < DMinValue && !WarningFired) {
                showBoundMessage(StrMin, Format(v, kMessagePattern), Format(DMinValue, kMessagePattern));
                setRefusedTextColour();
                WarningFired = true;
                return false;
            }
        }
        if (HasMaxValue) {
            const double v = CDbl(m_ef->text());
            if (v > DMaxValue && !WarningFired) {
                showBoundMessage(StrMax, Format(v, kMessagePattern), Format(DMaxValue, kMessagePattern));
                setRefusedTextColour();
                WarningFired = true;
                return false;
            }
        }
    }
    return true;
}

bool CEditNum::EntryIntIsOk(const QString &text)
{
    State = 0;
    setStandardTextColour();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IntExpect(text.at(i))) {
            removeCharacter(text, i);
            return false;
        }
        if (i > 0)
            continue; // bounds checked once, after the first character (see above)
        if (HasMinValue) {
            const qint32 v = ToInt32(Val(m_ef->text()));
            if (v < IMinValue && !WarningFired) {
                showBoundMessage(StrMin, Str(v), Str(IMinValue));
                setRefusedTextColour();
                WarningFired = true;
                return false;
            }
        }
        if (HasMaxValue) {
            const qint32 v = ToInt32(Val(m_ef->text()));
            if (v > IMaxValue && !WarningFired) {
                showBoundMessage(StrMax, Str(v), Str(IMaxValue));
                setRefusedTextColour();
                WarningFired = true;
                return false;
            }
        }
    }
    return true;
}

// Real numbers: [sign] digits [mark digits] [e [sign] digits], and every prefix of one.
// States: 0 start, 1 integer part, 2 fraction, 3 exponent letter seen, 4 exponent.
bool CEditNum::RealExpect(QChar c)
{
    const bool sign = c == u'+' || c == u'-';
    const bool mark = c == u'.' || c == u',';
    const bool exponent = c == u'e' || c == u'E';
    switch (State) {
    case 0:
        if (sign || isDigit(c)) {
            State = 1;
            return true;
        }
        if (mark) {
            State = 2;
            return true;
        }
        return false;
    case 1:
        if (isDigit(c))
            return true;
        if (mark) {
            State = 2;
            return true;
        }
        if (exponent) {
            State = 3;
            return true;
        }
        return false;
    case 2:
        if (isDigit(c))
            return true;
        if (exponent) {
            State = 3;
            return true;
        }
        return false;
    case 3:
        if (sign || isDigit(c)) {
            State = 4;
            return true;
        }
        return false;
    case 4:
        return isDigit(c);
    default:
        return false;
    }
}

// Whole numbers: [sign] digits.
bool CEditNum::IntExpect(QChar c)
{
    if (State == 0 && (c == u'+' || c == u'-' || isDigit(c))) {
        State = 1;
        return true;
    }
    return State == 1 && isDigit(c);
}

void CEditNum::removeCharacter(const QString &text, qsizetype i)
{
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const qsizetype length = pair ? 2 : 1;
    TextCanChange = false;
    m_ef->setText(text.left(i) + text.mid(i + length));
    TextCanChange = true;
    m_ef->setCursorPosition(int(i));
}

void CEditNum::showBoundMessage(const QString &tmpl, const QString &value, const QString &bound)
{
    // "words (,) words (": the number goes into the first parentheses, the bound into the
    // second.
    const qsizetype comma = tmpl.indexOf(u',');
    const QString first = comma < 0 ? tmpl : tmpl.left(comma);
    const QString second = comma < 0 ? QString() : tmpl.mid(comma + 1);
    MessageBoxSeam::MsgBox(first + value + second + bound + QStringLiteral(")"));
}

void CEditNum::setStandardTextColour()
{
    // The theme's text colour, unless it cannot be read on the white that the field forces
    // (a dark theme's white text): then black.
    const QPalette standard = QApplication::palette(m_ef);
    QPalette p = m_ef->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Text,
                   TextStyle::Readable(standard.color(group, QPalette::Text), p.color(group, QPalette::Base)));
    m_ef->setPalette(p);
    m_showsRefusal = false;
}

void CEditNum::setRefusedTextColour()
{
    SetTextColor(QColor(0xFF, 0, 0));
    m_showsRefusal = true;
}

// ---- value, bounds and steps ----

void CEditNum::SetValue(double value)
{
    Value = value;
    TextCanChange = false;
    m_ef->setText(Format(Value, AFormat));
    Type = 2;
    TextCanChange = true;
    LastValue = value;
    if (m_showsRefusal)
        setStandardTextColour(); // a value set by the owner is never a refused one
}

void CEditNum::SetValue(qint32 value)
{
    Value = value;
    TextCanChange = false;
    m_ef->setText(Str(Value));
    Type = 0;
    TextCanChange = true;
    LastValue = value;
    if (m_showsRefusal)
        setStandardTextColour();
}

double CEditNum::GetValue() const
{
    return Value;
}

void CEditNum::SetMaxValue(qint32 value)
{
    IMaxValue = value;
    HasMaxValue = true;
}

void CEditNum::SetMaxValue(double value)
{
    DMaxValue = value;
    HasMaxValue = true;
}

void CEditNum::SetMinValue(qint32 value)
{
    IMinValue = value;
    HasMinValue = true;
}

void CEditNum::SetMinValue(double value)
{
    DMinValue = value;
    HasMinValue = true;
}

void CEditNum::SetStep(double step)
{
    DPas = std::abs(step);
}

void CEditNum::SetStep(qint32 step)
{
    // 64 bits: the absolute value of the lowest Int32 does not fit in 32.
    IPas = ToInt32(std::abs(double(step)));
}

void CEditNum::Increase()
{
    step(+1);
}

void CEditNum::Decrease()
{
    step(-1);
}

void CEditNum::step(int direction)
{
    // The step starts from the number shown, and the text is written with change handling
    // on: the new text is validated and reported like a typed one.
    if (Type == 0) {
        qint64 n = qint64(ToInt32(Val(m_ef->text()))) + direction * qint64(IPas);
        if (HasMaxValue && n > IMaxValue)
            n = IMaxValue;
        if (HasMinValue && n < IMinValue)
            n = IMinValue;
        const qint32 result = ToInt32(double(n));
        m_ef->setText(Str(result));
        Value = result;
    } else {
        double d = CDbl(m_ef->text()) + direction * DPas;
        if (HasMaxValue && d > DMaxValue)
            d = DMaxValue;
        if (HasMinValue && d < DMinValue)
            d = DMinValue;
        m_ef->setText(Format(d, AFormat));
        Value = d;
    }
}

// ---- geometry and style ----

void CEditNum::Resize(qint32 margin, qint32 width)
{
    const QFontMetrics metrics(m_ef->font());
    m_ef->resize(width, ToInt32(1.5 * metrics.height()));
    Margin = std::max(margin, 5);
    resize(m_ef->width() + 2 * Margin, m_ef->height() + 2 * Margin);
    m_ef->move(Margin, Margin);
}

void CEditNum::SetTextColor(const QColor &colour)
{
    QPalette p = m_ef->palette();
    p.setColor(QPalette::Text, colour);
    m_ef->setPalette(p);
    m_showsRefusal = false;
}

void CEditNum::SetBackColor(const QColor &colour)
{
    BackColor = colour;
}

void CEditNum::SetTextBold(bool on)
{
    TextStyle::SetBold(m_ef, on);
}

void CEditNum::SetTextItalic(bool on)
{
    TextStyle::SetItalic(m_ef, on);
}

void CEditNum::SetTextUnderline(bool on)
{
    TextStyle::SetUnderline(m_ef, on);
}

void CEditNum::SetTextSize(qint32 points)
{
    TextStyle::SetFontSize(m_ef, points);
}

void CEditNum::SetTextFont(const QString &name)
{
    TextStyle::SetFontName(m_ef, name);
}

void CEditNum::SetTextAlign(qint32 code)
{
    m_ef->setAlignment(TextStyle::Alignment(code));
}

void CEditNum::SetTextFont(const TFont *font)
{
    const TFont &f = *notNil(font, "TFont");
    SetTextFont(f.Name);
    SetTextSize(f.Size);
    SetTextColor(f.Colour);
    SetTextBold(f.Bold);
    SetTextItalic(f.Italic);
    SetTextUnderline(f.UnderLine);
}

void CEditNum::CheckVersion()
{
    FamilyVersion::CheckVersion(QStringLiteral("CEditNum"), QString::fromLatin1(kVersion));
}
