#pragma once
// The text styles of the numeric entry controls, applied to one child widget's font: the
// font name "System" and the size 0 stand for the application's own font and size.
#include <QColor>
#include <QString>
#include <QtGlobal>

#include <functional>

class QAbstractButton;
class QFont;
class QLabel;
class QWidget;

namespace TextStyle {

void SetFontName(QWidget *w, const QString &name);
void SetFontSize(QWidget *w, qint32 points);
void SetBold(QWidget *w, bool on);
void SetItalic(QWidget *w, bool on);
void SetUnderline(QWidget *w, bool on);

// Gives the widget that font now when it is on screen, else when it is next shown: a text
// box or popup lays itself out anew at each change of font.
void SetFontWhenShown(QWidget *w, const QFont &font);

// Gives the widget its font at pointSize (0: the application's size), or smaller (down to
// 6 points) until the width the font needs, as `needed` measures it, fits the widget's own
// width. A widget not on screen is fitted when it is next shown, with its text and width
// then; a later request replaces one still waiting.
void ShrinkToFit(QWidget *w, qint32 pointSize, const std::function<int(const QFont &)> &needed);
// The same for a one-line label's text, and for a button's or check box's caption with the
// room its style draws around it.
void FitLabel(QLabel *l, qint32 pointSize);
void FitButton(QAbstractButton *b, qint32 pointSize);
// The same rule for a room other than a widget's width (the fixed height of a list's rows):
// the font at pointSize (0: the application's size), or smaller down to 6 points, until
// `needed` fits `room`.
QFont Shrunk(const QFont &font, qint32 pointSize, int room, const std::function<int(const QFont &)> &needed);

// The framework's alignment numbers: 0 default (left), 1 left, 2 centred, 3 right.
Qt::Alignment Alignment(qint32 code);

// A text colour readable on the background: the wanted colour when the two differ in
// lightness by at least half the range, else black or white, whichever stands out more.
// A colour that a control forces thus never meets a theme's colour it cannot be read on.
QColor Readable(const QColor &wanted, const QColor &background);

} // namespace TextStyle
