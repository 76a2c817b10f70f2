#pragma once
// The one way the application shows message boxes and three-button message dialogs.
// Production code always shows the real QMessageBox; a test installs a responder that
// answers instead of a person and sees every request.
#include <QString>
#include <functional>

class QWidget;

namespace MessageBoxSeam {

// Answer codes of a message box, in the order Ok, Cancel, Abort, Retry, Ignore, Yes, No.
enum Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Style numbers of a message box: a set of buttons plus an icon.
enum Style {
    StyleOk = 0,
    StyleOkCancel = 1,
    StyleAbortRetryIgnore = 2,
    StyleYesNoCancel = 3,
    StyleYesNo = 4,
    StyleRetryCancel = 5,
    IconStop = 16,
    IconQuestion = 32,
    IconCaution = 48,
    IconNote = 64
};

struct BoxRequest {
    QString text;
    int style = StyleOk;
    QString title;
};

// The three-button dialog: message, explanation, action / alternate / cancel buttons.
enum class DialogAnswer { Action, Alternate, Cancel };

struct DialogRequest {
    QString message;
    QString explanation;
    QString actionCaption;
    QString alternateCaption;
    QString cancelCaption;
    bool caution = true;
};

using BoxResponder = std::function<int(const BoxRequest &)>;
using DialogResponder = std::function<DialogAnswer(const DialogRequest &)>;

// The plain box: the text alone, an Ok button, no title.
int MsgBox(const QString &text);
// The box with a style (buttons + icon) and a title; returns an Answer code.
int MsgBox(const QString &text, int style, const QString &title);
DialogAnswer MessageDialog(const DialogRequest &request);

// Tests: answer boxes and dialogs without showing them. An empty function restores the
// real dialogs.
void setBoxResponder(BoxResponder responder);
void setDialogResponder(DialogResponder responder);

} // namespace MessageBoxSeam
