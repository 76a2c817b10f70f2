#pragma once
// The application's document as the tests handle it: the main window made, the file dialogs
// and message boxes answered in place of a person, files in a folder of the test's own, and
// the user's edits and commands. A test class derives from it (after QObject), calls
// startDocuments() in initTestCase() and resetDocuments() in init().
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "platform/seams/FileDialogSeam.h"
#include "platform/widgets/ListBox.h"
#include "support/MessageBoxRecorder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>

class DocumentFixture {
protected:
    using DialogAnswer = MessageBoxSeam::DialogAnswer;

    MessageBoxRecorder boxes;
    QTemporaryDir dir;
    QList<FileDialogSeam::OpenRequest> openRequests;
    QList<FileDialogSeam::SaveRequest> saveRequests;
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;

    ~DocumentFixture()
    {
        FileDialogSeam::setOpenResponder({});
        FileDialogSeam::setSaveResponder({});
    }

    // The application started as for the user, in English, the file dialogs answered.
    void startDocuments()
    {
        QVERIFY(dir.isValid());
        installResponders();
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
    }

    // Nothing carried over from the case before: no box, no dialog answer, no unsaved change.
    void resetDocuments()
    {
        boxes.clear();
        boxes.setDialogAnswer(DialogAnswer::Cancel);
        openRequests.clear();
        saveRequests.clear();
        openAnswer.reset();
        saveAnswer.reset();
        App()->QuitDone = false;
        App()->Quitter = false;
        App()->SomeThingHasChanged = false;
    }

    // The file dialogs answered from openAnswer and saveAnswer (again, after a test put
    // other responders in place), the requests kept.
    void installResponders()
    {
        FileDialogSeam::setOpenResponder([this](const FileDialogSeam::OpenRequest &r) {
            openRequests.append(r);
            return openAnswer;
        });
        FileDialogSeam::setSaveResponder([this](const FileDialogSeam::SaveRequest &r) {
            saveRequests.append(r);
            return saveAnswer;
        });
    }

    static QPlainTextEdit *ta() { return MW()->TA(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }
    static QByteArray contents(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static QStringList listedPaths()
    {
        QStringList paths;
        ListBox *list = MW()->LBRecents();
        for (int i = 0; i < list->ListCount(); ++i)
            paths << list->Cell(i, 1);
        return paths;
    }

    // The user's edits: typed at the end, or the whole text replaced.
    static void type(const QString &text)
    {
        ta()->moveCursor(QTextCursor::End);
        ta()->insertPlainText(text);
    }
    static void replaceText(const QString &text)
    {
        QTextCursor c = ta()->textCursor();
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.insertText(text);
    }

    void open(const QString &p)
    {
        openAnswer = p;
        QVERIFY(App()->_MenuOpen_Action());
    }

    // Runs the application's event loop to see whether a quit was asked for: the queued
    // request ends it within a turn or two with 0; without one it is ended after ten turns
    // of the loop with -7. Turns, not time: a pause of the machine cannot come first.
    // Running it here also consumes the request, so that no later event loop of the test
    // ends by surprise.
    static int runUntilQuit()
    {
        int turns = 0;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&turns] {
            if (++turns == 10)
                QCoreApplication::exit(-7);
        });
        turn.start(0);
        return QApplication::exec();
    }
};
