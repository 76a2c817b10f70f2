// Every fixed-size label, button, check box and popup of the main window and the dialogs
// shows its text whole, in English, French and German, and with a larger desktop font. The
// splash window's texts stand whole and apart, also at the scale factors of high-resolution
// screens.
// (The update description dialog starts its page download when shown, and is left out.)
#include "app/App.h"
#include "app/MW.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "localisation/AboutDlg.h"
#include "localisation/DivivBasic.h"
#include "localisation/PrefsDlg.h"
#include "localisation/WRecents.h"
#include "localisation/WTextSize.h"
#include "platform/widgets/ListBox.h"
#include "update/WLoadUpdate.h"
#include "support/AppTestMain.h"
#include "support/DrawnTexts.h"
#include "support/MessageBoxRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

namespace {

// The room the style draws the control's text in, and the text.
std::pair<QRect, QString> textRoom(QWidget *w)
{
    QStyle *style = w->style();
    if (auto *label = qobject_cast<QLabel *>(w))
        return {label->contentsRect(), label->text()};
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return {style->subElementRect(QStyle::SE_CheckBoxContents, &option, box), box->text()};
    }
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        return {style->subElementRect(QStyle::SE_PushButtonContents, &option, button), button->text()};
    }
    if (auto *popup = qobject_cast<QComboBox *>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(popup);
        option.frame = popup->hasFrame();
        option.subControls = QStyle::SC_All;
        return {style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popup),
                popup->currentText()};
    }
    return {};
}

// The controls of the window whose text does not fit, each with its text and widths.
QStringList misfits(QWidget *window)
{
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const auto [room, text] = textRoom(w);
        if (text.isEmpty())
            continue;
        // A button's "&" marks its shortcut letter and is not drawn.
        const QString drawn = qobject_cast<QAbstractButton *>(w) ? QString(text).remove(QLatin1Char('&')) : text;
        const int needed = QFontMetrics(w->font()).horizontalAdvance(drawn);
        if (needed > room.width())
            found.append(QStringLiteral("%1 \"%2\" at %3 pt needs %4 pixels, has %5")
                             .arg(w->objectName(), text)
                             .arg(w->font().pointSize())
                             .arg(needed)
                             .arg(room.width()));
    }
    return found;
}

// Shows the dialog as its command does, so that it takes its texts, and looks at it.
QStringList misfitsOfDialog(QWidget *dialog)
{
    dialog->show();
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog))
        return {dialog->objectName() + QStringLiteral(" did not become active")};
    QStringList found = misfits(dialog);
    dialog->hide();
    return found;
}

// The splash window as the start-up shows it in the current language: each text whole in
// its label (neither cut nor wrapped into more lines than the label holds), and the welcome
// text clear of the hint.
QStringList misfitsOfSplash()
{
    Velantoris::SplashScreen *splash = SplashScreen();
    splash->setVisible(false);
    splash->STSplash()->setText(DivivBasic::StrWelcome + QLatin1Char('\n') + Velantoris::App::TitleText() + QStringLiteral(" !"));
    splash->STInfos()->setText(DivivBasic::StrToStart);
    splash->setVisible(true);
    if (!QTest::qWaitForWindowExposed(splash))
        return {QStringLiteral("the splash window was not shown")};
    QStringList found;
    QList<QRect> drawn;
    for (QLabel *label : {splash->STSplash(), splash->STInfos()}) {
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect room = label->contentsRect();
        const QRect text = QFontMetrics(label->font()).boundingRect(room, flags, label->text());
        if (!room.contains(text))
            found.append(QStringLiteral("%1 \"%2\" at %3 pt needs %4 x %5 pixels, has %6 x %7")
                             .arg(label->objectName(), label->text())
                             .arg(label->font().pointSize())
                             .arg(text.width())
                             .arg(text.height())
                             .arg(room.width())
                             .arg(room.height()));
        drawn.append(QRect(label->mapTo(splash, text.topLeft()), text.size()));
    }
    if (drawn[0].intersects(drawn[1]))
        found.append(QStringLiteral("the welcome text, rows %1 to %2, runs into the hint, rows %3 to %4")
                         .arg(drawn[0].top())
                         .arg(drawn[0].bottom())
                         .arg(drawn[1].top())
                         .arg(drawn[1].bottom()));
    splash->setVisible(false);
    return found;
}

const char *const languageTags[] = {"en", "fr", "de"};

} // namespace

class TextsFitTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QFont m_desktopFont;

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        m_desktopFont = QApplication::font();
    }

    void cleanup() { QApplication::setFont(m_desktopFont); }

    void everyTextFits_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("fontGrowth"); // points added to the desktop font
        for (int growth : {0, 4})
            for (int language : {0, 1, 2})
                QTest::addRow("%s, desktop font +%d", languageTags[language], growth) << language << growth;
    }
    void everyTextFits()
    {
        QFETCH(int, language);
        QFETCH(int, fontGrowth);
        QFont font = m_desktopFont;
        font.setPointSize(QFontInfo(m_desktopFont).pointSize() + fontGrowth);
        QApplication::setFont(font);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();

        // The main window: the voice label of a voice with a long name, the status line
        // after a reading was stopped.
        Velantoris::MW *mw = MW();
        ListBox *voices = mw->LBVoice();
        qint32 caribbean = -1;
        for (qint32 row = 0; row < voices->ListCount(); ++row)
            if (voices->Cell(row, 1) == QLatin1String("en-029"))
                caribbean = row;
        QVERIFY2(caribbean >= 0, "no Caribbean English voice installed");
        mw->SetTheLangage(caribbean, true);
        mw->MacSpeech_didFinishSpeaking(false);
        QStringList found = misfits(mw);

        // The preferences dialog shows the same voice in its popup.
        ::PrefsDlg()->SpeechIndex = caribbean;
        found += misfitsOfDialog(::PrefsDlg());
        found += misfitsOfDialog(::AboutDlg());
        found += misfitsOfDialog(::WTextSize());
        found += misfitsOfDialog(::WRecents());
        found += misfitsOfDialog(::WLoadUpdate());
        found += misfitsOfSplash();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }

    // The splash window at the scale factors of high-resolution screens. A scale factor is
    // the process's own: the rows of another factor run in a child started at that factor.
    void theSplashFitsAtEveryScale_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 1.5, 2.0})
            for (int language : {0, 1, 2})
                QTest::addRow("%s, scale factor %g", languageTags[language], scale) << language << scale;
    }
    void theSplashFitsAtEveryScale()
    {
        QFETCH(int, language);
        QFETCH(double, scale);
        if (!qFuzzyCompare(qApp->devicePixelRatio(), scale)) {
            QTemporaryDir home;
            QVERIFY(home.isValid());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("theSplashFitsAtEveryScale:") + QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY2(child.waitForFinished(120000), "the child at that scale factor did not end");
            const QString output = QString::fromLocal8Bit(child.readAll());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
            QVERIFY2(output.contains(QLatin1String("PASS   : TextsFitTest::theSplashFitsAtEveryScale")), qPrintable(output));
            return;
        }
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        const QStringList found = misfitsOfSplash();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }

    // The voice list's rows stay 20 pixels high whatever the desktop font: every name shown
    // is drawn inside its own row, in a font no taller than the row, and in the desktop's
    // own size when that is small enough.
    void voiceNamesFitTheirRows_data()
    {
        QTest::addColumn<int>("points"); // the desktop font's size; 0: as it is
        QTest::newRow("desktop font as it is") << 0;
        QTest::newRow("desktop font 18 pt") << 18;
        QTest::newRow("desktop font 36 pt") << 36;
    }
    void voiceNamesFitTheirRows()
    {
        QFETCH(int, points);
        QFont font = m_desktopFont;
        if (points > 0)
            font.setPointSize(points);
        QApplication::setFont(font);
        const bool desktopFits = QFontMetrics(font).height() <= 20;

        ListBox *voices = MW()->LBVoice();
        // The new desktop font reaches the windows through the event loop.
        QTRY_COMPARE(voices->font().pointSizeF(), font.pointSizeF());
        QCOMPARE(voices->RowHeight(), 20);
        DrawnTexts drawn(voices->size());
        voices->render(&drawn);

        const QPoint viewport = voices->viewport()->geometry().topLeft();
        int rowsShown = 0;
        QStringList faults;
        for (qint32 row = 0; row < voices->ListCount(); ++row) {
            const QRect rect = voices->visualItemRect(voices->topLevelItem(row)).translated(viewport);
            if (!rect.intersects(voices->viewport()->geometry()))
                continue;
            ++rowsShown;
            QCOMPARE(rect.height(), 20);
            const QString name = voices->Cell(row, 0);
            const DrawnTexts::Text *text = nullptr;
            for (const DrawnTexts::Text &t : drawn.texts())
                if (t.baseline.y() > rect.top() && t.baseline.y() <= rect.bottom() + 1)
                    text = &t;
            if (!text) {
                faults.append(QStringLiteral("row %1 \"%2\": nothing drawn").arg(row).arg(name));
                continue;
            }
            // The name whole, or its start when the row is too narrow.
            const QString shown = text->text.endsWith(QChar(0x2026)) ? text->text.chopped(1) : text->text;
            if (!name.startsWith(shown) || shown.isEmpty())
                faults.append(QStringLiteral("row %1 \"%2\": drew \"%3\"").arg(row).arg(name, text->text));
            const QFontMetricsF metrics(text->font);
            const qreal top = text->baseline.y() - metrics.ascent();
            const qreal bottom = text->baseline.y() + metrics.descent();
            if (metrics.height() > rect.height() || top < rect.top() || bottom > rect.bottom() + 1)
                faults.append(QStringLiteral("row %1 \"%2\" at %3 pt: %4 to %5 in a row from %6 to %7")
                                  .arg(row)
                                  .arg(name)
                                  .arg(QFontInfo(text->font).pointSize())
                                  .arg(top)
                                  .arg(bottom)
                                  .arg(rect.top())
                                  .arg(rect.bottom() + 1));
            if (desktopFits && QFontInfo(text->font).pointSize() != QFontInfo(font).pointSize())
                faults.append(QStringLiteral("row %1 \"%2\" shrunk to %3 pt though the desktop's %4 pt fits")
                                  .arg(row)
                                  .arg(name)
                                  .arg(QFontInfo(text->font).pointSize())
                                  .arg(QFontInfo(font).pointSize()));
        }
        QVERIFY(rowsShown >= 10);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }
};

VELANTORIS_APP_TEST_MAIN(TextsFitTest)

#include "TextsFitTest.moc"
