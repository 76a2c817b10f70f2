// The text-size dialog as the user meets it: the stored size shown, the captions of the
// interface language, the layout around the size box, Ok applying and saving at once,
// Cancel changing nothing, and the saved size coming back at the next start.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/STText.h"
#include "localisation/DivivBasic.h"
#include "localisation/WTextSize.h"
#include "platform/system/ProcessEnd.h"
#include "platform/widgets/UpDownArrows.h"
#include "support/MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Set for the second process of the restart case: it only starts the application and
// prints the document's text size.
const char kReportSizeVariable[] = "WTEXTSIZETEST_REPORT_SIZE";

CombiEditNumStd *box()
{
    return ::WTextSize()->CombiEditNumStd1();
}

QLineEdit *field()
{
    return box()->EditNumC()->EF();
}

int documentPointSize()
{
    return MW()->TA()->font().pointSize();
}

// The line after the text-size label of the preferences file; empty when there is none.
QString savedTextSize()
{
    QFile file(App()->PrefFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const qsizetype label = lines.indexOf(QStringLiteral("Taille du Texte"));
    return label >= 0 && label + 1 < lines.size() ? lines.at(label + 1) : QString();
}

// A size stored and applied as Ok would leave it, with the file written.
void storeSize(qint32 size)
{
    DivivMabo::TailleDuTexte = size;
    QFont f = MW()->TA()->font();
    f.setPointSize(size);
    MW()->TA()->setFont(f);
    QVERIFY(App()->WritePreferences());
}

// The whole text replaced at once, as a paste does: one change of the text.
void pasteIntoField(const QString &text)
{
    field()->selectAll();
    field()->insert(text);
}
// Counts the activations a window receives.
class ActivationCounter : public QObject {
public:
    explicit ActivationCounter(QWidget *window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};
} // namespace

class WTextSizeTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

    // Brings the dialog to the front as the menu command does, without the modal loop, so
    // that a case can act on it; returns once this activation has been handled.
    static bool open()
    {
        Velantoris::WTextSize *d = ::WTextSize();
        // Activated anew, as when it comes back after the main window had the focus.
        d->hide();
        MW()->activateWindow();
        if (!QTest::qWaitForWindowActive(MW()))
            return false;
        ActivationCounter activations(d);
        d->show();
        d->activateWindow();
        return QTest::qWaitFor([&] { return activations.count > 0; }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(MW()->isVisible());
    }

    void init()
    {
        boxes.clear();
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
    }

    void cleanup()
    {
        if (::WTextSize()->isVisible())
            ::WTextSize()->hide();
    }

    // The menu command shows the dialog modally with the size of the first start; Cancel
    // ends the modal loop and the command counts as handled.
    void menuCommandShowsTheStoredSizeModally()
    {
        QCOMPARE(DivivMabo::TailleDuTexte, 72);
        QCOMPARE(documentPointSize(), 72);
        bool shown = false;
        QString text;
        QTimer::singleShot(0, this, [&] {
            // Inside the modal loop: look, then always leave by Cancel so that it ends.
            Velantoris::WTextSize *d = ::WTextSize();
            shown = QTest::qWaitFor([d] { return d->isActiveWindow(); }, 5000) && d->isVisible() && d->isModal();
            text = field()->text();
            QTest::mouseClick(d->PBCancel(), Qt::LeftButton);
        });
        QVERIFY(App()->_MenuTextSize_Action());
        QVERIFY(shown);
        QCOMPARE(text, QStringLiteral("72"));
        QVERIFY(!::WTextSize()->isVisible());
        QCOMPARE(::WTextSize()->Size, 72);
        QCOMPARE(::WTextSize()->windowTitle(), QStringLiteral("Taille du texte"));
    }

    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("English") << 0 << "Font size" << "Cancel";
        QTest::newRow("French") << 1 << "Taille des caractères" << "Annuler";
        QTest::newRow("German") << 2 << "Schriftgröße" << "Abbrechen";
    }
    void captionsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, cancel);
        // Switched between two openings: the next one shows the new language.
        QVERIFY(open());
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        QVERIFY(open());
        Velantoris::WTextSize *d = ::WTextSize();
        QCOMPARE(box()->STTextC()->ST()->text(), caption);
        QCOMPARE(d->PBOk()->text(), QStringLiteral("Ok"));
        QCOMPARE(d->PBCancel()->text(), cancel);
        QCOMPARE(d->windowTitle(), QStringLiteral("Taille du texte"));
    }

    void layoutFollowsTheBoxAndTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cancelLeft");
        QTest::newRow("as made") << 509 << 278 << 369;
        QTest::newRow("widened and heightened") << 700 << 400 << 560;
        QTest::newRow("narrowed, odd difference") << 300 << 100 << 160;
    }
    void layoutFollowsTheBoxAndTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, cancelLeft);
        QVERIFY(open());
        // The user resizes the window; the next activation lays it out again.
        ::WTextSize()->resize(width, height);
        QVERIFY(open());
        Velantoris::WTextSize *d = ::WTextSize();
        const QRect b = box()->geometry();
        QCOMPARE(d->width(), width);
        QCOMPARE(b.top(), 14);
        // Centred; an odd difference may leave the extra pixel on either side.
        QVERIFY2(qAbs(b.left() - (width - b.right() - 1)) <= 1,
                 qPrintable(QStringLiteral("left %1, width %2").arg(b.left()).arg(b.width())));
        QCOMPARE(d->PBOk()->pos(), QPoint(20, 14 + b.height() + 10));
        QCOMPARE(d->PBCancel()->pos(), QPoint(cancelLeft, d->PBOk()->y()));
        QCOMPARE(d->PBCancel()->x() + d->PBCancel()->width(), width - 20);
        QCOMPARE(d->height(), b.height() + 64);
        // The caption stands below the field.
        QVERIFY(box()->STTextC()->isVisible());
        QVERIFY(box()->STTextC()->y() > box()->EditNumC()->y());
    }

    void okAppliesAndSavesAtOnce_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("size");
        QTest::newRow("typed 9") << "9" << true << 9;
        QTest::newRow("pasted 24") << "24" << false << 24;
        QTest::newRow("pasted lowest 8") << "8" << false << 8;
        QTest::newRow("pasted highest 100") << "100" << false << 100;
    }
    void okAppliesAndSavesAtOnce()
    {
        QFETCH(QString, entry);
        QFETCH(bool, typed);
        QFETCH(int, size);
        storeSize(40);
        QVERIFY(open());
        if (typed) {
            field()->setFocus();
            field()->selectAll();
            QTest::keyClicks(field(), entry);
        } else {
            pasteIntoField(entry);
        }
        QCOMPARE(::WTextSize()->Size, size);
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QVERIFY(!::WTextSize()->isVisible());
        QCOMPARE(DivivMabo::TailleDuTexte, size);
        QCOMPARE(documentPointSize(), size);
        QCOMPARE(savedTextSize(), QString::number(size));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void okWithoutChangeStillRewritesTheFile()
    {
        storeSize(33);
        QVERIFY(QFile::remove(App()->PrefFile));
        QVERIFY(open());
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QCOMPARE(DivivMabo::TailleDuTexte, 33);
        QCOMPARE(documentPointSize(), 33);
        QCOMPARE(savedTextSize(), QStringLiteral("33"));
    }

    void cancelChangesNothing()
    {
        storeSize(30);
        QFile file(App()->PrefFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QVERIFY(open());
        pasteIntoField(QStringLiteral("55"));
        QCOMPARE(::WTextSize()->Size, 55);
        QTest::mouseClick(::WTextSize()->PBCancel(), Qt::LeftButton);
        QVERIFY(!::WTextSize()->isVisible());
        QCOMPARE(DivivMabo::TailleDuTexte, 30);
        QCOMPARE(documentPointSize(), 30);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);

        // The next opening shows the stored size, not the abandoned entry.
        QVERIFY(open());
        QCOMPARE(field()->text(), QStringLiteral("30"));
        QCOMPARE(::WTextSize()->Size, 30);
    }

    void arrowsStopAtTheBounds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("expected");
        QTest::newRow("up from 99") << 99 << true << 100;
        QTest::newRow("down from 9") << 9 << false << 8;
    }
    void arrowsStopAtTheBounds()
    {
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, expected);
        storeSize(start);
        QVERIFY(open());
        UpDownArrows *arrows = box()->ArrowUDC();
        QAbstractButton *button = up ? arrows->upButton() : arrows->downButton();
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(field()->text(), QString::number(expected));
        QCOMPARE(::WTextSize()->Size, expected);
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QCOMPARE(DivivMabo::TailleDuTexte, expected);
        QCOMPARE(documentPointSize(), expected);
        QCOMPARE(savedTextSize(), QString::number(expected));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // An emptied field reports 0; Ok keeps the stored size rather than storing 0, and still
    // rewrites the file.
    void emptiedFieldKeepsTheStoredSize()
    {
        storeSize(30);
        QVERIFY(QFile::remove(App()->PrefFile));
        QVERIFY(open());
        field()->setFocus();
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QVERIFY(field()->text().isEmpty());
        QCOMPARE(::WTextSize()->Size, 0);
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QVERIFY(!::WTextSize()->isVisible());
        QCOMPARE(DivivMabo::TailleDuTexte, 30);
        QCOMPARE(documentPointSize(), 30);
        QCOMPARE(savedTextSize(), QStringLiteral("30"));
    }

    // A value beyond a bound is refused by the box with its message and never reaches Ok.
    void sizeBeyondABoundIsRefused()
    {
        storeSize(30);
        QVERIFY(open());
        pasteIntoField(QStringLiteral("150"));
        QCOMPARE(boxes.boxTexts(),
                 QStringList{QStringLiteral("The value (150) is greater than the maximum allowed (100)")});
        QCOMPARE(::WTextSize()->Size, 30);
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QCOMPARE(DivivMabo::TailleDuTexte, 30);
        QCOMPARE(documentPointSize(), 30);
    }

    // Typing 12 passes through 1, below the minimum: its message takes the focus for a
    // moment, and coming back from it must not put the stored size back in the field.
    void typingPastABoundMessage()
    {
        storeSize(30);
        QVERIFY(open());
        int shown = 0;
        MessageBoxSeam::setBoxResponder([&shown](const MessageBoxSeam::BoxRequest &r) {
            QMessageBox message(QMessageBox::NoIcon, r.title, r.text, QMessageBox::Ok, QApplication::activeWindow());
            QTimer::singleShot(200, &message, &QDialog::accept);
            message.exec();
            // The window manager gives the focus back to the dialog.
            ::WTextSize()->activateWindow();
            if (!QTest::qWaitForWindowActive(::WTextSize()))
                qWarning("the text-size dialog did not become active again");
            return ++shown, int(MessageBoxSeam::Ok);
        });
        field()->setFocus();
        field()->selectAll();
        ActivationCounter activations(::WTextSize());
        QTest::keyClick(field(), Qt::Key_1);
        QCOMPARE(shown, 1);
        QCOMPARE(activations.count, 1);
        QTest::keyClick(field(), Qt::Key_End);
        QTest::keyClick(field(), Qt::Key_2);
        boxes.install();
        QCOMPARE(field()->text(), QStringLiteral("12"));
        QCOMPARE(::WTextSize()->Size, 12);
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QCOMPARE(DivivMabo::TailleDuTexte, 12);
    }

    // The close box stores nothing and ends the instance; the next command makes a new one.
    void closeBoxStoresNothing()
    {
        storeSize(30);
        QVERIFY(open());
        QPointer<Velantoris::WTextSize> closed = ::WTextSize();
        pasteIntoField(QStringLiteral("55"));
        QVERIFY(closed->close());
        QVERIFY(!closed->isVisible());
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(DivivMabo::TailleDuTexte, 30);
        QCOMPARE(documentPointSize(), 30);
        QCOMPARE(savedTextSize(), QStringLiteral("30"));
        QVERIFY(open());
        QCOMPARE(field()->text(), QStringLiteral("30"));
    }

    // One process cannot start twice: a second run of this program only starts the
    // application in the same home and reports the document's text size.
    void nextStartReadsTheSavedSize()
    {
        storeSize(40);
        QVERIFY(open());
        pasteIntoField(QStringLiteral("27"));
        QTest::mouseClick(::WTextSize()->PBOk(), Qt::LeftButton);
        QCOMPARE(savedTextSize(), QStringLiteral("27"));

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kReportSizeVariable), QStringLiteral("1"));
        second.setProcessEnvironment(env);
        second.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), QStringLiteral("27"));
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        Velantoris::App app(argc, argv);
        if (qEnvironmentVariableIsSet(kReportSizeVariable)) {
            MessageBoxRecorder boxes;
            Velantoris::StartUpRoutine(*App());
            App()->Event_Open();
            QTextStream(stdout) << MW()->TA()->font().pointSize() << Qt::endl;
            return 0;
        }
        WTextSizeTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    }());
}

#include "WTextSizeTest.moc"
