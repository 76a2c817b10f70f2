// Page setup and printing into PDF files: what reaches the paper (every line in order,
// wrapped, at 24 points, the centred footers), the page setup kept across a restart, and the
// no-printer message.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "platform/print/PrinterDialogSeam.h"
#include "platform/system/ProcessEnd.h"
#include "support/MessageBoxRecorder.h"
#include "support/PdfText.h"
#include "support/PreferencesFileLines.h"

#include <QAction>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Answers the print dialog by printing into a PDF file, at the printer's own resolution
// unless told otherwise; counts the dialogs.
struct PrintToFile {
    // The file that the next answered dialog prints into; set before install() by print() or by
    // the test itself.
    QString path;
    // Zero keeps the printer's own resolution; sameLayoutAtAnyResolution sets 1200 and 150.
    int resolution = 0;
    int shown = 0;
    // The responder captures this, so the one member instance in PrintingTest must outlive every
    // print that uses it.
    void install()
    {
        // Returning true accepts the dialog; a responder that returns false counts as a cancel and
        // leads to the no-printer message.
        PrintDialogSeam::setResponder([this](QPrinter &printer) {
            ++shown;
            printer.setOutputFileName(path);
            if (resolution > 0)
                printer.setResolution(resolution);
            return true;
        });
    }
};

QString numbered(int count, const QString &prefix)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    return lines.join(QLatin1Char('\n'));
}

// The printable area of the page setup, in points from the sheet's top left corner.
QRectF printableArea()
{
    // Needs PtrSp to be set; the tests call this only once a page setup exists.
    return App()->PtrSp->pageLayout().paintRect(QPageLayout::Point);
}

// The text of every page but its footer, and the footers, as pdftotext lays them out.
struct Printed {
    QStringList body;
    QStringList footers;
};

Printed read(const QString &pdf)
{
    Printed p;
    for (const QStringList &page : PdfText::pageLines(pdf)) {
        if (page.isEmpty())
            continue;
        p.body += page.mid(0, page.size() - 1);
        p.footers.append(page.last());
    }
    return p;
}

// footersUpTo(3) gives "Page 1", "Page 2", "Page 3"; zero gives an empty list.
QStringList footersUpTo(int n)
{
    QStringList f;
    for (int i = 1; i <= n; ++i)
        f.append(QStringLiteral("Page %1").arg(i));
    return f;
}
} // namespace

// QtTest runs these slots in declaration order on one shared application and window, so state
// carries over: the portrait test expects the landscape still in force, and the last test leaves
// no printer behind.
class PrintingTest : public QObject {
    Q_OBJECT

private:
    // Records every message box without showing it; cleared before each test.
    MessageBoxRecorder boxes;
    // Holds every PDF the tests write; its contents go when the test object is destroyed.
    QTemporaryDir dir;
    PrintToFile printer;

    // Points the responder at a file in the temporary folder and installs it again, because init()
    // clears the responder before every test. The path is returned even when nothing gets written,
    // so a test can check that the file is absent.
    QString print(const QString &text, const QString &name, int resolution = 0)
    {
        MW()->TA()->setPlainText(text);
        printer.path = dir.filePath(name);
        printer.resolution = resolution;
        printer.install();
        App()->DoPrint();
        return printer.path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Starts the application once for all tests, as a real start does.
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    // Clears both dialog responders so that no test's answer leaks into the next one.
    void init()
    {
        boxes.clear();
        printer.shown = 0;
        PageSetupDialogSeam::setResponder({});
        PrintDialogSeam::setResponder({});
    }

    void startUpTakesTheDefaultPageSetup()
    {
        // Landscape at a first start; the page setup's landscape sizes are taken crossed.
        Velantoris::App *app = App();
        // The page setup comes from the print server after the window is up.
        QTRY_VERIFY(app->PrinterExist);
        QVERIFY(app->PtrSp);
        // Orientation 2 is landscape.
        QCOMPARE(app->Orientation, 2);
        QCOMPARE(app->PtrSp->pageLayout().orientation(), QPageLayout::Landscape);
        const QRectF paint = printableArea();
        // Crossed on purpose: the printable area's width is kept as the height, truncated to whole
        // points.
        QCOMPARE(app->PrintableHeightInPixels, qint32(paint.width()));
        QCOMPARE(app->PrintableWidthInPixels, qint32(paint.height()));
        QVERIFY(app->PageHeight > app->PageWidth);
        QCOMPARE(app->HorizontalResolution, app->PtrSp->resolution());
        // With 72 dots per inch this is about 2.83 pixels per millimetre.
        QCOMPARE(app->HPixelsPerMM, app->HorizontalResolution / 25.4);
        // The printable height in points is converted to millimetres (divided by 72, times 25.4),
        // divided by Scale, then truncated.
        QCOMPARE(app->VirtualPaperHeightInit_InPixels,
                 qint32((app->PrintableHeightInPixels / 72.0 * 25.4) / app->Scale));
        QCOMPARE(app->VirtualPaperWidthInit_InPixels,
                 qint32((app->PrintableWidthInPixels / 72.0 * 25.4) / app->Scale));
    }

    void emptyDocumentPrintsOnePageWithItsFooter()
    {
        // Even an empty text yields one page whose only line is its footer.
        const QString pdf = print(QString(), QStringLiteral("empty.pdf"));
        QCOMPARE(printer.shown, 1);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(PdfText::pages(pdf), 1);
        QCOMPARE(PdfText::pageLines(pdf), QList<QStringList>{{QStringLiteral("Page 1")}});
    }

    void manyLinesInOrderWithTheirFooters()
    {
        // 120 lines of 24 points cannot fit on two pages, hence more than two.
        const QString pdf = print(numbered(120, QStringLiteral("Line ")), QStringLiteral("many.pdf"));
        const int pages = PdfText::pages(pdf);
        QVERIFY2(pages > 2, qPrintable(QString::number(pages)));
        const Printed p = read(pdf);
        QCOMPARE(p.body, numbered(120, QStringLiteral("Line ")).split(QLatin1Char('\n')));
        QCOMPARE(p.footers, footersUpTo(pages));

        // 24-point lines from 20 points inside the printable area, the first baseline 49
        // points down; 12-point footers centred, their baseline 3 points above its foot.
        const QRectF paint = printableArea();
        const QList<PdfText::Word> words = PdfText::words(pdf);
        QVERIFY(!words.isEmpty());
        const PdfText::Word first = words.first();
        QCOMPARE(first.text, QStringLiteral("Line"));
        // Allows two points of tolerance around the left margin, 20 points inside the printable
        // area.
        QVERIFY2(qAbs(first.box.left() - (paint.left() + 20)) < 2, qPrintable(QString::number(first.box.left())));
        QVERIFY(first.box.top() < paint.top() + 49 && first.box.bottom() > paint.top() + 49);
        // A box between 20 and 32 points high fits a 24-point line.
        QVERIFY2(first.box.height() > 20 && first.box.height() < 32, qPrintable(QString::number(first.box.height())));
        int footers = 0;
        // Stops one word short so that words[i + 1], the footer's number, always exists; "Page"
        // and its number are joined into one box.
        for (int i = 0; i + 1 < words.size(); ++i) {
            if (words[i].text != QLatin1String("Page"))
                continue;
            ++footers;
            const QRectF footer = words[i].box.united(words[i + 1].box);
            QVERIFY2(qAbs(footer.center().x() - paint.center().x()) < 2, qPrintable(QString::number(footer.center().x())));
            // The printable height is truncated to whole points, as the application does, before
            // the footer's 3-point rise is subtracted.
            const double baseline = paint.top() + qint32(paint.height()) - 3;
            QVERIFY(footer.top() < baseline && footer.bottom() > baseline);
            QVERIFY2(footer.height() > 9 && footer.height() < 17, qPrintable(QString::number(footer.height())));
            // No text line reaches into the footer.
            for (const PdfText::Word &w : words) {
                // Words starting with "0" are the padded body numbers 001 to 099; footer numbers
                // never start with 0.
                if (w.page == words[i].page && w.text.startsWith(QLatin1String("0")))
                    QVERIFY(w.box.bottom() < footer.top());
            }
        }
        // Exactly one footer on every page.
        QCOMPARE(footers, pages);

        // After printing, the last line is selected in the text.
        QCOMPARE(MW()->TA()->textCursor().selectedText(), QStringLiteral("Line 120"));
    }

    void footerIsPlainWhateverTheTextStyle()
    {
        // The document's text is bold; the footers are not.
        QVERIFY(MW()->TA()->font().bold());
        const QString pdf = print(QStringLiteral("Bold text"), QStringLiteral("style.pdf"));
        // pdffonts prints two header lines, dropped by mid(2); the first column of each remaining
        // row is the font's name.
        const QString fonts = PdfText::run(QStringLiteral("pdffonts"), {pdf});
        const QStringList names = fonts.split(QLatin1Char('\n')).mid(2);
        bool bold = false, plain = false;
        for (const QString &line : names) {
            if (line.trimmed().isEmpty())
                continue;
            const QString name = line.section(QLatin1Char(' '), 0, 0);
            (name.contains(QLatin1String("Bold")) ? bold : plain) = true;
        }
        // Both kinds must appear: a bold font for the body and a plain one for the footers.
        QVERIFY2(bold && plain, qPrintable(fonts));
    }

    void longLinesWrapAndAreNeverCut_data()
    {
        QTest::addColumn<QString>("line");
        QStringList words;
        for (int i = 1; i <= 150; ++i)
            words.append(QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0')));
        // 150 words of four characters each, separated by spaces, so wrapping can break at the
        // spaces.
        QTest::newRow("words") << words.join(QLatin1Char(' '));
        // 300 digits with no space, which forces breaks inside the word.
        QTest::newRow("one long word") << QStringLiteral("0123456789").repeated(30);
    }
    void longLinesWrapAndAreNeverCut()
    {
        QFETCH(QString, line);
        const QString pdf = print(line, QStringLiteral("long.pdf"));
        QCOMPARE(PdfText::pages(pdf), 1);
        const Printed p = read(pdf);
        // More than two printed lines proves the text was wrapped.
        QVERIFY2(p.body.size() > 2, qPrintable(p.body.join('|')));
        // Breaks at spaces drop the space, so the lines are rejoined with one; breaks inside a
        // word drop nothing, so those lines are rejoined with nothing.
        QCOMPARE(p.body.join(line.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()), line);
        const QRectF paint = printableArea();
        for (const PdfText::Word &w : PdfText::words(pdf))
            QVERIFY2(w.box.right() <= paint.right() - 20 + 1, qPrintable(w.text));
    }

    void paragraphTallerThanAPageGoesOnOnTheNextPages()
    {
        // A paragraph that no page can hold is continued across pages, never drawn past a
        // page's foot, and no page is left with its footer alone.
        QStringList words;
        for (int i = 1; i <= 700; ++i)
            words.append(QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')));
        // The single line holding all 700 words is the paragraph that no page can hold.
        const QString text = QStringLiteral("Before\n") + words.join(QLatin1Char(' ')) + QStringLiteral("\nAfter");
        const QString pdf = print(text, QStringLiteral("tall.pdf"));
        const int pages = PdfText::pages(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const Printed p = read(pdf);
        QCOMPARE(p.footers, footersUpTo(pages));
        QCOMPARE(p.body.first(), QStringLiteral("Before"));
        QCOMPARE(p.body.last(), QStringLiteral("After"));
        // The lines between "Before" and "After", rejoined with spaces, must give back the
        // paragraph word for word.
        QCOMPARE(p.body.mid(1, p.body.size() - 2).join(QLatin1Char(' ')), words.join(QLatin1Char(' ')));
        for (const QStringList &page : PdfText::pageLines(pdf))
            QVERIFY(page.size() > 1);
        const QRectF paint = printableArea();
        for (const PdfText::Word &w : PdfText::words(pdf))
            QVERIFY2(w.box.bottom() <= paint.bottom(), qPrintable(w.text));
    }

    void sameLayoutAtAnyResolution()
    {
        const QString text = numbered(40, QStringLiteral("Row "));
        // The same text at 1200 and at 150 dots per inch must give the same words on the same
        // pages, within one point.
        const QList<PdfText::Word> high = PdfText::words(print(text, QStringLiteral("high.pdf"), 1200));
        const QList<PdfText::Word> low = PdfText::words(print(text, QStringLiteral("low.pdf"), 150));
        QCOMPARE(low.size(), high.size());
        for (int i = 0; i < high.size(); ++i) {
            QCOMPARE(low[i].text, high[i].text);
            QCOMPARE(low[i].page, high[i].page);
            QVERIFY2(qAbs(low[i].box.left() - high[i].box.left()) < 1.0
                         && qAbs(low[i].box.bottom() - high[i].box.bottom()) < 1.0,
                     qPrintable(high[i].text));
        }
    }

    void cancellingThePrintDialogSaysThereIsNoPrinter_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        // Only the title follows the language; the text checked below is the same in every
        // language.
        QTest::newRow("English") << 0 << "Warning !";
        QTest::newRow("French") << 1 << "Attention !";
        QTest::newRow("German") << 2 << "Warnung !";
    }
    void cancellingThePrintDialogSaysThereIsNoPrinter()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        MW()->TA()->setPlainText(QStringLiteral("Not printed"));
        int shown = 0;
        // Returning false counts as cancelling the dialog.
        PrintDialogSeam::setResponder([&](QPrinter &) { ++shown; return false; });
        App()->DoPrint();
        QCOMPARE(shown, 1);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Désolé, pas d'accès à une imprimante"));
        QCOMPARE(boxes.boxes.first().title, title);
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconNote));
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
    }

    void aFileThatCannotBeWrittenSaysThereIsNoPrinter()
    {
        // The folder does not exist, so the output file cannot be opened, although the dialog is
        // still shown once.
        const QString pdf = print(QStringLiteral("Nowhere"), QStringLiteral("no such folder/out.pdf"));
        QCOMPARE(printer.shown, 1);
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("Désolé, pas d'accès à une imprimante")});
        QVERIFY(!QFile::exists(pdf));
    }

    void printCommandPrints()
    {
        MW()->TA()->setPlainText(QStringLiteral("From the menu"));
        printer.path = dir.filePath(QStringLiteral("menu.pdf"));
        printer.install();
        // Printing from the menu command takes the same path as DoPrint.
        MW()->MenuPrint()->trigger();
        QCOMPARE(printer.shown, 1);
        QCOMPARE(read(printer.path).body, QStringList{QStringLiteral("From the menu")});
    }

    void withoutAPageSetupThePageSetupComesFirst()
    {
        // Without a page setup, DoPrint asks for one through the page setup dialog before the
        // print dialog.
        App()->PtrSp.reset();
        int setups = 0;
        PageSetupDialogSeam::setResponder([&](QPrinter &) { ++setups; return true; });
        const QString pdf = print(QStringLiteral("After the page setup"), QStringLiteral("setup-first.pdf"));
        QCOMPARE(setups, 1);
        QCOMPARE(printer.shown, 1);
        QVERIFY(App()->PtrSp);
        QCOMPARE(read(pdf).body, QStringList{QStringLiteral("After the page setup")});
    }

    void pageSetupInPortraitIsKeptForTheNextStart()
    {
        int setups = 0;
        PageSetupDialogSeam::setResponder([&](QPrinter &p) {
            ++setups;
            // The dialog opens on the orientation in force.
            [&] { QCOMPARE(p.pageLayout().orientation(), QPageLayout::Landscape); }();
            p.setPageOrientation(QPageLayout::Portrait);
            return true;
        });
        QAction *item = MW()->FilePrtOptions();
        item->trigger();
        QCOMPARE(setups, 1);
        Velantoris::App *app = App();
        // Orientation 1 is portrait.
        QCOMPARE(app->Orientation, 1);
        QVERIFY(app->PrinterExist);
        const QRectF paint = printableArea();
        QCOMPARE(app->PrintableWidthInPixels, qint32(paint.width()));
        QCOMPARE(app->PrintableHeightInPixels, qint32(paint.height()));
        QVERIFY(app->PrintableHeightInPixels > app->PrintableWidthInPixels);
        // PageLeft and PageTop hold the negated offsets of the printable area from the sheet's
        // corner.
        QCOMPARE(app->PageLeft, qint32(-paint.left()));
        QCOMPARE(app->PageTop, qint32(-paint.top()));
        // The preferences file puts each key on one line and its value on the next.
        const QStringList lines = preferencesFileLines().value();
        const qsizetype at = lines.indexOf(QStringLiteral("Orientation"));
        QVERIFY(at >= 0);
        QCOMPARE(lines.at(at + 1), QStringLiteral("1"));

        // The next start prints in portrait.
        const QString pdf = dir.filePath(QStringLiteral("next-start.pdf"));
        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        // A second process of this test binary, started in the same environment, so it reads the
        // preferences just written.
        next.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--next-start"), pdf});
        QVERIFY(next.waitForFinished(120000));
        // nextStart returns 0 only when the orientation read back is portrait and the PDF was
        // written.
        QCOMPARE(next.exitCode(), 0);
        const QSizeF size = PdfText::pageSize(pdf);
        QVERIFY2(size.width() < size.height(), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QCOMPARE(read(pdf).body, QStringList{QStringLiteral("Next start")});
    }

    void cancellingThePageSetupFallsBackToLandscapeWithoutPrinter()
    {
        PageSetupDialogSeam::setResponder([](QPrinter &) { return false; });
        // Returns false when the page setup dialog is cancelled.
        QVERIFY(!App()->_FilePrtOptions_Action());
        Velantoris::App *app = App();
        QCOMPARE(app->Orientation, 2);
        QVERIFY(!app->PrinterExist);
        // The values asserted here are the fixed fallbacks for no printer.
        QCOMPARE(app->HorizontalResolution, 72);
        QCOMPARE(app->VerticalResolution, 72);
        QCOMPARE(app->PrintableWidthInPixels, 783);
        QCOMPARE(app->PrintableHeightInPixels, 559);
        QCOMPARE(app->HPixelsPerMM, 72 / 25.4);
        const QStringList lines = preferencesFileLines().value();
        QCOMPARE(lines.at(lines.indexOf(QStringLiteral("Orientation")) + 1), QStringLiteral("2"));

        // Printing now says there is no printer, without a print dialog.
        MW()->TA()->setPlainText(QStringLiteral("Not printed"));
        printer.path = dir.filePath(QStringLiteral("none.pdf"));
        printer.install();
        QVERIFY(MW()->MenuPrint());
        App()->DoPrint();
        // With no printer, no print dialog is shown at all.
        QCOMPARE(printer.shown, 0);
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("Désolé, pas d'accès à une imprimante")});
        QVERIFY(!QFile::exists(printer.path));
    }
};

// The next start of the application in the same home: prints its text into the given file.
static int nextStart(int argc, char **argv, const QString &pdf)
{
    Velantoris::App app(argc, argv);
    // Any message box here is unexpected; it is logged and answered with 1 so the run goes on.
    MessageBoxSeam::setBoxResponder([](const MessageBoxSeam::BoxRequest &r) {
        qWarning("unexpected message box: %s", qPrintable(r.text));
        return 1;
    });
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    // Exit code 2 means the portrait setting was not read back.
    if (app.Orientation != 1)
        return 2;
    MW()->TA()->setPlainText(QStringLiteral("Next start"));
    // Captures the path by copy.
    PrintDialogSeam::setResponder([pdf](QPrinter &p) { p.setOutputFileName(pdf); return true; });
    app.DoPrint();
    // Exit code 3 means nothing was printed.
    return QFile::exists(pdf) ? 0 : 3;
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--next-start") == 0) {
        // Passing a count of one lets the application see only the program's name, not the flags.
        int one = 1;
        return nextStart(one, argv, QString::fromLocal8Bit(argv[2]));
    }
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        Velantoris::App app(argc, argv);
        PrintingTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    }());
}

#include "PrintingTest.moc"
