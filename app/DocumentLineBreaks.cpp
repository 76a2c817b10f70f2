#include "app/DocumentLineBreaks.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

using DocumentText::LineBreak;

namespace {
// The mark of a paragraph this object has seen; the text area makes new ones without it.
constexpr int Seen = 1;
} // namespace

DocumentLineBreaks::DocumentLineBreaks(QTextDocument *doc, QList<LineBreak> breaks)
    : QObject(doc)
    , m_doc(doc)
    , m_breaks(std::move(breaks))
    , m_blockCount(doc->blockCount())
{
    m_breaks.resize(m_blockCount - 1, LineBreak::Typed);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.setUserState(Seen);
    // An edit adds its undo command before the document reports the change; Undo and Redo
    // add none.
    connect(doc, &QTextDocument::undoCommandAdded, this, [this] { m_newCommand = true; });
    connect(doc, &QTextDocument::contentsChange, this, &DocumentLineBreaks::follow);
}

void DocumentLineBreaks::settle(LineBreak typed)
{
    const auto settled = [typed](QList<LineBreak> &breaks) {
        std::replace(breaks.begin(), breaks.end(), LineBreak::Typed, typed);
    };
    settled(m_breaks);
    for (Edit &e : m_edits)
        settled(e.removed);
}

// The paragraph breaks of the changed range are the user's; those it replaced are gone. The
// two counts come from the paragraphs: the change starts in one paragraph, the breaks added
// are the paragraphs it now spans, and the count of paragraphs says how many went. Undo and
// Redo instead take back or make again the edits they concern, as those were recorded.
void DocumentLineBreaks::follow(int position, int removed, int added)
{
    // An edit adds an undo command and leaves nothing to redo; Undo and Redo add none.
    // Without an undo history every change is an edit.
    const bool edit = (std::exchange(m_newCommand, false) && !m_doc->isRedoAvailable())
                      || !m_doc->isUndoRedoEnabled();
    const int step = m_doc->availableUndoSteps();
    if (edit) {
        // What was undone can no longer be redone; an edit recorded at this step or later
        // belongs to an undo history that was cleared.
        m_edits.resize(m_done);
        while (!m_edits.isEmpty() && m_edits.last().step >= step)
            m_edits.removeLast();
        m_done = m_edits.size();
    }
    const int count = m_doc->blockCount();
    QTextBlock first = m_doc->findBlock(position);
    if (!first.isValid())
        first = m_doc->lastBlock();
    QTextBlock last = m_doc->findBlock(position + added);
    if (!last.isValid())
        last = m_doc->lastBlock();
    // A change of character formats reports its range as removed and added again; no
    // paragraph of it is new then.
    bool mayAddParagraphs = removed != added || count != m_blockCount;
    for (QTextBlock b = first; b.isValid() && !mayAddParagraphs; b = b.next()) {
        mayAddParagraphs = b.userState() != Seen;
        if (b == last)
            break;
    }
    if ((edit || !replay()) && mayAddParagraphs) {
        const int at = qMin(first.blockNumber(), int(m_breaks.size()));
        const int addedBreaks = qMax(0, last.blockNumber() - at);
        const int removedBreaks = qBound(0, addedBreaks + m_blockCount - count, int(m_breaks.size()) - at);
        if (edit && step > 0 && (removedBreaks > 0 || addedBreaks > 0)) {
            m_edits.append({step, at, m_breaks.mid(at, removedBreaks), addedBreaks});
            m_done = m_edits.size();
        }
        replace(at, removedBreaks, QList<LineBreak>(addedBreaks, LineBreak::Typed));
    }
    m_breaks.resize(count - 1, LineBreak::Typed);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        b.setUserState(Seen);
        if (b == last)
            break;
    }
    m_blockCount = count;
}

// Replaces count breaks from at by with, in place: one move of the breaks after them.
void DocumentLineBreaks::replace(int at, int count, const QList<LineBreak> &with)
{
    at = qBound(0, at, int(m_breaks.size()));
    count = qBound(0, count, int(m_breaks.size()) - at);
    const int common = qMin(count, int(with.size()));
    if (count > common)
        m_breaks.remove(at + common, count - common);
    else if (with.size() > common)
        m_breaks.insert(at + common, with.size() - common, LineBreak::Typed);
    std::copy(with.cbegin(), with.cend(), m_breaks.begin() + at);
}

// Brings the breaks to the document's place in its undo history: the recorded edits beyond
// it are taken back, newest first, and those up to it made again, oldest first. Says whether
// any was.
bool DocumentLineBreaks::replay()
{
    const int step = m_doc->availableUndoSteps();
    bool replayed = false;
    while (m_done > 0 && m_edits.at(m_done - 1).step > step) {
        const Edit &e = m_edits.at(--m_done);
        replace(e.at, e.added, e.removed);
        replayed = true;
    }
    while (m_done < m_edits.size() && m_edits.at(m_done).step <= step) {
        const Edit &e = m_edits.at(m_done++);
        replace(e.at, int(e.removed.size()), QList<LineBreak>(e.added, LineBreak::Typed));
        replayed = true;
    }
    // Nothing left to redo in the document: the edits undone cannot come back.
    if (!m_doc->isRedoAvailable())
        m_edits.resize(m_done);
    return replayed;
}
