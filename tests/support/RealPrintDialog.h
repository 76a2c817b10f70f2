#pragma once
// Works the real print dialog as a person would: once it is open, looks at the printers it
// offers, picks one (a queue, or printing into a file) and prints.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QStringList>
#include <QTimer>
#include <functional>

class RealPrintDialog {
public:
    QStringList offered;  // the printers the dialog offered
    bool seen = false;
    bool chosen = false;

    // choice: the entry to pick; file: the output file, when the entry prints into a file.
    void answerWhenShown(const QString &choice, const QString &file = QString())
    {
        QTimer::singleShot(50, qApp, [this, choice, file] { answer(choice, file); });
    }

private:
    void answer(const QString &choice, const QString &file)
    {
        QPrintDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
                dialog = d;
        }
        if (!dialog) {
            QTimer::singleShot(50, qApp, [this, choice, file] { answer(choice, file); });
            return;
        }
        seen = true;
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        if (!printers)
            return dialog->reject();
        for (int i = 0; i < printers->count(); ++i)
            offered.append(printers->itemText(i));
        const int index = printers->findText(choice);
        if (index < 0)
            return dialog->reject();
        printers->setCurrentIndex(index);
        if (!file.isEmpty()) {
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                name->setText(file);
        }
        // What the Print button does, whatever its caption in the user's language; clicked
        // a moment after the choice, as a person would.
        chosen = true;
        QTimer::singleShot(0, dialog, &QDialog::accept);
    }
};
