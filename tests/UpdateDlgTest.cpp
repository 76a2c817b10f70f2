// The update description dialog: the page goes to a free name on the Desktop and never
// replaces a file of the user's; its title is found; the patience line blinks and the
// question comes at the sixteenth tick; closing deletes the page; and the comparison of
// version texts.
#include "app/App.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "platform/seams/MessageBoxSeam.h"
#include "support/AppTestMain.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxRecorder.h"
#include "update/SparkleModule.h"
#include "update/UpdateDlg.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>

namespace {
// Joins a file name onto the user's writable Desktop folder, where the dialog writes its page and
// where these tests put the files it must leave alone.
QString desktopPath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(name);
}
// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// Page or to a user's non-empty text.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Does nothing when the file cannot be opened, so a failed write only shows later as a mismatched
// read.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
// The page the server hands out, with a mixed-case Title tag; the tests compare the Desktop copy
// with it byte for byte.
const QByteArray Page = "<html><head><Title>Version 2.1.0</Title></head><body>Notes</body></html>";
} // namespace

// The slots run in declaration order on one shared dialog and one Desktop, so later tests depend
// on earlier ones: the page's name "(2)" comes from searchWritesThePageToAFreeName, and
// laterSearches expects "(3)" because it puts a user's file at "(2)".
class UpdateDlgTest : public QObject {
    Q_OBJECT

private:
    // Records each message box instead of showing it, and answers it with whatever setBoxAnswer
    // last set.
    MessageBoxRecorder boxes;
    // Only /notes.html is given a response; failedTransferKeepsWaiting asks for another path so
    // that the transfer fails.
    LocalHttpServer server;

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        // Language 0 is set before any text is read; the texts compared below are the English ones
        // this setting gives.
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
        server.setResponse("/notes.html", {200, Page, "text/html"});
    }

    void layoutAfterCreation()
    {
        Velantoris::UpdateDlg *d = UpdateDlg();
        QVERIFY(!d->isVisible());
        QCOMPARE(d->PBOk()->height(), 20);
        QCOMPARE(d->ProgBarURL()->height(), 20);
        // Before any search the timer is idle in mode 0, and CheckVersion with no version texts
        // yet raises no box.
        QCOMPARE(d->TimerUpdateMode(), 0);
        QVERIFY(!d->TimerUpdate()->isActive());
        d->CheckVersion();
        QVERIFY(boxes.boxes.isEmpty());
    }

    void pageTitle_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("title");
        QTest::newRow("title") << "<Title>Version 2.1.0</Title>" << true << "Version 2.1.0";
        QTest::newRow("empty title") << "a<Title></Title>b" << true << "";
        // A lower-case tag is found too, so the search for the title tag ignores case.
        QTest::newRow("lower case") << "<title>x</title>" << true << "x";
        QTest::newRow("no opening") << "x</Title>" << false << "";
        QTest::newRow("no closing") << "<Title>x" << false << "";
        // A closing tag counts only when it comes after an opening one.
        QTest::newRow("closing before opening") << "</Title><Title>x" << false << "";
    }
    void pageTitle()
    {
        QFETCH(QString, page);
        QFETCH(bool, found);
        QFETCH(QString, title);
        // An empty optional means no title was found; an empty title is still found.
        const std::optional<QString> t = Velantoris::UpdateDlg::PageTitle(page);
        QCOMPARE(bool(t), found);
        if (found)
            QCOMPARE(*t, title);
    }

    // The first two names are taken: the page goes to the third, the user's files stay.
    void searchWritesThePageToAFreeName()
    {
        writeFile(desktopPath("DescriptionVelantoris.html"), "mine");
        writeFile(desktopPath("DescriptionVelantoris (1).html"), "mine too");
        Velantoris::UpdateDlg *d = UpdateDlg();
        d->WebAdress = server.url("/notes.html");
        // Event_Activate fetches the page and writes it under the first free name: the plain name
        // and "(1)" are taken, so it uses "(2)". The dialog stays hidden while the search runs.
        d->Event_Activate();
        QVERIFY(!d->isVisible());
        QVERIFY(d->fOnDesk);
        QCOMPARE(d->fOnDesk->name(), QStringLiteral("DescriptionVelantoris (2).html"));
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris (2).html")), Page);
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris.html")), QByteArray("mine"));
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris (1).html")), QByteArray("mine too"));
        QCOMPARE(d->ActualProgVersion, QCoreApplication::applicationVersion());
        QCOMPARE(d->HTMLViewer1()->source(), QUrl::fromLocalFile(desktopPath("DescriptionVelantoris (2).html")));
        QVERIFY(!d->HTMLViewer1()->isVisibleTo(d));
        QCOMPARE(d->ProgBarURL()->geometry(), QRect(20, 14, 536, 20));
        QCOMPARE(d->PBAbort()->pos(), QPoint(248, 39));
        // Mode 2 with a running timer is the waiting state that ticksAndTheQuestion then drives by
        // hand.
        QCOMPARE(d->TimerUpdateMode(), 2);
        QVERIFY(d->TimerUpdate()->isActive());
        QCOMPARE(d->STProgramIsUpdate()->text(), QStringLiteral("Please wait, searching for updates on the web..."));
    }

    // The page loads nothing it names, not even a file of this computer.
    void pageLoadsNothingElse()
    {
        writeFile(desktopPath("picture.png"), "not really a picture");
        QTextBrowser *viewer = UpdateDlg()->HTMLViewer1();
        // Images and style sheets named by the page are refused even when they are local files;
        // only the HTML resource, the page itself, loads.
        QVERIFY(!viewer->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(desktopPath("picture.png"))).isValid());
        QVERIFY(!viewer->loadResource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(desktopPath("picture.png"))).isValid());
        QVERIFY(viewer->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(desktopPath("picture.png"))).isValid());
        QFile::remove(desktopPath("picture.png"));
    }

    void ticksAndTheQuestion()
    {
        Velantoris::UpdateDlg *d = UpdateDlg();
        // With the timer stopped, each TimerUpdate_Action call below is exactly one tick.
        d->TimerUpdate()->stop(); // the test ticks by itself
        d->NumberOfTry = 0;
        d->STProgramIsUpdate()->hide();
        boxes.clear();
        // The label starts hidden and flips at each tick, so it is visible after ticks 1, 3 … 15.
        for (int tick = 1; tick <= 15; ++tick) {
            d->TimerUpdate_Action();
            QCOMPARE(d->STProgramIsUpdate()->isVisibleTo(d), tick % 2 == 1);
        }
        QVERIFY(boxes.boxes.isEmpty());
        boxes.setBoxAnswer(MessageBoxSeam::Yes);
        // The sixteenth tick asks the question; Yes sets NumberOfTry back to 0 and keeps the timer
        // running, so the next question comes after another sixteen ticks.
        d->TimerUpdate_Action();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).text, "Research at:\n" + server.url("/notes.html") + "\nis unsuccessful. Do you want to continue ?");
        QCOMPARE(boxes.boxes.at(0).style, 52);
        QCOMPARE(boxes.boxes.at(0).title, QStringLiteral("Warning !"));
        QCOMPARE(d->NumberOfTry, 0);
        QVERIFY(d->TimerUpdate()->isActive());
        d->TimerUpdate()->stop();

        // No: the search ends and the page file goes.
        boxes.setBoxAnswer(MessageBoxSeam::No);
        // Setting NumberOfTry to 15 makes the next tick the sixteenth, so the question comes at
        // once.
        d->NumberOfTry = 15;
        d->TimerUpdate_Action();
        QVERIFY(!d->TimerUpdate()->isActive());
        QCOMPARE(d->TimerUpdateMode(), 0);
        QVERIFY(!d->IsOk);
        // Answering No deletes only the dialog's own page "(2)"; the user's file under the plain
        // name stays.
        QVERIFY(!QFile::exists(desktopPath("DescriptionVelantoris (2).html")));
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris.html")), QByteArray("mine"));
        boxes.setBoxAnswer(MessageBoxSeam::Ok);
    }

    // A file of the user's that took the page's name after a close is left alone; the
    // dialog's own earlier page is replaced.
    void laterSearches()
    {
        Velantoris::UpdateDlg *d = UpdateDlg();
        writeFile(desktopPath("DescriptionVelantoris (2).html"), "the user's");
        // "(2)" now belongs to the user, so the search writes to "(3)" rather than over it.
        d->Event_Activate();
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris (2).html")), QByteArray("the user's"));
        QCOMPARE(d->fOnDesk->name(), QStringLiteral("DescriptionVelantoris (3).html"));
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris (3).html")), Page);
        // A second search keeps the dialog's own name "(3)" and writes the page there again
        // instead of moving on to "(4)".
        d->Event_Activate();
        QCOMPARE(d->fOnDesk->name(), QStringLiteral("DescriptionVelantoris (3).html"));
        QCOMPARE(readFile(desktopPath("DescriptionVelantoris (3).html")), Page);
        // Yes ends the search: IsOk is set, the timer stops and the page file is deleted.
        d->PBYes()->click();
        QVERIFY(d->IsOk);
        QVERIFY(!d->TimerUpdate()->isActive());
        QVERIFY(!QFile::exists(desktopPath("DescriptionVelantoris (3).html")));
    }

    void failedTransferKeepsWaiting()
    {
        Velantoris::UpdateDlg *d = UpdateDlg();
        d->WebAdress = server.url("/missing.html");
        boxes.clear();
        // A failed transfer shows no box and the timer keeps running; the page file still exists
        // until No removes it.
        d->Event_Activate();
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(d->TimerUpdate()->isActive());
        QVERIFY(QFile::exists(d->fOnDesk->path()));
        d->PBNo()->click();
        QVERIFY(!QFile::exists(d->fOnDesk->path()));
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("prog");
        QTest::addColumn<QString>("web");
        QTest::addColumn<bool>("less");
        QTest::newRow("older") << "1.2.3" << "1.2.4" << true;
        QTest::newRow("same") << "1.2.3" << "1.2.3" << false;
        QTest::newRow("joined as text 1") << "1.10.0" << "1.9.9" << false;
        // Fields compared one by one would give true here, since 0 is less than 1; the rows expect
        // a different order, for example 2.0.10 not below 2.1.0.
        QTest::newRow("joined as text 2") << "2.0.10" << "2.1.0" << false;
        // Only the first three fields count: 1.2.3 is compared with 1.2.4.
        QTest::newRow("fourth field ignored") << "1.2.3.4" << "1.2.4" << true;
    }
    void versionComparison()
    {
        QFETCH(QString, prog);
        QFETCH(QString, web);
        QFETCH(bool, less);
        boxes.clear();
        QCOMPARE(UpdateDlg()->IsProgVersionLessThanWebVersion(prog, web), less);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void badVersionTextsAreReportedOnce()
    {
        Velantoris::UpdateDlg *d = UpdateDlg();
        boxes.clear();
        // Two badly formed calls give one box between them, and both return false.
        QVERIFY(!d->IsProgVersionLessThanWebVersion("1.2", "1.2.3"));
        QVERIFY(!d->IsProgVersionLessThanWebVersion("1.2", "404 Not Found"));
        QCOMPARE(boxes.boxTexts(),
                 QStringList{"Warging ! The version numbers 1.2 or \"1.2.3\" are not well formatted"});
        // The bad texts also leave AfficheSiUpToDate false.
        QVERIFY(!SparkleModule::AfficheSiUpToDate);
    }

    // A web text that says the page was not found ends the search (a new dialog: the
    // message comes at most once in a dialog's life).
    void pageNotFound()
    {
        // Deleting the shared dialog makes UpdateDlg() build a new one, in which the not-found
        // message has not yet been shown.
        delete UpdateDlg();
        Velantoris::UpdateDlg *d = UpdateDlg();
        // The timer is started by hand so the check can show that the 404 text stops it and
        // returns the dialog to mode 0.
        d->TimerUpdate()->start();
        boxes.clear();
        QVERIFY(!d->IsProgVersionLessThanWebVersion("1.2.3", "404 Not Found"));
        QCOMPARE(boxes.boxTexts(), QStringList{"The description file:\n was not found."});
        QVERIFY(!d->TimerUpdate()->isActive());
        QCOMPARE(d->TimerUpdateMode(), 0);
    }
};

// Builds the test's main function, which provides the App() and UpdateDlg() the slots call.
VELANTORIS_APP_TEST_MAIN(UpdateDlgTest)
#include "UpdateDlgTest.moc"
