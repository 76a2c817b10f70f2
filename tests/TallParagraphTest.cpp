// A paragraph too tall for Qt's text layout (3 MB and more without a line break, at the
// default text size of 72 points) is shown: text is drawn at its start, its middle and its
// end, the cursor stands where a click puts it, and the document it came from opens and
// saves back to the same bytes.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "platform/widgets/TextArea.h"
#include "support/AppTestMain.h"
#include "support/DocumentFixture.h"

#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {
QString oneParagraph(qsizetype size)
{
    const QString sentence = QStringLiteral("A paragraph that never breaks its line, shown from end to end. ");
    QString text = sentence.repeated(size / sentence.size() + 1);
    text.truncate(size);
    return text;
}

// How many pixels of the text area's viewport are drawn dark (text), as the user sees it.
int inkIn(QPlainTextEdit *area)
{
    const QImage shot = area->viewport()->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            ink += qGray(shot.pixel(x, y)) < 128;
    }
    return ink;
}

// The cursor drawn inside the viewport, where a click on it puts the cursor again.
void checkCursorShown(QPlainTextEdit *area)
{
    const QRect r = area->cursorRect();
    QVERIFY2(area->viewport()->rect().contains(r.center()),
             qPrintable(QStringLiteral("cursor at %1,%2").arg(r.x()).arg(r.y())));
    QCOMPARE(area->cursorForPosition(r.center()).position(), area->textCursor().position());
}
} // namespace

class TallParagraphTest : public QObject, private DocumentFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDocuments(); }
    void init() { resetDocuments(); }

    // The text area alone, at 72 points, 513 pixels wide: a plain editor shows nothing of
    // the 3 MB paragraph; this one shows its start, a place in its middle reached by the
    // scroll bar, and its end reached by Ctrl+End, with the cursor where it should be.
    void aTallParagraphIsShown_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::newRow("3 MB") << 3;
        QTest::newRow("8 MB") << 8;
    }
    void aTallParagraphIsShown()
    {
        QFETCH(int, megabytes);
        TextArea area;
        QFont f = area.font();
        f.setPointSize(72);
        area.setFont(f);
        area.resize(513, 700);
        const QString text = oneParagraph(qsizetype(megabytes) * 1024 * 1024);
        area.setPlainText(text);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const QTextLayout *layout = area.document()->firstBlock().layout();
        qInfo("%d lines of %g pixels: %g pixels in all", layout->lineCount(), layout->lineAt(0).height(),
              layout->lineCount() * layout->lineAt(0).height());
        QVERIFY(layout->lineCount() * layout->lineAt(0).height() > 33554432.0);

        QVERIFY2(inkIn(&area) > 1000, "nothing drawn at the start");
        QVERIFY(area.document()->documentLayout()->blockBoundingRect(area.document()->firstBlock()).height() > 0);
        checkCursorShown(&area);

        QScrollBar *bar = area.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QVERIFY2(inkIn(&area) > 1000, "nothing drawn in the middle");
        // A click in the middle of the view puts the cursor where it is drawn.
        const QPoint middle = area.viewport()->rect().center();
        QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, middle);
        QVERIFY(area.textCursor().position() > text.size() / 3);
        QVERIFY(area.textCursor().position() < text.size() * 2 / 3);
        checkCursorShown(&area);

        QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(area.textCursor().position(), int(text.size()));
        QVERIFY2(inkIn(&area) > 1000, "nothing drawn at the end");
        checkCursorShown(&area);
        QCOMPARE(bar->value(), bar->maximum());

        QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(area.textCursor().position(), 0);
        QCOMPARE(bar->value(), 0);
        QVERIFY2(inkIn(&area) > 1000, "nothing drawn at the start again");
        checkCursorShown(&area);
        QVERIFY(area.toPlainText() == text);
    }

    // A document of one 3 MB paragraph opened in the main window at the default text size:
    // its text is drawn; saved unchanged, and again after an edit at each end, it gives
    // the same bytes (with the edits).
    void aTallDocumentOpensShowsAndSaves()
    {
        QCOMPARE(DivivMabo::TailleDuTexte, 72);
        const QByteArray bytes = oneParagraph(3 * 1024 * 1024).toUtf8() + "\xc3\xa9t\xc3\xa9";
        open(writeFile(QStringLiteral("tall.txt"), bytes));
        MW()->show();
        QVERIFY(QTest::qWaitForWindowExposed(MW()));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(ta()->document()->blockCount(), 1);
        QVERIFY2(inkIn(ta()) > 1000, "nothing drawn");

        saveAnswer = path(QStringLiteral("tall-copy.txt"));
        QVERIFY(App()->_MenuSaveAs_Action());
        QVERIFY(contents(path(QStringLiteral("tall-copy.txt"))) == bytes);

        QTextCursor c(ta()->document());
        c.insertText(QStringLiteral("<"));
        type(QStringLiteral(">"));
        QVERIFY(App()->_MenuSave_Action());
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(contents(path(QStringLiteral("tall-copy.txt"))) == "<" + bytes + ">");
        QVERIFY2(inkIn(ta()) > 1000, "nothing drawn after the edits");
    }
};

VELANTORIS_APP_TEST_MAIN(TallParagraphTest)
#include "TallParagraphTest.moc"
