#pragma once
// The line breaks of the document in the text area, each as its file held it. The text area
// keeps paragraphs, not line breaks; this follows its edits, so that every break an edit
// did not touch is written back as it was read, and a break the user made is known as one.
#include "app/DocumentText.h"

#include <QList>
#include <QObject>

class QTextDocument;

class DocumentLineBreaks : public QObject {
public:
    // Follows doc from now on, a child of it; breaks are those of the text it just got.
    DocumentLineBreaks(QTextDocument *doc, QList<DocumentText::LineBreak> breaks);

    // One for each paragraph break of the document, in order.
    const QList<DocumentText::LineBreak> &breaks() const { return m_breaks; }
    // After a save: the breaks the user made are now in the file as typed.
    void settle(DocumentText::LineBreak typed);

private:
    void follow(int position, int removed, int added);

    QTextDocument *m_doc;
    QList<DocumentText::LineBreak> m_breaks;
    int m_blockCount;
};
