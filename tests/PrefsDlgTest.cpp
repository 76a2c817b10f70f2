// The preferences dialog as the user meets it through the Preferences command: the rows of
// its two popups, the live switch of the language, the audition of a voice on the sound
// server, what Ok stores and Cancel restores, and what the next start reads back; and
// start-ups with a preferences file naming a voice or a language that does not exist.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "localisation/PrefsDlg.h"
#include "platform/system/ProcessEnd.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/PopupMenu.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalRun.h"
#include "support/MonitorRecorder.h"
#include "support/PreferencesFileLines.h"
#include "support/UserChoice.h"
#include "update/SparkleModule.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
// Set for the second process of the restart cases: it starts the application and prints
// what it found.
const char kReportVariable[] = "PREFSDLGTEST_REPORT";

Velantoris::PrefsDlg *dlg() { return ::PrefsDlg(); }

QStringList rows(const PopupMenu *p)
{
    QStringList r;
    for (int i = 0; i < p->count(); ++i)
        r.append(p->itemText(i));
    return r;
}

QStringList voiceNames()
{
    QStringList names;
    for (int i = 0; i < MW()->LBVoice()->ListCount(); ++i)
        names.append(MW()->LBVoice()->Cell(i, 0));
    return names;
}

// What a start with the current home's preferences file gives, one "name=value" a line.
QMap<QString, QString> startAgain()
{
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kReportVariable), QStringLiteral("1"));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(), {});
    QMap<QString, QString> report;
    if (!second.waitForFinished(60000) || second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
        return report;
    const QStringList lines = QString::fromUtf8(second.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            report.insert(line.left(eq), line.mid(eq + 1));
    }
    return report;
}

int reportStart()
{
    MessageBoxRecorder boxes;
    Velantoris::StartUpRoutine(*App());
    App()->Event_Open();
    QTextStream out(stdout);
    out << "boxes=" << boxes.boxTexts().join(u'|') << '\n'
        << "langage=" << DivivBasic::Langage << '\n'
        << "automatic=" << int(AutoLangModule::Automatic) << '\n'
        << "row=" << DivivMabo::LangageIndex << '\n'
        << "selected=" << MW()->LBVoice()->ListIndex() << '\n'
        << "voice=" << MW()->LangueID << '\n'
        << "check=" << int(SparkleModule::CheckAtStart) << '\n'
        << "file=" << notNil(FichierMenu())->text() << '\n';
    // What the dialog shows at its next opening.
    ::PrefsDlg()->SpeechIndex = DivivMabo::LangageIndex;
    ::PrefsDlg()->Init();
    out << "popup=" << ::PrefsDlg()->PPLangage()->currentIndex() << '\n'
        << "voicePopup=" << ::PrefsDlg()->PPVoice()->currentIndex() << '\n';
    return 0;
}
} // namespace

class PrefsDlgTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

    // Runs the Preferences command; inside its modal run, once the dialog is active, acts
    // and then leaves with Ok or Cancel. Returns the command's result.
    bool runPrefs(const std::function<void()> &act, bool ok)
    {
        bool active = false;
        const bool handled = runModal(
            this, [] { return static_cast<QDialog *>(dlg()); }, [] { return App()->_AidePreferences_Action(); }, act,
            [ok] { return static_cast<QAbstractButton *>(ok ? dlg()->PBOk() : dlg()->PBCancel()); }, active);
        [&] { QVERIFY(active); }();
        return handled;
    }

    static void choose(PopupMenu *popup, int row) { QVERIFY(chooseRow(popup, row)); }

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(MW()->LBVoice()->ListCount() > 3);
    }

    void init()
    {
        boxes.clear();
        AutoLangModule::Automatic = false;
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
    }

    // The dialog exists, hidden, from the start-up on; the command shows it modally, with
    // the four language rows in the current language, the voices of the main list in its
    // order, the current choices selected and the controls in their places.
    void opensWithTheCurrentChoices()
    {
        QVERIFY(!dlg()->isVisible());
        DivivMabo::LangageIndex = 2;
        SparkleModule::CheckAtStart = true;
        QStringList langages, voices;
        int langageRow = -1, voiceRow = -1;
        bool checked = false, modal = false;
        QRect label, popup, update;
        bool orientationShown = true;
        const bool handled = runPrefs([&] {
            langages = rows(dlg()->PPLangage());
            voices = rows(dlg()->PPVoice());
            langageRow = dlg()->PPLangage()->currentIndex();
            voiceRow = dlg()->PPVoice()->currentIndex();
            checked = dlg()->CBUpdAtStart()->isChecked();
            modal = dlg()->isModal();
            label = dlg()->STLangage()->geometry();
            popup = dlg()->PPLangage()->geometry();
            update = dlg()->CBUpdAtStart()->geometry();
            orientationShown = dlg()->STOrientation()->isVisible() || dlg()->CBPortrait()->isVisible()
                || dlg()->CBLandscape()->isVisible();
        }, false);
        QVERIFY(!handled); // the command reports itself as not handled, as laid down
        QVERIFY(modal);
        QCOMPARE(langages, (QStringList{"Automatic", "English", "French", "German"}));
        QCOMPARE(langageRow, 1);
        QCOMPARE(voices, voiceNames());
        QCOMPARE(voiceRow, 2);
        QVERIFY(checked);
        QVERIFY(label.left() == 116 || label.left() == 117);
        QCOMPARE(label.top(), 44);
        QCOMPARE(popup, QRect(128, 68, 120, 20));
        QCOMPARE(update.topLeft(), QPoint(35, 14));
        QVERIFY(!orientationShown);
        QCOMPARE(dlg()->size(), QSize(539, 209));
        QVERIFY(boxes.boxes.isEmpty());
        SparkleModule::CheckAtStart = false;
    }

    // Picking French switches the menus and the dialog at once; Cancel brings the language
    // held before back, but the choice of a fixed language stays.
    void languageSwitchesAtOnceAndCancelRestoresIt()
    {
        AutoLangModule::Automatic = true;
        QString title, cancel, label, voice, file;
        QStringList langages;
        int selected = -1;
        runPrefs([&] {
            choose(dlg()->PPLangage(), 2);
            title = dlg()->windowTitle();
            cancel = dlg()->PBCancel()->text();
            label = dlg()->STLangage()->text();
            voice = dlg()->LabelVoice()->text();
            langages = rows(dlg()->PPLangage());
            selected = dlg()->PPLangage()->currentIndex();
            file = FichierMenu()->text();
        }, false);
        QCOMPARE(title, QStringLiteral("Préférences"));
        QCOMPARE(cancel, QStringLiteral("Annuler"));
        QCOMPARE(label, QStringLiteral("Choix du langage"));
        QCOMPARE(voice, QStringLiteral("Voix"));
        QCOMPARE(langages, (QStringList{"Automatique", "Anglais", "Français", "Allemand"}));
        QCOMPARE(selected, 2);
        QCOMPARE(file, QStringLiteral("&Fichier"));
        // Cancel: English again, and the automatic choice is left off.
        QCOMPARE(DivivBasic::Langage, 0);
        QCOMPARE(FichierMenu()->text(), QStringLiteral("File"));
        QCOMPARE(DivivBasic::PrefsDlgTitle, QStringLiteral("Preferences"));
        QVERIFY(!AutoLangModule::Automatic);
        dlg()->Init();
        QCOMPARE(dlg()->PPLangage()->currentIndex(), 1);
    }

    // Row 0 follows the system: the language the system gives (English here), and row 0
    // stays selected.
    void automaticRowTakesTheSystemLanguage()
    {
        DivivBasic::Langage = 2;
        DivivBasic::SetLangage();
        int selected = -1;
        runPrefs([&] {
            choose(dlg()->PPLangage(), 0);
            selected = dlg()->PPLangage()->currentIndex();
        }, true);
        QCOMPARE(selected, 0);
        QVERIFY(AutoLangModule::Automatic);
        QCOMPARE(DivivBasic::Langage, AutoLangModule::LangageFromText(AutoLangModule::kAutoLangage()));
    }

    // The language rows are always the four of the current language, and the row of the
    // current choice is selected; a language beyond 2 selects no row, -1 selects row 0.
    void languageRowsAndTheCurrentChoice_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("first");
        QTest::newRow("automatic, German") << 2 << true << 0 << "Automatik";
        QTest::newRow("fixed German") << 2 << false << 3 << "Automatik";
        QTest::newRow("fixed French") << 1 << false << 2 << "Automatique";
        QTest::newRow("fixed English") << 0 << false << 1 << "Automatic";
        QTest::newRow("language 3") << 3 << false << -1 << "Automatic";
        QTest::newRow("language -1") << -1 << false << 0 << "Automatic";
    }
    void languageRowsAndTheCurrentChoice()
    {
        QFETCH(int, language);
        QFETCH(bool, automatic);
        QFETCH(int, row);
        QFETCH(QString, first);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        AutoLangModule::Automatic = automatic;
        AutoLangModule::SetPrefsLangage();
        AutoLangModule::SetPrefsLangage();
        QCOMPARE(dlg()->PPLangage()->count(), 4);
        QCOMPARE(dlg()->PPLangage()->itemText(0), first);
        QCOMPARE(dlg()->PPLangage()->currentIndex(), row);
        QCOMPARE(DivivBasic::Langage, language);
    }

    // Refilling and selecting from code runs no handler: opening the dialog applies no
    // language and speaks nothing, and the language rows never pile up.
    void codeChangesRunNoHandler()
    {
        QSignalSpy spoken(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        DivivMabo::LangageIndex = -1;
        dlg()->SpeechIndex = -1;
        const QString voiceBefore = MW()->MacSpeech->voice();
        AutoLangModule::SetPrefsLangage();
        AutoLangModule::SetPrefsLangage();
        dlg()->Init();
        dlg()->Init();
        QCOMPARE(dlg()->PPLangage()->count(), 4);
        QCOMPARE(dlg()->PPVoice()->currentIndex(), -1);
        QCOMPARE(DivivBasic::Langage, 0);
        QVERIFY(!MW()->MacSpeech->isSpeaking());
        QCOMPARE(MW()->MacSpeech->voice(), voiceBefore);
        QTest::qWait(200);
        QCOMPARE(spoken.count(), 0);
        // The first activation raised the stored row from -1 to 0.
        QCOMPARE(DivivMabo::LangageIndex, 0);
    }

    // Choosing a voice auditions it with the greeting on the sound server; choosing the
    // row already selected says nothing.
    void choosingAVoiceAuditionsIt()
    {
        DivivMabo::LangageIndex = 0;
        const int row = 3;
        const QString identifier = MW()->LBVoice()->CellTag(row, 0).toString();
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        QString voice;
        bool heardToTheEnd = false;
        runPrefs([&] {
            choose(dlg()->PPVoice(), row);
            voice = MW()->MacSpeech->voice();
            heardToTheEnd = finished.wait(20000) || finished.count() > 0;
        }, false);
        QVERIFY(recorder.stop());
        QCOMPARE(voice, identifier);
        QVERIFY(heardToTheEnd);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY2(recorder.peakAmplitude() > 3000, qPrintable(QString::number(recorder.peakAmplitude())));
        QVERIFY2(recorder.nonSilentMs() >= 300, qPrintable(QString::number(recorder.nonSilentMs())));
        // Cancel keeps the auditioned voice on the synthesizer, the stored row unchanged.
        QCOMPARE(DivivMabo::LangageIndex, 0);
        QCOMPARE(MW()->MacSpeech->voice(), identifier);

        finished.clear();
        runPrefs([&] {
            // Row 0, the stored row, is already selected: choosing it again is no change.
            choose(dlg()->PPVoice(), 0);
            QVERIFY(!MW()->MacSpeech->isSpeaking());
        }, false);
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
    }

    // Ok with another voice: that voice becomes the main window's, selected and scrolled to
    // the top of the list, and the next start chooses it again.
    void okWithAnotherVoiceMakesItTheMainVoice()
    {
        DivivMabo::LangageIndex = 0;
        QVERIFY(App()->WritePreferences());
        const int row = 5;
        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        runPrefs([&] { choose(dlg()->PPVoice(), row); }, true);
        QCOMPARE(DivivMabo::LangageIndex, row);
        QCOMPARE(MW()->LBVoice()->ListIndex(), row);
        QCOMPARE(MW()->LBVoice()->ScrollPosition(), row);
        QCOMPARE(MW()->LangueID, MW()->LBVoice()->CellTag(row, 0).toString());
        QTRY_VERIFY_WITH_TIMEOUT(!MW()->MacSpeech->isSpeaking(), 20000);
        const auto report = startAgain();
        QCOMPARE(report.value("boxes"), QString());
        QCOMPARE(report.value("row"), QString::number(row));
        QCOMPARE(report.value("selected"), QString::number(row));
    }

    // Ok with the voice unchanged rewrites the file with the language, the automatic choice
    // and the update choice; the next start shows them.
    void okStoresTheChoicesForTheNextStart()
    {
        DivivMabo::LangageIndex = 1;
        SparkleModule::CheckAtStart = false;
        runPrefs([&] {
            choose(dlg()->PPLangage(), 3);
            QTest::mouseClick(dlg()->CBUpdAtStart(), Qt::LeftButton);
        }, true);
        QCOMPARE(DivivBasic::Langage, 2);
        QVERIFY(!AutoLangModule::Automatic);
        QVERIFY(SparkleModule::CheckAtStart);
        QCOMPARE(DivivMabo::LangageIndex, 1);
        const auto report = startAgain();
        QCOMPARE(report.value("boxes"), QString());
        QCOMPARE(report.value("langage"), QStringLiteral("2"));
        QCOMPARE(report.value("automatic"), QStringLiteral("0"));
        QCOMPARE(report.value("check"), QStringLiteral("1"));
        QCOMPARE(report.value("row"), QStringLiteral("1"));
        QCOMPARE(report.value("selected"), QStringLiteral("1"));
        QCOMPARE(report.value("file"), QStringLiteral("Ablage"));
        QCOMPARE(report.value("popup"), QStringLiteral("3"));
        QCOMPARE(report.value("voicePopup"), QStringLiteral("1"));
        SparkleModule::CheckAtStart = false;
    }

    // No voice ever chosen: Ok without touching the voice gives -1 back and writes it; the
    // update box left alone is not changed by Cancel.
    void noVoiceEverChosen()
    {
        DivivMabo::LangageIndex = -1;
        runPrefs([] {}, true);
        QCOMPARE(DivivMabo::LangageIndex, -1);
        const auto lines = preferencesFileLines();
        QVERIFY(lines);
        QVERIFY(lines->contains(QStringLiteral("-1")));
        DivivMabo::LangageIndex = -1;
        SparkleModule::CheckAtStart = true;
        runPrefs([] { QTest::mouseClick(dlg()->CBUpdAtStart(), Qt::LeftButton); }, false);
        QCOMPARE(DivivMabo::LangageIndex, -1);
        QVERIFY(SparkleModule::CheckAtStart);
        SparkleModule::CheckAtStart = false;
    }

    // A first start, no voice chosen: Escape, then the dialog again and Ok without touching
    // the voice. No voice is shown as chosen, none is stored, and the next start selects
    // none and greets in none.
    void escapeThenOkKeepsNoVoiceChosen()
    {
        DivivMabo::LangageIndex = -1;
        QVERIFY(App()->WritePreferences());
        runPrefs([] { QTest::keyClick(dlg(), Qt::Key_Escape); }, false);
        QCOMPARE(DivivMabo::LangageIndex, -1);

        QSignalSpy finished(MW()->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        const QString voiceBefore = MW()->MacSpeech->voice();
        int shown = 0;
        runPrefs([&] { shown = dlg()->PPVoice()->currentIndex(); }, true);
        QCOMPARE(shown, -1);
        QCOMPARE(DivivMabo::LangageIndex, -1);
        QVERIFY(!MW()->MacSpeech->isSpeaking());
        QCOMPARE(MW()->MacSpeech->voice(), voiceBefore);
        QCOMPARE(finished.count(), 0);

        const auto report = startAgain();
        QCOMPARE(report.value("boxes"), QString());
        QCOMPARE(report.value("row"), QStringLiteral("-1"));
        QCOMPARE(report.value("selected"), QStringLiteral("-1"));
        QCOMPARE(report.value("voice"), QString());
        QCOMPARE(report.value("voicePopup"), QStringLiteral("-1"));
    }

    // Ok derives the page geometry for the orientation: without a page setup, fixed sizes at
    // 72 dots per inch; with one, its sizes turned as asked. The orientation given comes
    // back unchanged.
    void okDerivesThePageGeometry_data()
    {
        QTest::addColumn<bool>("pageSetup");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("no page setup, portrait") << false << 1 << 559 << 783;
        QTest::newRow("no page setup, landscape") << false << 2 << 783 << 559;
        QTest::newRow("page setup, portrait") << true << 1 << 0 << 0;
        QTest::newRow("page setup, landscape") << true << 2 << 0 << 0;
    }
    void okDerivesThePageGeometry()
    {
        QFETCH(bool, pageSetup);
        QFETCH(int, orientation);
        QFETCH(int, width);
        QFETCH(int, height);
        App()->Orientation = 2;
        App()->DefaultPrinter();
        if (pageSetup && !App()->PrinterExist)
            QSKIP("no page setup can be obtained here");
        App()->PrinterExist = pageSetup;
        App()->Orientation = orientation;
        App()->Longueur = 250.0;
        runPrefs([] {}, true);
        QCOMPARE(App()->Orientation, orientation);
        QCOMPARE(App()->Scale, 0.5);
        QCOMPARE(dlg()->CBPortrait()->isChecked(), orientation == 1);
        if (pageSetup) {
            // The page setup turned as asked, its sizes taken as they are for portrait and
            // crossed for landscape, as the start-up takes them.
            const QPageLayout layout = App()->PtrSp->pageLayout();
            QCOMPARE(layout.orientation(), orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
            const QRectF paint = layout.paintRect(QPageLayout::Point);
            QCOMPARE(App()->HorizontalResolution, App()->PtrSp->resolution());
            QCOMPARE(App()->PrintableWidthInPixels, qint32(orientation == 1 ? paint.width() : paint.height()));
            QCOMPARE(App()->PrintableHeightInPixels, qint32(orientation == 1 ? paint.height() : paint.width()));
        } else {
            QCOMPARE(App()->PrintableWidthInPixels, width);
            QCOMPARE(App()->PrintableHeightInPixels, height);
            QCOMPARE(App()->HorizontalResolution, 72);
            QCOMPARE(App()->VerticalResolution, 72);
        }
        QCOMPARE(App()->HPixelsPerMM, App()->HorizontalResolution / 25.4);
        QCOMPARE(App()->VPixelsPerMM, App()->VerticalResolution / 25.4);
    }

    // Escape is Cancel; the dialog only hides, it is never closed.
    void escapeIsCancel()
    {
        runPrefs([] {
            choose(dlg()->PPLangage(), 2);
            QTest::keyClick(dlg(), Qt::Key_Escape);
        }, false);
        QCOMPARE(DivivBasic::Langage, 0);
        QVERIFY(dlg());
    }

    // A preferences file whose voice row is beyond the installed voices, or whose language
    // is not 0 to 2: no error box at start, no voice chosen, the texts of the system's
    // language, and the dialog opens without selecting a row that does not exist.
    void badValuesInTheFile_data()
    {
        QTest::addColumn<int>("langage");
        QTest::addColumn<int>("voiceRow");
        QTest::addColumn<QString>("expectedRow");
        QTest::addColumn<QString>("expectedPopup");
        QTest::newRow("voice row gone") << 0 << 100000 << "-1" << "1";
        QTest::newRow("language 7") << 7 << 2 << "2" << "-1";
        QTest::newRow("language -1") << -1 << 2 << "2" << "0";
    }
    void badValuesInTheFile()
    {
        QFETCH(int, langage);
        QFETCH(int, voiceRow);
        QFETCH(QString, expectedRow);
        QFETCH(QString, expectedPopup);
        const qint32 keptLangage = DivivBasic::Langage;
        DivivBasic::Langage = langage;
        DivivMabo::LangageIndex = voiceRow;
        AutoLangModule::Automatic = false;
        QVERIFY(App()->WritePreferences());
        DivivBasic::Langage = keptLangage;
        const auto report = startAgain();
        QVERIFY(!report.isEmpty());
        QCOMPARE(report.value("boxes"), QString());
        QCOMPARE(report.value("langage"), QString::number(langage));
        QCOMPARE(report.value("row"), expectedRow);
        QCOMPARE(report.value("selected"), expectedRow);
        QCOMPARE(report.value("file"), QStringLiteral("File"));
        QCOMPARE(report.value("popup"), expectedPopup);
        DivivMabo::LangageIndex = 0;
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        Velantoris::App app(argc, argv);
        if (qEnvironmentVariableIsSet(kReportVariable))
            return reportStart();
        PrefsDlgTest tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, argc, argv);
    }());
}

#include "PrefsDlgTest.moc"
