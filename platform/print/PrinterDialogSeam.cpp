/*
 * Each instantiation keeps its own responder in a function-local static. Show calls that responder
 * when one is set and otherwise runs the Qt dialog modally, and setResponder replaces it; an empty
 * function brings the real dialog back.
 */
#include "platform/print/PrinterDialogSeam.h"

#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <utility>

template <class Dialog>
typename PrinterDialogSeam<Dialog>::Responder &PrinterDialogSeam<Dialog>::responder()
{
    static Responder r;
    return r;
}

template <class Dialog>
bool PrinterDialogSeam<Dialog>::Show(QPrinter &printer)
{
    if (responder())
        return responder()(printer);
    // The dialog is given the printer and no parent, so it writes the user's choices straight into
    // the caller's printer.
    Dialog dialog(&printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

template <class Dialog>
void PrinterDialogSeam<Dialog>::setResponder(Responder r)
{
    responder() = std::move(r);
}

// The member templates are defined only in this file, so every dialog type used elsewhere needs
// its explicit instantiation here or it fails to link.
template class PrinterDialogSeam<QPageSetupDialog>;
template class PrinterDialogSeam<QPrintDialog>;
