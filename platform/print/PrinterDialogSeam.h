#pragma once
// The page-setup and print dialogs. Production code always shows the real Qt dialog (the
// print dialog offers the print server's queues and, with or without a server, printing into
// a PDF file); a test installs a responder that sets the printer up as a person would (a
// page, a queue, an output file...) and confirms or cancels, and sees every request.
#include <functional>

class QPageSetupDialog;
class QPrintDialog;
class QPrinter;

template <class Dialog>
class PrinterDialogSeam {
public:
    // Changes the printer as the user would and returns true for Ok (Print), false for Cancel.
    using Responder = std::function<bool(QPrinter &printer)>;

    // Shows the dialog for the printer (no parent window); true when the user confirmed.
    static bool Show(QPrinter &printer);

    static void setResponder(Responder responder);

private:
    static Responder &responder();
};

using PageSetupDialogSeam = PrinterDialogSeam<QPageSetupDialog>;
using PrintDialogSeam = PrinterDialogSeam<QPrintDialog>;
