// The contract between the program and Qt's print plug-in: every function of the print
// library that the installed plug-in imports either reaches no print server or is stood in
// for by the program (and so answered from what the server said a moment ago, off the
// window's thread); once loaded, the plug-in's calls are bound to the stand-ins. A back-end
// whose calls go elsewhere is seen at run time, and Page Setup and Print then say that there
// is no printer instead of showing a dialog that would wait for the server.
//
// Needs neither root nor a print server: CUPS_SERVER names none (see printing.cmake).
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/print/CupsLibrary.h"
#include "platform/print/CupsStandIns.h"
#include "platform/print/PrinterDialogSeam.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <dlfcn.h>

namespace {

const QString NoPrinter = QStringLiteral("Désolé, pas d'accès à une imprimante");

// The functions an object file imports (its undefined dynamic symbols), as readelf reads them.
QStringList importsOf(const QString &file)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), file});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    QStringList imports;
    static const QRegularExpression undefined(QStringLiteral("\\sUND\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(u'\n')) {
        if (const QRegularExpressionMatch m = undefined.match(line); m.hasMatch())
            imports.append(m.captured(1));
    }
    return imports;
}

// The print library's functions among them that may wait for the server and have no stand-in.
QStringList unansweredIn(const QString &file)
{
    QStringList unanswered;
    for (const QString &function : importsOf(file)) {
        if (CupsLibrary::get()->defines(function.toLatin1().constData())
            && CupsStandIns::kindOf(function.toStdString()) == CupsStandIns::Kind::ReachesServer)
            unanswered.append(function);
    }
    return unanswered;
}

// The print support plug-ins Qt may load.
QStringList printSupportPlugins()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    folders += QCoreApplication::libraryPaths();
    QStringList plugins;
    for (const QString &folder : std::as_const(folders)) {
        const QDir dir(folder + QStringLiteral("/printsupport"));
        for (const QString &name : dir.entryList({QStringLiteral("*.so")}, QDir::Files))
            plugins.append(QFileInfo(dir.filePath(name)).canonicalFilePath());
    }
    plugins.removeDuplicates();
    return plugins;
}

} // namespace

class PrintPluginContractTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(CupsLibrary::get(), "the print library is not installed");
    }

    void theInstalledPluginCallsNothingUnanswered()
    {
        const QStringList plugins = printSupportPlugins();
        QVERIFY2(std::any_of(plugins.begin(), plugins.end(),
                             [](const QString &p) { return p.contains(QStringLiteral("cups")); }),
                 qPrintable(QStringLiteral("no CUPS print plug-in among: ") + plugins.join(u' ')));
        for (const QString &plugin : plugins) {
            QVERIFY2(!importsOf(plugin).isEmpty(), qPrintable(QStringLiteral("readelf could not read ") + plugin));
            const QStringList unanswered = unansweredIn(plugin);
            QVERIFY2(unanswered.isEmpty(),
                     qPrintable(plugin + QStringLiteral(" calls functions of the print library that wait for the "
                                                        "server and have no stand-in (see CupsStandIns.h): ")
                                + unanswered.join(u' ')));
        }
    }

    // The same reading finds such a call where there is one.
    void anUnansweredCallIsFound()
    {
        QCOMPARE(unansweredIn(QStringLiteral(MISBOUND_CLIENT)), QStringList{QStringLiteral("cupsGetJobs")});
    }

    void theLoadedPluginIsBoundToTheStandIns()
    {
        // Making a printer loads the plug-in (no server answers: nothing waits).
        const QPrinter printer;
        const QStringList users = CupsStandIns::printLibraryUsers();
        QVERIFY2(std::any_of(users.begin(), users.end(),
                             [](const QString &u) { return u.contains(QStringLiteral("printsupport")); }),
                 qPrintable(users.join(u' ')));
        QVERIFY2(CupsStandIns::unansweredImports().isEmpty(), qPrintable(CupsStandIns::unansweredImports().join(u'\n')));
    }

    void aBackEndBoundElsewhereGetsNoDialog()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QTRY_VERIFY(App()->PtrSp);

        void *backEnd = dlopen(MISBOUND_CLIENT, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        QVERIFY2(backEnd, dlerror());
        const QStringList unanswered = CupsStandIns::unansweredImports();
        const auto says = [&](const QString &function, const QString &what) {
            return std::any_of(unanswered.begin(), unanswered.end(), [&](const QString &line) {
                return line.contains(QStringLiteral("misbound")) && line.contains(function) && line.contains(what);
            });
        };
        QVERIFY2(says(QStringLiteral(": cupsGetDests goes to"), QStringLiteral("libcups")), qPrintable(unanswered.join(u'\n')));
        QVERIFY2(says(QStringLiteral(": cupsGetJobs,"), QStringLiteral("not stood in for")), qPrintable(unanswered.join(u'\n')));

        int dialogs = 0;
        PageSetupDialogSeam::setResponder([&](QPrinter &) { ++dialogs; return true; });
        PrintDialogSeam::setResponder([&](QPrinter &) { ++dialogs; return true; });
        MW()->FilePrtOptions()->trigger();
        MW()->MenuPrint()->trigger();
        QCOMPARE(dialogs, 0);
        QCOMPARE(boxes.boxTexts(), (QStringList{NoPrinter, NoPrinter}));

        // Gone again, the dialogs come back.
        QCOMPARE(dlclose(backEnd), 0);
        QVERIFY2(CupsStandIns::unansweredImports().isEmpty(), qPrintable(CupsStandIns::unansweredImports().join(u'\n')));
        MW()->FilePrtOptions()->trigger();
        QCOMPARE(dialogs, 1);
        PageSetupDialogSeam::setResponder({});
        PrintDialogSeam::setResponder({});
    }
};

VELANTORIS_APP_TEST_MAIN(PrintPluginContractTest)
#include "PrintPluginContractTest.moc"
