// Rows added in one go hold what rows added one by one hold, and raise no Change; a row's
// text is drawn no taller than the row.
#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"
#include "support/DrawnTexts.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <QSignalSpy>
#include <QTest>

class ListBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test runs twice, with the list never shown and with it shown and exposed, so that
    // adding rows in one go is compared both before and after the widget has a window.
    void rowsInOneGoMatchRowsOneByOne_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("hidden") << false;
        QTest::newRow("on screen") << true;
    }
    void rowsInOneGoMatchRowsOneByOne()
    {
        QFETCH(bool, onScreen);
        // Both lists are made alike; byRow is the reference built with the one-by-one calls.
        ListBox byRow(4, 1);
        ListBox together(4, 1);
        if (onScreen) {
            together.show();
            QVERIFY(QTest::qWaitForWindowExposed(&together));
        }
        // The rows fill four, two and one of the four columns, and the last has an invalid tag, so
        // that cells never given and a missing tag are compared too.
        const QList<ListBox::NewRow> rows = {
            {{QStringLiteral("Afrikaans"), QStringLiteral("af"), QStringLiteral("50"), QStringLiteral("male")},
             QStringLiteral("gmw/af")},
            {{QStringLiteral("Welsh"), QStringLiteral("cy")}, QStringLiteral("cel/cy")},
            {{QStringLiteral("Untagged")}, QVariant()},
        };
        // AddRow takes the first cell; SetCell fills each further column of the row just added;
        // SetCellTag sets column 0 only when the tag is valid.
        for (const ListBox::NewRow &row : rows) {
            byRow.AddRow(row.cells.at(0));
            for (qsizetype c = 1; c < row.cells.size(); ++c)
                byRow.SetCell(byRow.LastIndex(), qint32(c), row.cells.at(c));
            if (row.tag.isValid())
                byRow.SetCellTag(byRow.LastIndex(), 0, row.tag);
        }
        // A row already there makes AddRows append after it: every added row sits one index lower
        // in byRow than in together.
        together.AddRow(QStringLiteral("First"));
        // An empty AddRows must add nothing, or the count compared below would be off by more than
        // the first row.
        byRow.AddRows({});
        // The spy starts after the first row, so it counts only what AddRows emits.
        QSignalSpy changes(&together, &ListBox::Change);
        together.AddRows(rows);
        QCOMPARE(changes.count(), 0);

        QCOMPARE(together.ListCount(), byRow.ListCount() + 1);
        // After the first row and three added ones, ListCount is 4 and LastIndex must be 3.
        QCOMPARE(together.LastIndex(), together.ListCount() - 1);
        for (qint32 row = 0; row < byRow.ListCount(); ++row) {
            for (qint32 column = 0; column < 4; ++column) {
                // All four columns are compared, the cells never given among them.
                QCOMPARE(together.Cell(row + 1, column), byRow.Cell(row, column));
                QCOMPARE(together.CellTag(row + 1, column), byRow.CellTag(row, column));
            }
            // Each added row is laid out at the list's row height.
            QCOMPARE(together.visualRect(together.model()->index(row + 1, 0)).height(), together.RowHeight());
        }
    }

    // Three cells for two columns throw, and the row count staying 0 shows that no part of the
    // call was kept.
    void moreCellsThanColumnsAreRefused()
    {
        ListBox list(2, 1);
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException,
                                 list.AddRows({{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {}}}));
        QCOMPARE(list.ListCount(), 0);
    }

    // An 18-point font in 20-pixel rows is drawn smaller, so that the text stays within its
    // row; rows made tall enough draw it at its own size again.
    void textIsDrawnNoTallerThanItsRow()
    {
        ListBox list(1, 1);
        list.resize(200, 200);
        QFont font = list.font();
        font.setPointSize(18);
        list.setFont(font);
        list.AddRows({{{QStringLiteral("Afrikaans")}, {}}, {{QStringLiteral("Welsh")}, {}}});
        // Renders the list into DrawnTexts and returns, for each text drawn, the line height of
        // its font and the point size QFontInfo resolves for it.
        const auto drawnHeights = [&list] {
            DrawnTexts drawn(list.size());
            list.render(&drawn);
            QList<std::pair<qreal, int>> heights; // line height, point size
            for (const DrawnTexts::Text &t : drawn.texts())
                heights.append({QFontMetricsF(t.font).height(), QFontInfo(t.font).pointSize()});
            return heights;
        };

        // Without a line taller than 20 pixels, the smaller drawing checked below would prove
        // nothing.
        QVERIFY(QFontMetricsF(font).height() > 20);
        const auto small = drawnHeights();
        QCOMPARE(small.size(), 2);
        for (const auto &[height, points] : small) {
            QVERIFY2(height <= 20, qPrintable(QString::number(height)));
            QVERIFY(points < 18);
        }

        // Rows 40 pixels high fit the 18-point line, so each text is drawn at 18 points again.
        list.SetRowHeight(40);
        const auto whole = drawnHeights();
        QCOMPARE(whole.size(), 2);
        for (const auto &drawn : whole)
            QCOMPARE(drawn.second, 18);
    }
};

QTEST_MAIN(ListBoxTest)
#include "ListBoxTest.moc"
