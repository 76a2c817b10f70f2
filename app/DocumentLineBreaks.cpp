#include "app/DocumentLineBreaks.h"

#include <QTextBlock>
#include <QTextDocument>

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
    connect(doc, &QTextDocument::contentsChange, this, &DocumentLineBreaks::follow);
}

void DocumentLineBreaks::settle(LineBreak typed)
{
    for (LineBreak &b : m_breaks) {
        if (b == LineBreak::Typed)
            b = typed;
    }
}

// The paragraph breaks of the changed range are the user's; those it replaced are gone. The
// two counts come from the paragraphs: the change starts in one paragraph, the breaks added
// are the paragraphs it now spans, and the count of paragraphs says how many went.
void DocumentLineBreaks::follow(int position, int removed, int added)
{
    const int count = m_doc->blockCount();
    QTextBlock first = m_doc->findBlock(position);
    if (!first.isValid())
        first = m_doc->lastBlock();
    QTextBlock last = m_doc->findBlock(position + added);
    if (!last.isValid())
        last = m_doc->lastBlock();
    // A change of character formats reports its range as removed and added again; no
    // paragraph of it is new then.
    if (removed == added && count == m_blockCount) {
        bool allSeen = true;
        for (QTextBlock b = first; b.isValid() && allSeen; b = b.next()) {
            allSeen = b.userState() == Seen;
            if (b == last)
                break;
        }
        if (allSeen)
            return;
    }
    const int at = qMin(first.blockNumber(), int(m_breaks.size()));
    const int addedBreaks = qMax(0, last.blockNumber() - at);
    const int removedBreaks = qBound(0, addedBreaks + m_blockCount - count, int(m_breaks.size()) - at);
    m_breaks.remove(at, removedBreaks);
    m_breaks.insert(at, addedBreaks, LineBreak::Typed);
    m_breaks.resize(count - 1, LineBreak::Typed);
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        b.setUserState(Seen);
        if (b == last)
            break;
    }
    m_blockCount = count;
}
