#pragma once
// Release notes come from the network and may be any text or HTML at all. A rich text
// layout costs time that grows much faster than the notes (nested tables), and one long
// paragraph or a great many lines cost the text view as much; so the notes are shown as
// plain text, made by one pass over the source and handed on in slices of bounded work:
//
//   - HTML: tags are dropped, blocks become line breaks, list items get a bullet, the
//     common entities are decoded, and scripts, styles, titles and comments are left out;
//   - every line longer than maxLine is broken, at its last space within the limit where
//     there is one.
//
// Nothing is loaded, and the time is linear in the length whatever the nesting.
#include <QString>

namespace SparkleFramework {

class ReleaseNotesText
{
public:
    static constexpr qsizetype DefaultMaxLine = 1000;

    ReleaseNotesText(const QString &source, bool html, qsizetype maxLine = DefaultMaxLine);

    // The text made from about budget more characters of the source, and from no more than
    // maxLines lines of text: what is ready to show, to be appended to what came before.
    QString read(qsizetype budget, int maxLines);
    bool atEnd() const { return m_at >= m_source.size() && m_line.isEmpty(); }

    // The whole text at once.
    static QString plainText(const QString &source, bool html, qsizetype maxLine = DefaultMaxLine);

private:
    void readTag();
    void readPlain(QChar c);
    void text(QChar c);
    void text(const QString &s);
    void blockBreak(int lines);
    void put(QChar c);
    void endLine();

    QString m_source;
    bool m_html;
    qsizetype m_maxLine;
    qsizetype m_at = 0;
    int m_preformatted = 0;
    // White space folded as HTML folds it: a pending space, or pending line breaks.
    bool m_space = false;
    int m_breaks = 0;
    bool m_started = false;
    // The line being made, held back until it ends or must be broken.
    QString m_line;
    qsizetype m_lastSpace = -1;
    QString m_ready;
    int m_readyLines = 0;
};

} // namespace SparkleFramework
