// The About box as the user meets it through the About command, the network addresses that
// the start-up finds for it, the Help command and the date text.
#include "app/App.h"
#include "app/StartUp.h"
#include "localisation/AboutDlg.h"
#include "localisation/DivivBasic.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/seams/UrlOpenerSeam.h"
#include "platform/widgets/Label.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalRun.h"

#include <QLabel>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <stdexcept>

using Interface = NetworkInterfaces::Interface;
// Registers the list type so that the data table's interfaces column can hold it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(QList<Interface>)

namespace {
// Asks the accessor anew on every call, so after a case closes the box and waits for its deletion,
// the next call reaches the box that the command builds afterwards.
Velantoris::AboutDlg *box() { return ::AboutDlg(); }

// The defaults describe an interface that is up, not loopback, with a fixed MAC and mask; rows
// that expect those two strings rely on them being the chosen interface's. The aggregate's field
// order is name, ip, mac, mask, up, loopback.
Interface iface(const QString &ip, bool up = true, bool loopback = false, const QString &mac = QStringLiteral("52:54:00:12:34:56"),
                const QString &mask = QStringLiteral("255.255.255.0"))
{
    return Interface{QStringLiteral("if"), ip, mac, mask, up, loopback};
}

// The two replacements of the system's interfaces, undone when the case ends.
struct FakeNetwork {
    // Both lambdas capture their values by copy, so the replacements outlive the constructor's
    // arguments; with failing set, the interfaces provider throws instead of returning, which lets
    // a row check what GetNetworkInterface does when the interfaces cannot be read.
    FakeNetwork(QList<Interface> list, bool connected, bool failing = false)
    {
        NetworkInterfaces::setInterfacesProvider([list, failing] {
            if (failing)
                throw std::runtime_error("interfaces unreadable");
            return list;
        });
        NetworkInterfaces::setConnectedProvider([connected] { return connected; });
    }
    ~FakeNetwork()
    {
        // Empty functions drop both replacements, so the About command run later in the same case
        // sees the real providers again.
        NetworkInterfaces::setInterfacesProvider({});
        NetworkInterfaces::setConnectedProvider({});
    }
};

void sendEnter(QWidget *w)
{
    // The enter event is built at local point (5, 5), with its window and global points mapped
    // from it, and sent straight to the widget, so its enter handling runs without moving the real
    // mouse.
    QEnterEvent enter(QPointF(5, 5), w->mapTo(w->window(), QPointF(5, 5)), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}
} // namespace

class AboutDlgTest : public QObject {
    Q_OBJECT

private:
    // Records every message box raised through the seam, so cases can compare texts, icons and
    // titles without a box appearing.
    MessageBoxRecorder boxes;
    // Collects each address the About box hands to the URL opener seam, in the order handed.
    QStringList opened;

    // Runs the About command; inside its modal run, once the box is active, acts and then
    // presses Ok. Returns the command's result.
    bool runAbout(const std::function<void()> &act)
    {
        // Set by runModal once the box became the active window; a run that never saw it active
        // fails the case.
        bool active = false;
        const bool handled = runModal(
            this, [] { return static_cast<QDialog *>(box()); }, [] { return App()->_AideApropos_Action(); }, act,
            [] { return static_cast<QAbstractButton *>(box()->PBOk()); }, active);
        // QVERIFY returns from the function it sits in, which would not compile in a function
        // returning bool; inside a void lambda a failure marks the case failed while runAbout
        // still returns the command's result.
        [&] { QVERIFY(active); }();
        return handled;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Replaces opening on the desktop with recording, so link clicks leave the addresses in
        // opened and nothing is launched.
        UrlOpenerSeam::setOpener([this](const QString &url) { opened.append(url); });
        // Start-up and the Open sequence run once for every case, so the addresses the start-up
        // found are still there for the first case.
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void cleanupTestCase() { UrlOpenerSeam::setOpener({}); }

    void init()
    {
        // Each case starts with no boxes, no addresses and the English texts; the data-driven
        // cases then apply their own language.
        boxes.clear();
        opened.clear();
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
    }

    // On this machine: the start-up found a real address other than the loopback one, or,
    // with no usable interface, the placeholder; never 127.0.0.1.
    void startUpFoundARealAddressOrThePlaceholder()
    {
        QVERIFY(!App()->IPAdress.isEmpty());
        QVERIFY(!App()->IPAdress.startsWith(QStringLiteral("127.")));
        QString expected = QStringLiteral("???.???.???.???");
        if (NetworkInterfaces::isConnected()) {
            for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
                if (!i.flags().testFlag(QNetworkInterface::IsUp) || !i.flags().testFlag(QNetworkInterface::IsRunning)
                    || i.flags().testFlag(QNetworkInterface::IsLoopBack))
                    continue;
                bool found = false;
                for (const QNetworkAddressEntry &a : i.addressEntries()) {
                    if (a.ip().protocol() == QAbstractSocket::IPv4Protocol && a.ip().toString() != "0.0.0.0") {
                        expected = a.ip().toString();
                        found = true;
                        break;
                    }
                }
                if (found)
                    break;
            }
        }
        QCOMPARE(App()->IPAdress, expected);
        QVERIFY(!box()->isVisible());
    }

    void networkAddresses_data()
    {
        QTest::addColumn<QList<Interface>>("interfaces");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("linkShown");
        // The placeholders of address, MAC and mask come together: a row either takes all three
        // from one interface or shows all three placeholders.
        const QString noIp = QStringLiteral("???.???.???.???"), noMac = QStringLiteral("XX:XX:XX:XX:XX:XX"),
                      noMask = QStringLiteral("XXX.XXX.XXX.0");
        QTest::newRow("no interface, no connection") << QList<Interface>{} << false << false << noIp << noMac << noMask << false;
        // linkShown follows only the connection: here no address is found, yet the web link and
        // its invitation are shown because the network is reported connected.
        QTest::newRow("no interface, connected") << QList<Interface>{} << true << false << noIp << noMac << noMask << true;
        QTest::newRow("0.0.0.0 first, then a real one")
            << QList<Interface>{iface("0.0.0.0", true, false, "11:11:11:11:11:11"), iface("192.168.1.20", true, false, "22:22:22:22:22:22", "255.255.0.0")}
            << true << false << "192.168.1.20" << "22:22:22:22:22:22" << "255.255.0.0" << true;
        QTest::newRow("loopback first is skipped")
            << QList<Interface>{iface("127.0.0.1", true, true, "00:00:00:00:00:00", "255.0.0.0"), iface("10.0.0.7")}
            << true << false << "10.0.0.7" << "52:54:00:12:34:56" << "255.255.255.0" << true;
        QTest::newRow("an interface that is down is skipped")
            << QList<Interface>{iface("10.1.1.1", false, false, "33:33:33:33:33:33"), iface("10.0.0.8")}
            << true << false << "10.0.0.8" << "52:54:00:12:34:56" << "255.255.255.0" << true;
        QTest::newRow("an interface with no address is skipped")
            << QList<Interface>{iface(QString(), true, false, "44:44:44:44:44:44", QString()), iface("172.16.0.3")}
            << true << false << "172.16.0.3" << "52:54:00:12:34:56" << "255.255.255.0" << true;
        QTest::newRow("only interfaces with no address")
            << QList<Interface>{iface(QString(), true, false, "44:44:44:44:44:44", QString())}
            << true << false << noIp << noMac << noMask << true;
        // The loopback interface is skipped even though it is up, so nothing is found and, with no
        // connection, the link is hidden too.
        QTest::newRow("only the loopback one")
            << QList<Interface>{iface("127.0.0.1", true, true)} << false << false << noIp << noMac << noMask << false;
        QTest::newRow("a real address but no connection")
            << QList<Interface>{iface("192.168.1.20")} << false << false << noIp << noMac << noMask << false;
        // The provider throws; the expected result is the placeholders with the link still shown,
        // and no message box, as checked below.
        QTest::newRow("interfaces unreadable, connected")
            << QList<Interface>{} << true << true << noIp << noMac << noMask << true;
    }
    void networkAddresses()
    {
        QFETCH(QList<Interface>, interfaces);
        QFETCH(bool, connected);
        QFETCH(bool, failing);
        QFETCH(QString, ip);
        QFETCH(QString, mac);
        QFETCH(QString, mask);
        QFETCH(bool, linkShown);
        {
            FakeNetwork network(interfaces, connected, failing);
            // Runs inside the scope so the fakes are gone before any comparison; the box's labels
            // are updated by this call without the box being shown.
            App()->GetNetworkInterface();
        }
        QCOMPARE(App()->IPAdress, ip);
        QCOMPARE(App()->MACAdress, mac);
        QCOMPARE(App()->SubnetMask, mask);
        // isHidden is used because the box is not on screen, where isVisible would be false
        // whatever the labels' own state.
        QCOMPARE(!box()->STURL()->isHidden(), linkShown);
        QCOMPARE(!box()->STUpdate()->isHidden(), linkShown);
        QVERIFY(!box()->isVisible());
        QVERIFY(boxes.boxes.isEmpty());

        // The box shows the address found, not a fresh one; the mail link stays.
        QString local;
        bool mailShown = false, webShown = false;
        QVERIFY(runAbout([&] {
            local = box()->STLocalIP()->text();
            mailShown = box()->STmailName()->isVisible() && box()->STemailTo()->isVisible();
            webShown = box()->STURL()->isVisible() && box()->STUpdate()->isVisible();
        }));
        // The label joins its caption and the address with no space between them.
        QCOMPARE(local, QStringLiteral("Local IP adress:") + ip);
        QVERIFY(mailShown);
        QCOMPARE(webShown, linkShown);
    }

    // What the box shows, in English and French, and its geometry, the same at every
    // opening.
    void showsItsTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("invitation");
        QTest::addColumn<QString>("mailInvitation");
        QTest::newRow("English") << 0 << "About Velantoris..." << "Version " << "For updates, visit the site:"
                                 << "Suggestions and comments, write to:";
        QTest::newRow("French") << 1 << "À propos de Velantoris..." << "Version "
                                << "Pour les mises à jour visiter le site:" << "Suggestions et remarques, écrivez à:";
        QTest::newRow("German") << 2 << "Über Velantoris..." << "Version" << "Für die Aktualisierung besuchen der Website:"
                                << "Anregungen und Anmerkungen schreiben Sie bitte an:";
    }
    void showsItsTexts()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, version);
        QFETCH(QString, invitation);
        QFETCH(QString, mailInvitation);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        // Two openings in a row must give identical texts and geometry, so whatever the first
        // opening sets is not changed by reopening.
        for (int opening = 1; opening <= 2; ++opening) {
            QString shownTitle, shownVersion, shownInvitation, shownMailTo, about, ok, system, systemName, copyright;
            QRect geometry, okRect, mailRect;
            QVERIFY(runAbout([&] {
                shownTitle = box()->windowTitle();
                shownVersion = box()->STVersion()->text();
                shownInvitation = box()->STUpdate()->text();
                shownMailTo = box()->STemailTo()->text();
                about = box()->EFAbout()->toPlainText();
                ok = box()->PBOk()->text();
                system = box()->STSystem()->text();
                systemName = box()->STSystemName()->text();
                copyright = box()->STCopyright()->text();
                geometry = QRect(QPoint(), box()->size());
                okRect = box()->PBOk()->geometry();
                mailRect = box()->STmailName()->geometry();
            }));
            QCOMPARE(shownTitle, title);
            // The German row's version prefix has no trailing space, so that row expects the
            // number to follow the word directly.
            QCOMPARE(shownVersion, version + QStringLiteral("%1.%2.%3 (Build %4)")
                                                 .arg(VELANTORIS_VERSION_MAJOR).arg(VELANTORIS_VERSION_MINOR)
                                                 .arg(VELANTORIS_VERSION_PATCH).arg(VELANTORIS_BUILD_NUMBER));
            QCOMPARE(shownInvitation, invitation);
            QCOMPARE(shownMailTo, mailInvitation);
            QCOMPARE(about, DivivBasic::AboutStr);
            // The About text holds three line breaks in English and French and four in German.
            QCOMPARE(about.count(u'\n'), language == 2 ? 4 : 3);
            QCOMPARE(ok, QStringLiteral("Ok"));
            QCOMPARE(copyright, DivivBasic::STCopyrightText);
            QVERIFY(!system.isEmpty());
            QVERIFY(system.contains(QSysInfo::kernelVersion()));
            QCOMPARE(systemName, QSysInfo::prettyProductName());
            // The box has a fixed size of 342 by 517, with Ok at (131, 477), 80 by 20, and the
            // mail link's top at 395, in every language.
            QCOMPARE(geometry.size(), QSize(342, 517));
            QCOMPARE(okRect, QRect(131, 477, 80, 20));
            QCOMPARE(mailRect.top(), 395);
        }
    }

    // The links: the pointing hand over them, the arrow again outside; a click hands the
    // address to the desktop and the box stays open.
    void linksOpenTheirAddresses()
    {
        bool stillOpen = false;
        // Each starts as the opposite of what is expected, so an action that never ran fails the
        // comparisons below instead of passing on defaults.
        Qt::CursorShape overWeb = Qt::ArrowCursor, afterWeb = Qt::PointingHandCursor, overMail = Qt::ArrowCursor;
        QVERIFY(runAbout([&] {
            sendEnter(box()->STURL());
            overWeb = box()->STURL()->cursor().shape();
            sendLeave(box()->STURL());
            afterWeb = box()->STURL()->cursor().shape();
            sendEnter(box()->STmailName());
            overMail = box()->STmailName()->cursor().shape();
            // The web link is clicked first and the mail link second, which is why opened must
            // hold the site address before the mail address.
            QTest::mouseClick(box()->STURL(), Qt::LeftButton);
            QTest::mouseClick(box()->STmailName(), Qt::LeftButton);
            stillOpen = box()->isVisible();
        }));
        QCOMPARE(overWeb, Qt::PointingHandCursor);
        QCOMPARE(afterWeb, Qt::ArrowCursor);
        QCOMPARE(overMail, Qt::PointingHandCursor);
        QVERIFY(stillOpen);
        QCOMPARE(opened, (QStringList{DivivBasic::KetvoSiteURL, DivivBasic::KetvoSiteMail}));
        QVERIFY(DivivBasic::KetvoSiteURL.endsWith(QStringLiteral("/index.html")));
        QVERIFY(DivivBasic::KetvoSiteMail.startsWith(QStringLiteral("mailto:")));
        QCOMPARE(box()->STmailName()->font().underline(), true);
    }

    // Closed with its close box, the box ends; the next command shows a new one built from
    // the layout: web link shown, the layout's invitation and mail link, until the
    // language is applied again.
    void closedByItsCloseBoxComesBackFromTheLayout()
    {
        {
            // With no connection the web link is hidden on the existing box, so the new box
            // showing it proves it was built afresh, not reused.
            FakeNetwork offline({}, false);
            App()->GetNetworkInterface();
        }
        QPointer<Velantoris::AboutDlg> first = box();
        QVERIFY(first->STURL()->isHidden());
        first->show();
        QVERIFY(first->close());
        // Deletion is deferred to the event loop, so the guarded pointer is polled until it
        // becomes null.
        QTRY_VERIFY(first.isNull());
        QString mailTo, mailName;
        bool web = false;
        QVERIFY(runAbout([&] {
            mailTo = box()->STemailTo()->text();
            mailName = box()->STmailName()->text();
            web = box()->STURL()->isVisible();
        }));
        // The new box carries the layout's German mail invitation and mail name although init
        // applied English; applying the language again replaces both with the English texts.
        QCOMPARE(mailTo, QStringLiteral("Anregungen und Anmerkungen schreiben Sie bitte an:"));
        QCOMPARE(mailName, QStringLiteral("Brunelvast"));
        QVERIFY(web);
        DivivBasic::SetLangage();
        QCOMPARE(box()->STemailTo()->text(), QStringLiteral("Suggestions and comments, write to:"));
        QVERIFY(box()->STmailName()->text() != QStringLiteral("Brunelvast"));
    }

    // The box opens with the focus on Ok, so that Return closes it: a new box, and a box
    // whose About text the user typed in last time (which stays editable).
    void returnPressesOk_data()
    {
        QTest::addColumn<bool>("typedInTheText");
        QTest::newRow("new box") << false;
        QTest::newRow("typed in the text last time") << true;
    }
    void returnPressesOk()
    {
        QFETCH(bool, typedInTheText);
        // This branch keeps the same box, leaving typed text in its About field; the second
        // opening must still show AboutStr, as compared at the end.
        if (typedInTheText) {
            QString edited;
            QVERIFY(runAbout([&] {
                box()->EFAbout()->setFocus();
                QTest::keyClicks(box()->EFAbout(), QStringLiteral("typed"));
                edited = box()->EFAbout()->toPlainText();
            }));
            QVERIFY(edited.contains(QStringLiteral("typed")));
        } else {
            // This branch destroys the existing box, so the second opening meets a box built new.
            QPointer<Velantoris::AboutDlg> old = box();
            old->show();
            QVERIFY(old->close());
            QTRY_VERIFY(old.isNull());
        }
        QWidget *focused = nullptr;
        bool closedByReturn = false;
        QString about;
        QVERIFY(runAbout([&] {
            // If nothing has the focus no key is sent, the box stays open until runModal presses
            // Ok, and the comparisons below fail.
            focused = QApplication::focusWidget();
            if (focused)
                QTest::keyClick(focused, Qt::Key_Return);
            closedByReturn = !box()->isVisible();
            about = box()->EFAbout()->toPlainText();
        }));
        QCOMPARE(focused, static_cast<QWidget *>(box()->PBOk()));
        QVERIFY(closedByReturn);
        QCOMPARE(about, DivivBasic::AboutStr);
    }

    // Help: the no-help text of the language, with the note icon and no title.
    void helpSaysThereIsNoHelp_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << 0 << "Help is not available for this program.";
        QTest::newRow("French") << 1 << "L'aide n'est pas disponible pour ce programme.";
        QTest::newRow("German") << 2 << "Hilfe ist nicht für dieses Programm zur Verfügung.";
    }
    void helpSaysThereIsNoHelp()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        // The Help command returns true and raises exactly one box, in the language just applied.
        QVERIFY(App()->_AideHelp_Action());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, text);
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconNote));
        QCOMPARE(boxes.boxes.first().title, QString());
    }

    void dateTimeText_data()
    {
        QTest::addColumn<QString>("kind");
        // A format of -1 marks the rows whose kind must give an empty text.
        QTest::addColumn<int>("format"); // -1: empty
        // Kinds are matched regardless of case: LONG and long both give the long date format.
        QTest::newRow("LONG") << "LONG" << int(QLocale::LongFormat);
        QTest::newRow("long") << "long" << int(QLocale::LongFormat);
        QTest::newRow("Short") << "Short" << int(QLocale::ShortFormat);
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("other word") << "medium" << -1;
    }
    void dateTimeText()
    {
        QFETCH(QString, kind);
        QFETCH(int, format);
        const QString text = Velantoris::App::GetDateTimeStr(kind);
        if (format < 0) {
            QVERIFY(text.isEmpty());
            return;
        }
        // The expected date is formatted with the system locale, as the tested text is read to
        // begin with it.
        const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::FormatType(format));
        // Around midnight the date may have turned between the two readings.
        QVERIFY2(text.startsWith(date + QLatin1Char(' ')) || QTime::currentTime() < QTime(0, 0, 5), qPrintable(text));
        // Past the date and its space the text must hold more than five characters, room for a
        // time.
        QVERIFY(text.size() > date.size() + 5);
    }
};

VELANTORIS_APP_TEST_MAIN(AboutDlgTest)

#include "AboutDlgTest.moc"
