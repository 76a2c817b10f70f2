// No print server at all: the real print dialog still offers printing into a PDF file, and
// the document printed there is complete.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/PdfText.h"
#include "support/RealPrintDialog.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

class NoPrintServerTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void theRealDialogPrintsIntoAFile()
    {
        // Taken once the print library gave up on the server, off the start-up.
        QTRY_VERIFY(App()->PrinterExist);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out & about.pdf"));
        MW()->TA()->setPlainText(QStringLiteral("First line\nSecond line"));
        RealPrintDialog dialog;
        dialog.answerWhenShown(QStringLiteral("Print to File (PDF)"), pdf);
        App()->DoPrint();
        QVERIFY(dialog.seen);
        QCOMPARE(dialog.offered, QStringList{QStringLiteral("Print to File (PDF)")});
        QVERIFY(dialog.chosen);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(PdfText::pageLines(pdf), (QList<QStringList>{{QStringLiteral("First line"),
                                                               QStringLiteral("Second line"),
                                                               QStringLiteral("Page 1")}}));
    }
};

VELANTORIS_APP_TEST_MAIN(NoPrintServerTest)
#include "NoPrintServerTest.moc"
