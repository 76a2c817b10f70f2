#include "platform/widgets/TextArea.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// Paragraphs of at least this many characters keep their analysis.
constexpr int kLongParagraph = 4096;

// Qt throws a paragraph's analysis away after every layout and every paint, and builds it
// again, for the whole paragraph, whenever it needs a position in it: each blink of the
// cursor does. For a short paragraph that costs nothing; for a paragraph of a megabyte it
// is a stop of a quarter of a second. Long paragraphs keep theirs (some tens of bytes a
// character) until their text or the width changes; short ones are left as Qt has them.
class LongParagraphLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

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
};
} // namespace

TextArea::TextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new LongParagraphLayout(text));
    text->setDefaultFont(font());
    setDocument(text);
}
