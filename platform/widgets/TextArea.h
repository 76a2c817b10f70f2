#pragma once
// A multi-line text area for a whole document: a plain text editor whose long paragraphs
// keep the analysis of their text (breaks, scripts, glyphs) from one layout to the next, so
// that a blink of the cursor or a repaint does not analyse a paragraph of a megabyte again.
#include <QPlainTextEdit>

class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);
};
