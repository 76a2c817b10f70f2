// Printing on the test print server: the real print dialog offers its PDF queue, and the
// PDF that the queue writes holds every line and every footer.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/NamedDocument.h"
#include "support/PdfText.h"
#include "support/RealPrintDialog.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QUuid>

#include <unistd.h>

namespace {
// The queue's jobs not yet done.
QString pendingJobs()
{
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
} // namespace

class PrintServerTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QString pdfDir;

private Q_SLOTS:
    void initTestCase()
    {
        pdfDir = qEnvironmentVariable("VELANTORIS_PDF_DIR");
        if (pdfDir.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF"))) {
            // Only root can run the PDF queue's backend; for root a missing server is a fault.
            if (::geteuid() != 0)
                QSKIP("No test print server: scripts/test.sh starts one when run as root");
            QFAIL("No test print server: run the tests with scripts/test.sh (see scripts/print-server.sh)");
        }
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        // The page setup comes from the print server after the window is up.
        QTRY_VERIFY(App()->PtrSp);
    }

    void everyLineAndFooterReachesTheQueuesPdf()
    {
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines.append(QStringLiteral("Queue line %1").arg(i, 2, 10, QLatin1Char('0')));
        // The job's title, the document's name, names the file that the queue writes.
        const QString title = QStringLiteral("velantoris-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        const NamedDocument document(title + QStringLiteral(".txt"), lines.join(QLatin1Char('\n')));
        QVERIFY(document.isOpen());

        RealPrintDialog dialog;
        dialog.answerWhenShown(QStringLiteral("PDF"));
        App()->DoPrint();
        QVERIFY(dialog.seen);
        QVERIFY2(dialog.offered.contains(QStringLiteral("PDF")), qPrintable(dialog.offered.join(", ")));
        QVERIFY(dialog.offered.contains(QStringLiteral("Print to File (PDF)")));
        QVERIFY(dialog.chosen);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxTexts().join(", ")));

        QString pdf;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList found = QDir(pdfDir).entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
                if (found.isEmpty() || !pendingJobs().isEmpty())
                    return false;
                pdf = QDir(pdfDir).filePath(found.first());
                return PdfText::pages(pdf) > 0;
            }(),
            60000);
        const int pages = PdfText::pages(pdf);
        QVERIFY(pages > 1);
        QStringList body;
        QStringList footers;
        for (const QStringList &page : PdfText::pageLines(pdf)) {
            QVERIFY(!page.isEmpty());
            body += page.mid(0, page.size() - 1);
            footers.append(page.last());
        }
        QCOMPARE(body, lines);
        QStringList expected;
        for (int i = 1; i <= pages; ++i)
            expected.append(QStringLiteral("Page %1").arg(i));
        QCOMPARE(footers, expected);
    }
};

VELANTORIS_APP_TEST_MAIN(PrintServerTest)
#include "PrintServerTest.moc"
