#pragma once
// The line breaks of the document in the text area, each as its file held it. The text area
// keeps paragraphs, not line breaks; this follows its edits, so that every break an edit
// did not touch is written back as it was read, and a break the user made is known as one.
// Undo and Redo give the breaks back as they were before and after the edit they take back
// or make again.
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
    // What one edit did to the breaks: from break `at`, `removed` went and `added` typed
    // ones came. `step` is the document's count of undo steps just after the edit: the edit
    // is in effect while the count is at least that.
    struct Edit {
        int step;
        int at;
        QList<DocumentText::LineBreak> removed;
        int added;
    };

    void follow(int position, int removed, int added);
    void replace(int at, int count, const QList<DocumentText::LineBreak> &with);
    bool replay();

    QTextDocument *m_doc;
    QList<DocumentText::LineBreak> m_breaks;
    int m_blockCount;
    // The edits that changed breaks, oldest first; the first m_done of them are in effect,
    // the others were undone and may be redone.
    QList<Edit> m_edits;
    qsizetype m_done = 0;
    // The document took a new undo command since its last change: the next change is an edit
    // of the user's, not Undo or Redo.
    bool m_newCommand = false;
};
