#pragma once
// The page-setup dialog. Production code always shows the real QPageSetupDialog; a test
// installs a responder that confirms (after setting the page as a person would) or cancels,
// and sees every request.
#include <functional>

class QPrinter;

namespace PageSetupDialogSeam {

// Changes the printer's page as the user would and returns true for Ok, false for Cancel.
using Responder = std::function<bool(QPrinter &printer)>;

// Shows the dialog for the printer (no parent window); true when the user confirmed.
bool Show(QPrinter &printer);

void setResponder(Responder responder);

} // namespace PageSetupDialogSeam
