/*
 * MsgBox and MessageDialog consult their responders first and build a modal QMessageBox only when
 * none is set. A box's style integer packs a button set into its low three bits and an icon into
 * the bits of 0x70. The chosen button is mapped back to an Answer code through the same table that
 * added it, so both sides always agree.
 */
#include "platform/seams/MessageBoxSeam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxSeam {
namespace {
BoxResponder &boxResponder()
{
    static BoxResponder r;
    return r;
}
DialogResponder &dialogResponder()
{
    static DialogResponder r;
    return r;
}

QMessageBox::Icon iconFor(int style)
{
    // Example: IconQuestion | StyleYesNo = 32 + 4 = 36; 36 & 0x70 = 32 selects Question. A masked
    // value outside the table, such as 0x70 itself, gets no icon.
    switch (style & 0x70) {
    case IconStop: return QMessageBox::Critical;
    case IconQuestion: return QMessageBox::Question;
    case IconCaution: return QMessageBox::Warning;
    case IconNote: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int showBox(const BoxRequest &request)
{
    QMessageBox box(iconFor(request.style), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Pairs each standard button with its Answer code, so adding the buttons and reading the
    // answer use one list.
    struct B { QMessageBox::StandardButton button; int answer; };
    QList<B> buttons;
    // Continuing the example, 36 & 0x7 = 4 selects Yes and No. The unused values 6 and 7 fall to
    // the plain Ok box.
    switch (request.style & 0x7) {
    case StyleOkCancel: buttons = {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}}; break;
    case StyleAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry}, {QMessageBox::Ignore, Ignore}};
        break;
    case StyleYesNoCancel:
        buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}};
        break;
    case StyleYesNo: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}}; break;
    case StyleRetryCancel: buttons = {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}}; break;
    default: buttons = {{QMessageBox::Ok, Ok}}; break;
    }
    for (const B &b : buttons)
        box.addButton(b.button);
    box.exec();
    // With no button clicked, standardButton gives NoButton, which matches no entry and reaches
    // the fallback below.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B &b : buttons)
        if (b.button == clicked)
            return b.answer;
    // Closed with Escape or the close box: the cancelling answer of the set.
    return (request.style & 0x7) == StyleYesNo ? No : Cancel;
}
} // namespace

int MsgBox(const QString &text)
{
    // The plain form is the styled form with StyleOk (no icon, only Ok) and an empty title.
    return MsgBox(text, StyleOk, QString());
}

int MsgBox(const QString &text, int style, const QString &title)
{
    // The request is built before the branch, so a responder sees exactly the fields the real box
    // would use.
    const BoxRequest request{text, style, title};
    if (boxResponder())
        return boxResponder()(request);
    return showBox(request);
}

DialogAnswer MessageDialog(const DialogRequest &request)
{
    if (dialogResponder())
        return dialogResponder()(request);
    // caution only picks the Warning icon; the dialog has no title, and the explanation goes into
    // the informative text.
    QMessageBox box(request.caution ? QMessageBox::Warning : QMessageBox::NoIcon, QString(),
                    request.message, QMessageBox::NoButton, QApplication::activeWindow());
    box.setInformativeText(request.explanation);
    QPushButton *action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
    QPushButton *alternate = box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(request.cancelCaption, QMessageBox::RejectRole);
    // Enter triggers the action button and Escape the cancel button.
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == action)
        return DialogAnswer::Action;
    if (box.clickedButton() == alternate)
        return DialogAnswer::Alternate;
    // Any other ending, the cancel button or closing the box, counts as Cancel.
    return DialogAnswer::Cancel;
}

void setBoxResponder(BoxResponder responder)
{
    boxResponder() = std::move(responder);
}

void setDialogResponder(DialogResponder responder)
{
    dialogResponder() = std::move(responder);
}

} // namespace MessageBoxSeam
