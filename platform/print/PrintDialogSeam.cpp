/*
 * Show lets the responder answer when one is set; otherwise the real dialog runs modally, and
 * Accepted means Print.
 */
#include "platform/print/PrintDialogSeam.h"

#include <QDialog>
#include <QPrintDialog>

namespace PrintDialogSeam {
namespace {
Responder &responder()
{
    static Responder r;
    return r;
}
} // namespace

bool Show(QPrinter &printer)
{
    if (responder())
        return responder()(printer);
    QPrintDialog dialog(&printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

void setResponder(Responder r)
{
    // An empty responder brings the real dialog back.
    responder() = std::move(r);
}

} // namespace PrintDialogSeam
