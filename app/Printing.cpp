// Page setup and printing: one printer object keeps the page setup for the whole run; the
// document is printed line by line at 24 points with a centred "Page n" at every page's
// foot. Everything is measured in points, so the layout is the same on every printer.
// Making the printer object asks the print server, which may take minutes to answer or never
// answer: start-up takes fixed sizes at once, and the default page setup once the server
// answered on a thread of its own (the printer is then made from that answer). Qt's
// page-setup and print dialogs ask the server again, on the thread that shows them: so
// before either is shown, the server is asked afresh on a thread of its own, and the
// dialog, and the printing after it, are answered from that. Page Setup and Print wait for
// the server a bounded time, the window still drawn, and say there is no printer when it
// does not answer; a quit asked meanwhile ends that wait, and the command, without a word.
// The job goes to the server under the document's name; a job it refuses is said with the
// same message once it answered.
#include "app/App.h"

#include "app/DivivMabo.h"
#include "app/MW.h"
#include "localisation/DivivBasic.h"
#include "platform/print/DefaultPrinterQuery.h"
#include "platform/system/Exceptions.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/NumberFormat.h"
#include "platform/print/PrinterDialogSeam.h"
#include "platform/print/PrintJob.h"
#include "platform/print/PrintServerSnapshot.h"
#include "platform/print/PrinterGraphics.h"

#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

namespace Velantoris {

namespace {
// How long Page Setup and Print wait for a print server that has not made the printer yet.
constexpr int kPrintServerWaitMs = 2000;

// A quit asked during the wait ended it: the close handling comes next, with nothing in
// between.
bool quitting()
{
    return notNil(::App())->QuitAsked();
}

void showNoPrinter()
{
    if (quitting())
        return;
    MessageBoxSeam::MsgBox(QStringLiteral("Désolé, pas d'accès à une imprimante"), MessageBoxSeam::IconNote,
                           DivivBasic::Warning + QStringLiteral(" !"));
}

// The print queue shows a job under its title: the document's name, as desktop applications
// give it, or the window's title for a text that no file holds.
QString jobTitle()
{
    return DivivMabo::CurrentFolderItem ? DivivMabo::CurrentFileName : notNil(::MW())->windowTitle();
}

// A document that the print server refused, or never got, is said once the server answered.
void reportRefusal(const PrintServerSnapshot &server, QObject *context, const QPrinter &printer)
{
    auto said = std::make_shared<bool>(false);
    const auto once = [said] {
        if (!std::exchange(*said, true))
            showNoPrinter();
    };
    for (const std::shared_ptr<PrintJob> &job : server.jobs())
        job->whenRefused(context, once);
    // Printing to a queue that handed nothing over: Qt found no printer to send it to.
    if (server.jobs().empty() && printer.outputFormat() == QPrinter::NativeFormat)
        once();
}

QPageLayout::Orientation orientationFor(qint32 orientation)
{
    return orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The printer must be usable; anything else counts as an error of the platform.
QPrinter &usable(const std::unique_ptr<QPrinter> &printer)
{
    if (!printer || !printer->isValid())
        throw IOException(0, QStringLiteral("no usable printer"));
    return *printer;
}

struct Geometry {
    QRectF page;      // the whole sheet, relative to the printable area's top left corner
    QRectF printable; // the printable area
};

Geometry geometryOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    return {full.translated(-paint.topLeft()), paint};
}
} // namespace

void App::PrinterSetUp()
{
    PrinterExist = false;
    // The user's page setup wins over a default one that arrives late.
    m_defaultPageSetupPending = false;
    m_printServerSilent = false;
    bool confirmed = false;
    try {
        const QDeadlineTimer deadline(kPrintServerWaitMs);
        std::shared_ptr<PrintServerSnapshot> server;
        if (awaitPageSetup(deadline))
            server = PrintServerSnapshot::ask(PtrSp->printerName(), deadline);
        if (!server || quitting()) {
            m_printServerSilent = true;
            showNoPrinter();
            throw IOException(0, QStringLiteral("the print server does not answer"));
        }
        const PrintServerSnapshot::InForce answers(server);
        QPrinter &printer = usable(PtrSp);
        printer.setPageOrientation(orientationFor(Orientation));
        if (PageSetupDialogSeam::Show(printer)) {
            usable(PtrSp);
            const Geometry g = geometryOf(printer);
            PageTop = static_cast<qint32>(g.page.top());
            PageLeft = static_cast<qint32>(g.page.left());
            PageHeight = static_cast<qint32>(g.page.height());
            PageWidth = static_cast<qint32>(g.page.width());
            HorizontalResolution = printer.resolution();
            VerticalResolution = printer.resolution();
            PrintableHeightInPixels = static_cast<qint32>(g.printable.height());
            PrintableWidthInPixels = static_cast<qint32>(g.printable.width());
            PrinterExist = true;
            Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
            confirmed = true;
        }
    } catch (const std::exception &) {
        confirmed = false;
    }
    if (!confirmed) {
        HorizontalResolution = 72;
        VerticalResolution = 72;
        Orientation = 2;
        PrintableWidthInPixels = 783;
        PrintableHeightInPixels = 559;
    }
    HPixelsPerMM = HorizontalResolution / 25.4;
    VPixelsPerMM = VerticalResolution / 25.4;
    WritePreferences();
}

DefaultPrinterQuery &App::printerQuery()
{
    if (!m_printerQuery) {
        m_printerQuery = std::make_unique<DefaultPrinterQuery>();
        connect(m_printerQuery.get(), &DefaultPrinterQuery::printerMade, this, [this] {
            if (PtrSp)
                return;
            PtrSp = m_printerQuery->takePrinter();
            if (m_defaultPageSetupPending) {
                m_defaultPageSetupPending = false;
                DefaultPrinter();
                SetVirtualPaperSize();
            }
        });
    }
    return *m_printerQuery;
}

bool App::awaitPageSetup(QDeadlineTimer deadline)
{
    if (!PtrSp)
        printerQuery().waitForPrinter(deadline);
    return PtrSp != nullptr;
}

void App::SetVirtualPaperSize()
{
    VirtualPaperHeightInit_InPixels = NumberFormat::ToInt32((PrintableHeightInPixels / 72.0 * 25.4) / Scale);
    VirtualPaperWidthInit_InPixels = NumberFormat::ToInt32((PrintableWidthInPixels / 72.0 * 25.4) / Scale);
}

void App::DefaultPrinter()
{
    PrinterExist = false;
    if (!PtrSp) {
        // The fixed sizes until the print server has made the printer; its page setup is
        // taken then, unless the user's own came first.
        m_defaultPageSetupPending = true;
        // Asked from the event loop: loading the print system need not compete with the
        // start-up's first paint, and the answer comes later anyway. A Page Setup or a
        // Print meanwhile starts the query itself.
        QTimer::singleShot(0, this, [this] {
            if (!PtrSp && m_defaultPageSetupPending)
                printerQuery().start();
        });
        defaultPageSetupFallBack();
        return;
    }
    try {
        QPrinter &printer = usable(PtrSp);
        printer.setPageOrientation(orientationFor(Orientation));
        const Geometry g = geometryOf(printer);
        PageTop = static_cast<qint32>(g.page.top());
        PageLeft = static_cast<qint32>(g.page.left());
        HorizontalResolution = printer.resolution();
        VerticalResolution = printer.resolution();
        if (Orientation == 1) {
            PageHeight = static_cast<qint32>(g.page.height());
            PageWidth = static_cast<qint32>(g.page.width());
            PrintableHeightInPixels = static_cast<qint32>(g.printable.height());
            PrintableWidthInPixels = static_cast<qint32>(g.printable.width());
        } else {
            PageHeight = static_cast<qint32>(g.page.width());
            PageWidth = static_cast<qint32>(g.page.height());
            PrintableHeightInPixels = static_cast<qint32>(g.printable.width());
            PrintableWidthInPixels = static_cast<qint32>(g.printable.height());
        }
        PrinterExist = true;
        HPixelsPerMM = HorizontalResolution / 25.4;
        VPixelsPerMM = VerticalResolution / 25.4;
    } catch (const std::exception &) {
        defaultPageSetupFallBack();
    }
}

void App::defaultPageSetupFallBack()
{
    HorizontalResolution = 72;
    VerticalResolution = 72;
    if (Orientation == 2) {
        PrintableWidthInPixels = 783;
        PrintableHeightInPixels = 559;
    } else {
        PrintableWidthInPixels = 559;
        PrintableHeightInPixels = 783;
    }
    HPixelsPerMM = HorizontalResolution / 25.4;
    VPixelsPerMM = VerticalResolution / 25.4;
}

void App::DoPrint()
{
    qint32 pageNumber = 1;
    QDeadlineTimer deadline(kPrintServerWaitMs);
    if (!PtrSp && m_defaultPageSetupPending) {
        // The default page setup is still on its way from the print server.
        if (!awaitPageSetup(deadline))
            return showNoPrinter();
    } else if (!PtrSp) {
        PrinterSetUp();
        // A server that did not answer was reported there already.
        if (m_printServerSilent)
            return;
        deadline = QDeadlineTimer(kPrintServerWaitMs);
    }
    if (!PrinterExist)
        return showNoPrinter();
    // The print dialog and the printing are answered from what the server says now.
    const std::shared_ptr<PrintServerSnapshot> server = PrintServerSnapshot::ask(PtrSp->printerName(), deadline);
    if (!server || quitting())
        return showNoPrinter();
    const PrintServerSnapshot::InForce answers(server);
    PtrSp->setPageOrientation(orientationFor(Orientation));
    PtrSp->setDocName(jobTitle());
    if (!PrintDialogSeam::Show(*PtrSp))
        return showNoPrinter();
    PrinterGraphics g(*PtrSp);
    if (!g.isActive())
        return showNoPrinter();

    QPlainTextEdit *ta = notNil(notNil(::MW())->TA());
    const QFont font = ta->font();
    g.TextFont = font.family();
    g.TextSize = 24;
    g.Italic = font.italic();
    g.Bold = font.bold();
    g.Underline = font.underline();
    g.ForeColor = ta->palette().color(QPalette::Text);

    const qint32 lineHeight = static_cast<qint32>(g.TextSize);
    const double wrapWidth = g.Width() - 20 - 20;
    const qint32 limit = 25 + g.Height() - 25;
    double y = 25 + lineHeight;
    const qint32 last = ta->document()->blockCount() - 1;
    for (qint32 i = 0; i <= last; ++i) {
        const QString s = DivivMabo::GetNextLine(i, last);
        const double height = g.StringHeight(s, wrapWidth);
        if (limit < y + height && height > limit - (25 + lineHeight)) {
            // Taller than a whole page: it would run past the foot of any page, so it
            // goes on across pages, one wrapped line at a time.
            for (const QString &piece : g.WrappedLines(s, wrapWidth)) {
                const double pieceHeight = g.StringHeight(piece, 0);
                if (limit < y + pieceHeight && y > 25 + lineHeight) {
                    NewPage(g, pageNumber, 25);
                    g.NextPage();
                    y = 25 + lineHeight;
                }
                g.DrawString(piece, 20, y);
                y += pieceHeight;
            }
            continue;
        }
        if (limit < y + height) {
            NewPage(g, pageNumber, 25);
            g.NextPage();
            y = 25 + lineHeight;
        }
        g.DrawString(s, 20, y, wrapWidth);
        y += height;
    }
    NewPage(g, pageNumber, 25);
    g.Finish();
    reportRefusal(*server, this, *PtrSp);
}

void App::NewPage(PrinterGraphics &g, qint32 &pageNumber, qint32 bottom)
{
    const QString footer = QStringLiteral("Page ") + QString::number(pageNumber);
    const double size = static_cast<qint32>(g.TextSize);
    const QColor colour = g.ForeColor;
    const bool bold = g.Bold;
    const bool italic = g.Italic;
    const bool underline = g.Underline;

    g.TextSize = 12;
    g.Bold = false;
    g.Italic = false;
    g.Underline = false;
    g.ForeColor = QColor(0, 0, 0);
    const qint32 width = static_cast<qint32>(g.StringWidth(footer));
    const qint32 x = static_cast<qint32>((g.Width() - width) / 2.0);
    const qint32 y = static_cast<qint32>((g.Height() - bottom) + g.TextSize + 10.0);
    g.DrawString(footer, x, y);
    ++pageNumber;

    g.TextSize = size;
    g.Bold = bold;
    g.Italic = italic;
    g.Underline = underline;
    g.ForeColor = colour;
}

} // namespace Velantoris

namespace DivivMabo {

QString GetNextLine(qint32 line, qint32 last)
{
    QPlainTextEdit *ta = notNil(notNil(::MW())->TA());
    QTextDocument *document = ta->document();
    const QTextBlock block = document->findBlockByNumber(line);
    if (!block.isValid())
        throw OutOfBoundsException(QStringLiteral("line %1").arg(line));
    // The line without its line break; the last one runs to the end of the text.
    const int start = block.position();
    const int end = line < last ? start + block.length() - 1 : document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    ta->setTextCursor(cursor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace DivivMabo
