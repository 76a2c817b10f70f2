/*
 * Show hands the printer to the responder when one is set, and otherwise runs the real dialog
 * modally.
 */
#include "platform/print/PageSetupDialogSeam.h"

#include <QDialog>
#include <QPageSetupDialog>

namespace PageSetupDialogSeam {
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
    QPageSetupDialog dialog(&printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

void setResponder(Responder r)
{
    // An empty responder brings the real dialog back.
    responder() = std::move(r);
}

} // namespace PageSetupDialogSeam
