// The splash window and the backdrop routine: the crop of a picture to a window's shape,
// pictures and windows without a size, the window the start-up shows (frameless, centred,
// texts, backdrop, timer), and its end by a click or after three seconds.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/MW.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "platform/system/ProcessEnd.h"
#include "platform/system/Exceptions.h"
#include "platform/seams/FileDialogSeam.h"
#include "support/MessageBoxRecorder.h"

#include <QDir>
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {
QImage backdropOf(const QWidget *w)
{
    return w->palette().brush(QPalette::Window).texture().toImage();
}

// What the start-up had done when the preferences file could not be read.
struct AtPreferencesError {
    bool seen = false;
    bool splashExists = false;
    bool splashVisible = true;
    QSize backdrop;
    bool pageSetupTaken = true;
};

Velantoris::SplashScreen *existingSplash()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *s = qobject_cast<Velantoris::SplashScreen *>(w))
            return s;
    }
    return nullptr;
}

void showAgain()
{
    Velantoris::SplashScreen *s = SplashScreen();
    s->setVisible(true);
    s->TimerSplash()->start();
}
} // namespace

class SplashScreenTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    AtPreferencesError atError;

private Q_SLOTS:
    void initTestCase()
    {
        // A folder where the preferences file should be: reading it fails with a message,
        // after the splash window got its backdrop and before the page setup is taken.
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("Brunelvast/MacPrefsVelantoris.txt"));
        QVERIFY(QDir().mkpath(folder));
        MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
            if (!atError.seen) {
                atError.seen = true;
                Velantoris::SplashScreen *s = existingSplash();
                atError.splashExists = s != nullptr;
                atError.splashVisible = s && s->isVisible();
                atError.backdrop = s ? backdropOf(s).size() : QSize();
                atError.pageSetupTaken = App()->PtrSp != nullptr;
            }
            boxes.boxes.append(r);
            return 1;
        });
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        boxes.install();
    }

    void theBackdropIsReadyBeforeThePreferencesAndShownAfter()
    {
        QVERIFY(atError.seen);
        QVERIFY(atError.splashExists);
        QVERIFY(!atError.splashVisible);
        QCOMPARE(atError.backdrop, QSize(500, 162));
        QVERIFY(!atError.pageSetupTaken);
        QVERIFY(SplashScreen()->isVisible());
        QTRY_VERIFY(App()->PtrSp);
    }

    void theStartUpShowsTheSplash()
    {
        Velantoris::SplashScreen *s = SplashScreen();
        QVERIFY(s->isVisible());
        QVERIFY(s->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(s->size(), QSize(500, 162));
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY(qAbs(s->geometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(s->geometry().center().y() - centre.y()) <= 1);
        QCOMPARE(s->STSplash()->text(), DivivBasic::StrWelcome + QLatin1Char('\n') + Velantoris::App::TitleText() + QStringLiteral(" !"));
        QCOMPARE(s->STSplash()->text(), QStringLiteral("Wellcome in\nVelantoris  ") + Velantoris::App::VersionText() + QStringLiteral(" !"));
        QCOMPARE(s->STInfos()->text(), QStringLiteral("Click in the window to start..."));
        QCOMPARE(s->STSplash()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QCOMPARE(s->STInfos()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QCOMPARE(s->STInfos()->parentWidget(), s->STSplash());
        QVERIFY(s->STSplash()->font().bold() && s->STSplash()->font().italic());
        // 18 points, or smaller where the fonts at hand would not let the text stand whole.
        QVERIFY(s->STSplash()->font().pointSize() <= 18);
        QVERIFY(s->STSplash()->font().pointSize() > 6);
        QVERIFY(!s->STInfos()->font().bold() && !s->STInfos()->font().italic());
        QCOMPARE(s->STInfos()->font().pointSizeF(), QApplication::font().pointSizeF());
        QVERIFY(s->TimerSplash()->isActive());
        QVERIFY(s->TimerSplash()->isSingleShot());
        QCOMPARE(s->TimerSplash()->interval(), 3000);
        QVERIFY(MW()->isVisible());

        // The backdrop is the dog picture cropped to the window's shape.
        QWidget reference;
        reference.resize(500, 162);
        App()->SetBgkPicture(ADog(), &reference);
        QCOMPARE(backdropOf(s), backdropOf(&reference));

        // What a person sees: white text over a picture.
        const QImage seen = s->grab().toImage();
        int white = 0;
        QSet<QRgb> colours;
        for (int y = 14; y < 140; ++y) {
            for (int x = 160; x < 480; ++x) {
                const QRgb c = seen.pixel(x, y);
                white += qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
                colours.insert(c);
            }
        }
        QVERIFY2(white > 200, qPrintable(QString::number(white)));
        QVERIFY(colours.size() > 50);
    }

    void backdropCrop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("crop");
        QTest::newRow("1024x768") << QSize(1024, 768) << QRect(0, 218, 1024, 331);
        QTest::newRow("800x600") << QSize(800, 600) << QRect(0, 170, 800, 259);
        QTest::newRow("2000x300") << QSize(2000, 300) << QRect(537, 0, 925, 300);
        QTest::newRow("162x500") << QSize(162, 500) << QRect(0, 224, 162, 52);
        QTest::newRow("1000x324") << QSize(1000, 324) << QRect(0, 0, 1000, 324);
        QTest::newRow("500x162") << QSize(500, 162) << QRect(0, 0, 500, 162);
    }
    void backdropCrop()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, crop);
        QCOMPARE(Velantoris::BackdropCrop(picture, QSize(500, 162)), crop);
    }

    void backdropCoversTheWindowWithTheCrop()
    {
        // Three bands; the crop of a 1024 x 768 picture is the middle one, rows 218 to 548.
        QPixmap picture(1024, 768);
        picture.fill(Qt::red);
        {
            QPainter p(&picture);
            p.fillRect(0, 218, 1024, 331, Qt::green);
            p.fillRect(0, 549, 1024, 219, Qt::blue);
        }
        QWidget window;
        window.resize(500, 162);
        App()->SetBgkPicture(&picture, &window);
        const QImage backdrop = backdropOf(&window);
        QCOMPARE(backdrop.size(), QSize(500, 162));
        for (const QPoint p : {QPoint(0, 0), QPoint(499, 0), QPoint(0, 161), QPoint(499, 161), QPoint(250, 81)})
            QCOMPARE(QColor(backdrop.pixel(p)), QColor(Qt::green));
    }

    void noSizeLeavesTheBackdrop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("window");
        QTest::newRow("empty picture") << QSize() << QSize(500, 162);
        QTest::newRow("picture without height") << QSize(100, 0) << QSize(500, 162);
        QTest::newRow("window without size") << QSize(1024, 768) << QSize(0, 0);
        QTest::newRow("window without height") << QSize(1024, 768) << QSize(300, 0);
    }
    void noSizeLeavesTheBackdrop()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, window);
        QCOMPARE(Velantoris::BackdropCrop(picture, window), QRect());
        QWidget w;
        QPixmap before(10, 10);
        before.fill(Qt::yellow);
        App()->SetBgkPicture(&before, &w);
        w.setMinimumSize(0, 0);
        w.resize(window);
        w.setAttribute(Qt::WA_Resized);
        QCOMPARE(w.size(), window);
        const QImage kept = backdropOf(&w);
        QPixmap p = picture.isValid() ? QPixmap(picture) : QPixmap();
        if (!p.isNull())
            p.fill(Qt::red);
        App()->SetBgkPicture(&p, &w);
        QCOMPARE(backdropOf(&w), kept);
    }

    void noPictureOrNoWindowRaises()
    {
        QWidget w;
        w.resize(500, 162);
        QPixmap picture(10, 10);
        picture.fill(Qt::yellow);
        App()->SetBgkPicture(&picture, &w);
        const QImage kept = backdropOf(&w);
        QVERIFY_THROWS_EXCEPTION(NilObjectException, App()->SetBgkPicture(nullptr, &w));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, App()->SetBgkPicture(&picture, nullptr));
        QCOMPARE(backdropOf(&w), kept);
    }

    void aClickEndsItAtOnce_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::newRow("backdrop") << QPoint(5, 5);
        QTest::newRow("welcome text") << QPoint(300, 40);
        QTest::newRow("hint") << QPoint(300, 130);
        QTest::newRow("icon") << QPoint(80, 80);
    }
    void aClickEndsItAtOnce()
    {
        QFETCH(QPoint, where);
        showAgain();
        Velantoris::SplashScreen *s = SplashScreen();
        QWidget *target = s->childAt(where) ? s->childAt(where) : s;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(s, where));
        QVERIFY(!s->isVisible());
        QVERIFY(!s->TimerSplash()->isActive());
        QVERIFY(MW()->isVisible());
        QTRY_VERIFY(MW()->isActiveWindow());
    }

    void withoutAClickItEndsAfterThreeSeconds()
    {
        MW()->hide();
        QElapsedTimer clock;
        clock.start();
        showAgain();
        Velantoris::SplashScreen *s = SplashScreen();
        QVERIFY(s->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!s->isVisible(), 30000);
        // A coarse timer may fire up to 5 % early, never sooner.
        QVERIFY2(clock.elapsed() >= 2850, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(MW()->isVisible());
        QTRY_VERIFY(MW()->isActiveWindow());
    }

    // While the splash is up the keyboard stays with the main window: it is the active
    // window and its menu shortcuts work.
    void theKeyboardStaysWithTheMainWindow()
    {
        MW()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MW()));
        Velantoris::SplashScreen *s = SplashScreen();
        // Without its timer, so that it is still up for the checks however slow the machine.
        s->setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QTRY_COMPARE(QApplication::activeWindow(), MW());
        QCOMPARE(QGuiApplication::focusWindow(), MW()->windowHandle());

        int openDialogs = 0;
        FileDialogSeam::setOpenResponder([&](const FileDialogSeam::OpenRequest &) {
            ++openDialogs;
            return std::optional<QString>();
        });
        QTest::keySequence(QApplication::activeWindow(), MenuOpen()->shortcut());
        FileDialogSeam::setOpenResponder({});
        QCOMPARE(openDialogs, 1);
        QVERIFY(s->isVisible());
        s->CacheSplashScreen();
    }

    // Shown before the event loop runs (as the start-up does), the splash window does not
    // have the main window painted meanwhile, unfinished; it is painted once the loop runs.
    void theMainWindowIsPaintedOnceTheLoopRuns()
    {
        Velantoris::SplashScreen *s = SplashScreen();
        s->CacheSplashScreen();
        QVERIFY(QTest::qWaitForWindowExposed(MW()));
        struct Paints : QObject {
            int count = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && watched->isWidgetType()
                    && static_cast<QWidget *>(watched)->window() == MW())
                    ++count;
                return false;
            }
        } paints;
        qApp->installEventFilter(&paints);
        MW()->update();
        s->setVisible(true);
        QCOMPARE(paints.count, 0);
        QVERIFY(s->isVisible());
        QTRY_VERIFY(paints.count > 0);
        qApp->removeEventFilter(&paints);
        s->CacheSplashScreen();
    }

    // A window the application shows while the splash is up (an alert of the update check,
    // a dialog) is still the active window once the splash has ended.
    void aWindowShownMeanwhileStaysInFront_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("byClick");
        QTest::newRow("dialog, click") << false << true;
        QTest::newRow("dialog, timer") << false << false;
        QTest::newRow("modal alert, timer") << true << false;
    }
    void aWindowShownMeanwhileStaysInFront()
    {
        QFETCH(bool, modal);
        QFETCH(bool, byClick);
        MW()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MW()));
        showAgain();
        Velantoris::SplashScreen *s = SplashScreen();
        QMessageBox alert(QMessageBox::Warning, QString(), QStringLiteral("The update check failed"));
        if (modal)
            alert.open();
        else
            alert.show();
        QVERIFY(QTest::qWaitForWindowActive(&alert));
        if (byClick)
            QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, 5));
        else
            s->TimerSplash_Action();
        QCoreApplication::processEvents();
        QVERIFY(!s->isVisible());
        QVERIFY(MW()->isVisible());
        QCOMPARE(QApplication::activeWindow(), &alert);
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        Velantoris::App app(argc, argv);
        SplashScreenTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    }());
}

#include "SplashScreenTest.moc"
