#include "platform/widgets/TextArea.h"

#include <QHash>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {
// Paragraphs of at least this many characters keep their analysis.
constexpr int kLongParagraph = 4096;

// Qt's text layout keeps the place of a line in its paragraph as 26.6 fixed point in an int:
// past 2^25 pixels from the paragraph's top (some 300,000 lines: about 2.5 MB of text at 72
// points in a 500-pixel-wide area) the places overflow, the paragraph's height turns
// negative and the editor draws nothing of it. A paragraph that tall has its lines placed
// anew: those within kWindow pixels of the line shown (or of the cursor) and those of its
// last kTail pixels at their true distances, the others stacked in the gaps between, out of
// sight. The window follows the view and the cursor; the editor scrolls by lines, which stay
// all there, so nothing of the text or its scrolling changes.
constexpr qreal kTallest = 33554432.0 - 1048576.0;
constexpr qreal kWindow = 8388608.0;
constexpr qreal kTail = 16384.0;
constexpr qreal kGap = 2097152.0;
} // namespace

// Qt throws a paragraph's analysis away after every layout and every paint, and builds it
// again, for the whole paragraph, whenever it needs a position in it: each blink of the
// cursor does. For a short paragraph that costs nothing; for a paragraph of a megabyte it
// is a stop of a quarter of a second. Long paragraphs keep theirs (some tens of bytes a
// character) until their text or the width changes; short ones are left as Qt has them.
class LongParagraphLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        const QRectF r = QPlainTextDocumentLayout::blockBoundingRect(block);
        if (!block.isValid() || isPlaced(block))
            return r;
        const auto found = m_anchors.constFind(block.layout());
        if (!place(block, found == m_anchors.cend() ? 0 : *found))
            return r;
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

    // Makes the line of block holding the text position `at` (in the block) one at its true
    // distance from those around it, the window moved there when it is not. True when the
    // lines moved.
    bool keepInPlace(const QTextBlock &block, int at) const
    {
        blockBoundingRect(block);
        const auto found = m_placements.constFind(block.layout());
        if (found == m_placements.cend())
            return false;
        const QTextLine line = block.layout()->lineForTextPosition(at);
        const int n = line.isValid() ? line.lineNumber() : 0;
        // In place while well inside its window, so that the view around it is too.
        const Placement &p = *found;
        const int margin = (p.windowEnd - p.windowStart) / 4;
        const bool fromTop = p.windowStart == 0 || n >= p.windowStart + margin;
        const bool toBottom = p.windowEnd >= p.tailStart || n < p.windowEnd - margin;
        if (fromTop && toBottom)
            return false;
        return place(block, at);
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        // Before the changed paragraphs are laid out again. A short one is not asked for its
        // layout, which Qt makes only when the paragraph is shown; one that was long and
        // became short keeps so little that it may keep it.
        const int end = from + charsAdded;
        for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= end;
             block = block.next()) {
            if (block.length() >= kLongParagraph)
                block.layout()->setCacheEnabled(true);
        }
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }

private:
    // Where a tall paragraph's lines stand at their true distances: the window around the
    // line shown, and its last lines (which set how far the editor scrolls), by line number.
    struct Placement {
        int lineCount = 0;
        qreal lastY = 0;
        int windowStart = 0;
        int windowEnd = 0; // one past the last
        int tailStart = 0;
    };

    // Whether block's lines are as placed last, or need no placing (its height within
    // Qt's limits).
    bool isPlaced(const QTextBlock &block) const
    {
        const QTextLayout *layout = block.layout();
        const int n = layout->lineCount();
        if (n < 2)
            return true;
        const auto found = m_placements.constFind(layout);
        if (found != m_placements.cend() && found->lineCount == n && found->lastY == layout->lineAt(n - 1).y())
            return true;
        // Laid out anew by Qt: its last line stands below its first unless the places
        // overflowed.
        if (found == m_placements.cend() && layout->lineAt(n - 1).y() > layout->lineAt(0).y()
            && layout->lineAt(n - 1).y() < kTallest)
            return true;
        return false;
    }

    // Places block's lines around the one holding text position `at`; false when the
    // paragraph fits Qt's limits as it is.
    bool place(const QTextBlock &block, int at) const
    {
        QTextLayout *layout = block.layout();
        const int n = layout->lineCount();
        // Each line's true top, as Qt's plain text layout stacks them.
        QList<qreal> tops(n + 1);
        qreal height = 0;
        for (int i = 0; i < n; ++i) {
            tops[i] = height;
            const QTextLine line = layout->lineAt(i);
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        tops[n] = height;
        if (height < kTallest) {
            m_placements.remove(layout);
            return false;
        }
        const QTextLine anchor = layout->lineForTextPosition(std::clamp(at, 0, block.length() - 1));
        const qreal anchorTop = tops[anchor.isValid() ? anchor.lineNumber() : 0];
        const qreal windowTop = std::max<qreal>(0, anchorTop - kWindow);
        const qreal windowBottom = std::min(height, anchorTop + kWindow);
        const qreal tailTop = std::max(windowBottom, height - kTail);
        // The window's top, and the tail's, where they stand after the gaps.
        const qreal windowAt = windowTop > 0 ? kGap : 0;
        const qreal middleAt = windowAt + (windowBottom - windowTop) + kGap;
        const qreal tailAt = tailTop > windowBottom ? middleAt + kGap : windowAt + (windowBottom - windowTop);
        Placement placement;
        placement.lineCount = n;
        placement.windowStart = n;
        placement.windowEnd = n;
        placement.tailStart = n;
        for (int i = 0; i < n; ++i) {
            const qreal top = tops[i];
            qreal y;
            if (top < windowTop) {
                y = 0;
            } else if (top < windowBottom) {
                y = windowAt + (top - windowTop);
                placement.windowStart = std::min(placement.windowStart, i);
            } else if (top < tailTop) {
                y = middleAt;
                placement.windowEnd = std::min(placement.windowEnd, i);
            } else {
                y = tailAt + (top - tailTop);
                placement.windowEnd = std::min(placement.windowEnd, i);
                placement.tailStart = std::min(placement.tailStart, i);
            }
            QTextLine line = layout->lineAt(i);
            line.setPosition(QPointF(line.x(), y));
        }
        placement.lastY = layout->lineAt(n - 1).y();
        m_placements.insert(layout, placement);
        m_anchors.insert(layout, std::clamp(at, 0, block.length() - 1));
        return true;
    }

    mutable QHash<const QTextLayout *, Placement> m_placements;
    mutable QHash<const QTextLayout *, int> m_anchors;
};

TextArea::TextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    auto *text = new QTextDocument(this);
    m_layout = new LongParagraphLayout(text);
    text->setDocumentLayout(m_layout.data());
    text->setDefaultFont(font());
    setDocument(text);
    // A cursor moved far in a tall paragraph (Ctrl+End, Undo) brings the lines around it in
    // place before the editor scrolls to it.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = textCursor();
        if (m_layout && m_layout->keepInPlace(c.block(), c.positionInBlock()))
            viewport()->update();
    });
}

void TextArea::doSetTextCursor(const QTextCursor &cursor)
{
    if (m_layout && m_layout->keepInPlace(cursor.block(), cursor.positionInBlock()))
        viewport()->update();
    QPlainTextEdit::doSetTextCursor(cursor);
}

void TextArea::paintEvent(QPaintEvent *event)
{
    if (!m_layout) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // The lines about to be shown in place: the first paragraph's from its top line on, the
    // others' from their start.
    bool moved = false;
    QTextBlock block = firstVisibleBlock();
    const int topLine = verticalScrollBar()->value() - block.firstLineNumber();
    qreal shown = 0;
    for (bool first = true; block.isValid() && shown <= viewport()->height(); block = block.next(), first = false) {
        if (!block.isVisible())
            continue;
        int at = 0;
        if (first && topLine > 0 && topLine < block.layout()->lineCount())
            at = block.layout()->lineAt(topLine).textStart();
        moved = m_layout->keepInPlace(block, at) || moved;
        shown += blockBoundingRect(block).height();
    }
    if (moved)
        viewport()->update();
    QPlainTextEdit::paintEvent(event);
}
