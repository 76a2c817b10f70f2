#pragma once
// The print dialog. Production code always shows the real QPrintDialog, which offers the
// print server's queues and, with or without a server, printing into a PDF file; a test
// installs a responder that picks a queue or a file (or cancels) and sees every request.
#include <functional>

class QPrinter;

namespace PrintDialogSeam {

// Sets up the printer as the user would (queue, output file, copies...) and returns true
// for Print, false for Cancel.
using Responder = std::function<bool(QPrinter &printer)>;

// Shows the dialog for the printer (no parent window); true when the user chose to print.
bool Show(QPrinter &printer);

void setResponder(Responder responder);

} // namespace PrintDialogSeam
