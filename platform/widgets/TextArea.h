#pragma once
// A multi-line text area for a whole document: a plain text editor whose long paragraphs
// keep the analysis of their text (breaks, scripts, glyphs) from one layout to the next, so
// that a blink of the cursor or a repaint does not analyse a paragraph of a megabyte again,
// and whose paragraphs too tall for Qt's text layout (some megabytes without a line break)
// are shown all the same.
#include <QPlainTextEdit>
#include <QPointer>

class LongParagraphLayout;

class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void doSetTextCursor(const QTextCursor &cursor) override;

private:
    // The document's layout: gone with the document, which may go before the editor does.
    QPointer<LongParagraphLayout> m_layout;
};
