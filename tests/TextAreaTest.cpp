// The text area keeps what it learnt of a long paragraph between repaints; whatever is
// edited, it shows exactly what Qt's own plain text editor shows for the same text, with
// the cursor at the same place.
#include "platform/widgets/TextArea.h"

#include <QTextCursor>
#include <QtTest>

namespace {
QString document()
{
    const QString sentence = QStringLiteral("Words of a long paragraph, read aloud without a break. ");
    return QStringLiteral("A short paragraph.\n") + sentence.repeated(300) + QStringLiteral("\nThe last one.");
}

void prepare(QPlainTextEdit *edit)
{
    edit->resize(379, 400);
    QFont f = edit->font();
    f.setBold(true);
    f.setPointSize(24);
    edit->setFont(f);
    edit->setPlainText(document());
    edit->show();
}

// Replaces `removed` characters at `position` by `inserted`, as typing does, and shows the
// cursor.
void replace(QPlainTextEdit *edit, int position, int removed, const QString &inserted, bool undo)
{
    QTextCursor c(edit->document());
    c.setPosition(position);
    c.setPosition(position + removed, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    edit->insertPlainText(inserted);
    if (undo)
        edit->undo();
    edit->ensureCursorVisible();
}
} // namespace

class TextAreaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsWhatAPlainEditorShows_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("undo");
        QTest::newRow("nothing edited") << 0 << 0 << QString() << false;
        QTest::newRow("typing in a long paragraph") << 9000 << 0 << QStringLiteral("typed ") << false;
        QTest::newRow("deleting most of it") << 30 << 15000 << QString() << false;
        QTest::newRow("a line break splits it") << 8000 << 0 << QStringLiteral("\n") << false;
        QTest::newRow("joined to the one before") << 18 << 1 << QString() << false;
        QTest::newRow("right-to-left text in front") << 19 << 0 << QStringLiteral("نص عربي ") << false;
        QTest::newRow("a deletion undone") << 5000 << 4000 << QString() << true;
    }
    void showsWhatAPlainEditorShows()
    {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(bool, undo);
        TextArea area;
        QPlainTextEdit plain;
        for (QPlainTextEdit *edit : {static_cast<QPlainTextEdit *>(&area), &plain}) {
            prepare(edit);
            QVERIFY(QTest::qWaitForWindowExposed(edit));
            // Painted once before the edit, so that what was learnt then could go stale.
            edit->grab();
            replace(edit, position, removed, inserted, undo);
        }
        QCOMPARE(area.toPlainText(), plain.toPlainText());
        QCOMPARE(area.cursorRect(), plain.cursorRect());
        QVERIFY(area.grab().toImage() == plain.grab().toImage());
        // Wherever the cursor is put, it stands where the plain editor puts it.
        for (int p : {0, 100, 4000, 8001, 12000, area.document()->characterCount() - 1}) {
            QTextCursor a(area.document()), b(plain.document());
            a.setPosition(std::min(p, area.document()->characterCount() - 1));
            b.setPosition(a.position());
            QCOMPARE(area.cursorRect(a), plain.cursorRect(b));
        }
    }
};

QTEST_MAIN(TextAreaTest)
#include "TextAreaTest.moc"
