// The main window as the user meets it: colours, the voice list, the left column, the
// pictures and Save items that follow the text, and choosing a voice.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/StartUp.h"
#include "controls/CombiEditNumStd.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ListBox.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>

// The tests share the one main window made in initTestCase and run in order: the selection of row
// 3 left by choosingAVoice is what the next test deselects, and each test that resizes the window
// puts its size back.
class MWTest : public QObject {
    Q_OBJECT

private:
    // Cleared before each check that counts boxes.boxes.
    MessageBoxRecorder boxes;

    static QColor colourOf(QWidget *w, QPalette::ColorRole role) { return w->palette().color(role); }

    // A click in the list, as the user makes it.
    static void clickRow(ListBox *list, int row)
    {
        // The row is scrolled into view first: the rect of a row outside the viewport would put
        // the click outside it.
        list->scrollToItem(list->topLevelItem(row));
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

private Q_SLOTS:
    // Starts the application and opens its main window as a normal start does; every test below
    // uses that window.
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(MW()->isVisible());
    }

    void colours()
    {
        Velantoris::MW *w = MW();
        QCOMPARE(colourOf(w->centralWidget(), QPalette::Window), QColor(0xFF, 0xCC, 0x66));
        QCOMPARE(w->CouleurDuTexte, QColor(0x00, 0x33, 0xC0));
        QCOMPARE(colourOf(w->LabelLangue(), QPalette::WindowText), QColor(0x00, 0x33, 0xC0));
        QCOMPARE(colourOf(w->Infos(), QPalette::WindowText), QColor(0x00, 0x33, 0xC0));
        QVERIFY(w->LabelLangue()->text().isEmpty());
        QVERIFY(w->Infos()->text().isEmpty());
    }

    // The espeak-ng command line tool's voice list is the reference for the list's content and
    // order.
    void everyVoiceInTheSynthesizersOrder()
    {
        ListBox *list = MW()->LBVoice();
        // The command-line tool lists the same voices as the library, in the same order.
        QProcess espeak;
        espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("--voices")});
        QVERIFY(espeak.waitForFinished(10000));
        QStringList files;
        const QStringList lines = QString::fromUtf8(espeak.readAllStandardOutput()).split('\n');
        // The first line of the tool's output is skipped; simplified() turns runs of spaces into
        // one, so split(' ') gives the fields, and a line's fifth field is its voice file. Lines
        // of fewer than five fields, such as the empty one after the final line break, are
        // skipped.
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.simplified().split(' ');
            if (fields.size() >= 5)
                files << fields.at(4);
        }
        QCOMPARE(list->ListCount(), NSSpeechSynthesizerMBS::availableVoicesCount());
        QCOMPARE(list->ListCount(), files.size());
        for (int i = 0; i < list->ListCount(); ++i) {
            // The identifier is the tag of column 0.
            QCOMPARE(list->CellTag(i, 0).toString(), files.at(i));
            // The identifier stands again in column 5; the age is decimal text.
            QCOMPARE(list->Cell(i, 5), files.at(i));
            bool ok = false;
            list->Cell(i, 2).toInt(&ok);
            QVERIFY(ok);
        }
        // With voices found, the shared state records 20 visible rows and that there are voices.
        QCOMPARE(DivivMabo::NbrVisiblesRows, 20);
        QVERIFY(!DivivMabo::DontHasVoices);
    }

    void leftColumnForTwentyVoicesOrMore()
    {
        Velantoris::MW *w = MW();
        QVERIFY(w->LBVoice()->ListCount() >= 20);
        // The positions the left column takes with 20 voices or more. The volume box is centred in
        // the 246 pixels left of the text area: a width of 100 puts it at x 73.
        QCOMPARE(w->LBVoice()->height(), 400);
        QCOMPARE(w->LabelLangue()->y(), 414);
        QCOMPARE(w->Infos()->y(), 454);
        QCOMPARE(w->CnvsLire()->y(), 484);
        QCOMPARE(w->CnvsStop()->y(), 614);
        QCOMPARE(w->CombiEditNumStd1()->y(), 752);
        QCOMPARE(w->TA()->x(), 246);
        QCOMPARE(w->CnvsStop()->x(), 59);
        QCOMPARE(w->LBVoice()->x(), 61);
        QCOMPARE(w->Infos()->x(), 61);
        QCOMPARE(w->CombiEditNumStd1()->x(), (246 - w->CombiEditNumStd1()->width()) / 2);
        QCOMPARE(w->LabelLangue()->x(), 62);
        QCOMPARE(w->CnvsLire()->x(), 20);
    }

    // The window grows by 100 by 50; the text area grows by exactly that without moving, and the
    // Stop picture keeps its whole geometry.
    void onlyTheTextAreaFollowsTheWindowSize()
    {
        Velantoris::MW *w = MW();
        const QRect ta = w->TA()->geometry();
        const QRect stop = w->CnvsStop()->geometry();
        w->resize(w->width() + 100, w->height() + 50);
        // Waited for, as the new size reaches the widgets only once the window system applies it.
        QTRY_COMPARE(w->TA()->width(), ta.width() + 100);
        QCOMPARE(w->TA()->height(), ta.height() + 50);
        QCOMPARE(w->TA()->pos(), ta.topLeft());
        QCOMPARE(w->CnvsStop()->geometry(), stop);
    }

    // The size the window is made with is the content's, below the menu bar drawn inside
    // the window: the text area keeps its margins to the content's edges whatever the
    // window's size (20 below; to the right the 25 that its move to the left gave it).
    void textAreaKeepsItsMarginsBelowTheMenuBar_data()
    {
        QTest::addColumn<QSize>("size");
        // An invalid size keeps the size the window has, which the check below then waits for.
        QTest::newRow("as the application sized it") << QSize();
        QTest::newRow("a 1366 x 768 screen") << QSize(1366, 748);
        QTest::newRow("wide and short") << QSize(1200, 500);
        QTest::newRow("tall") << QSize(800, 1000);
    }
    void textAreaKeepsItsMarginsBelowTheMenuBar()
    {
        QFETCH(QSize, size);
        Velantoris::MW *w = MW();
        const QSize before = w->size();
        if (size.isValid())
            w->resize(size);
        QTRY_COMPARE(w->size(), size.isValid() ? size : before);
        QWidget *content = w->centralWidget();
        QVERIFY(content->geometry().top() >= w->menuWidget()->geometry().bottom());
        // QRect's bottom() and right() are the last pixel inside, hence the + 1: a text area at y
        // 14 and 700 high ends at 713, so a margin of 20 needs content 734 high.
        QTRY_COMPARE(content->height() - (w->TA()->geometry().bottom() + 1), 20);
        QCOMPARE(content->width() - (w->TA()->geometry().right() + 1), 25);
        QCOMPARE(w->TA()->pos(), QPoint(246, 14));
        // Restored so that later tests see the size the application gave.
        w->resize(before);
        QTRY_COMPARE(w->size(), before);
    }

    // On a 1366 x 768 screen the window is shorter than the left column: the column scrolls,
    // so that every control of it, the Stop picture and the volume box too, can be brought
    // whole into view, at the place its layout gives it.
    void leftColumnReachableOnA1366x768Screen()
    {
        Velantoris::MW *w = MW();
        const QSize before = w->size();
        // Text makes the pictures visible, which the loop below requires of every control.
        w->TA()->setPlainText(QStringLiteral("Bonjour")); // shows the pictures
        w->resize(1366, 768 - 20);
        QTRY_COMPARE(w->size(), QSize(1366, 748));
        // The content must be shorter than the column, or nothing would need to scroll.
        QVERIFY(w->centralWidget()->height() < w->CombiEditNumStd1()->geometry().bottom());
        QWidget *column[] = {w->LBVoice(), w->LabelLangue(), w->Infos(), w->CnvsLire(), w->CnvsStop(),
                             w->CombiEditNumStd1()};
        for (QWidget *control : column) {
            QVERIFY(control->isVisible());
            // Walks up the parents to the nearest scroll area and scrolls the control whole into
            // view with no margin.
            for (QWidget *p = control->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(p)) {
                    area->ensureWidgetVisible(control, 0, 0);
                    break;
                }
            // The visible region covers the whole control only when no part of it is clipped.
            QTRY_COMPARE(control->visibleRegion().boundingRect(), control->rect());
        }
        // Scrolling leaves the positions the layout gives, the same as in the taller window.
        QCOMPARE(w->CnvsStop()->y(), 614);
        QCOMPARE(w->CombiEditNumStd1()->y(), 752);
        w->resize(before);
        QTRY_COMPARE(w->size(), before);
    }

    void picturesAndSaveItemsFollowTheText()
    {
        Velantoris::MW *w = MW();
        // An empty text with no change recorded, brought into the window by SpeechUpdate, hides
        // both pictures and Save As.
        w->TA()->clear();
        App()->SomeThingHasChanged = false;
        w->SpeechUpdate();
        QVERIFY(!w->CnvsLire()->isVisible());
        QVERIFY(!w->CnvsStop()->isVisible());
        QVERIFY(!MenuSaveAs()->isVisible());

        w->TA()->setFocus();
        // Typing must both mark the document changed and show the pictures and both Save items.
        QTest::keyClicks(w->TA(), QStringLiteral("Bonjour"));
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(w->CnvsLire()->isVisible());
        QVERIFY(w->CnvsStop()->isVisible());
        QVERIFY(MenuSave()->isVisible());
        QVERIFY(MenuSaveAs()->isVisible());

        // Deleting all the text hides them again.
        w->TA()->selectAll();
        QTest::keyClick(w->TA(), Qt::Key_Delete);
        QVERIFY(w->TA()->toPlainText().isEmpty());
        QVERIFY(!w->CnvsLire()->isVisible());
        QVERIFY(!w->CnvsStop()->isVisible());
        QVERIFY(!MenuSave()->isVisible());
        QVERIFY(!MenuSaveAs()->isVisible());
    }

    // Shown after start, each picture paints its bundle picture, as a canvas given that
    // picture at once paints it.
    void picturesPaintTheirBundlePictures_data()
    {
        QTest::addColumn<QString>("canvas");
        QTest::addColumn<const QPixmap *>("picture");
        QTest::newRow("Read") << QStringLiteral("CnvsLire") << Lire206x120();
        QTest::newRow("Stop") << QStringLiteral("CnvsStop") << Stop128x128();
    }
    void picturesPaintTheirBundlePictures()
    {
        QFETCH(QString, canvas);
        QFETCH(const QPixmap *, picture);
        // A null picture would make the comparison meaningless.
        QVERIFY(picture);
        Canvas *shown = MW()->findChild<Canvas *>(canvas);
        QVERIFY(shown);
        const bool wasVisible = shown->isVisible();
        // The canvas is shown for the grab and its former visibility put back at the end; the
        // expected canvas has the same parent and geometry and is given the picture directly.
        shown->show();
        Canvas expected(shown->parentWidget());
        expected.setGeometry(shown->geometry());
        expected.SetBackdrop(picture);
        expected.show();
        QCOMPARE(shown->grab().toImage(), expected.grab().toImage());
        shown->setVisible(wasVisible);
    }

    // The handlers are called directly, without a real mouse.
    void hoveringChangesTheCursor()
    {
        Velantoris::MW *w = MW();
        w->CnvsLire_MouseEnter();
        QCOMPARE(w->CnvsLire()->cursor().shape(), Qt::PointingHandCursor);
        w->CnvsLire_MouseExit();
        QCOMPARE(w->CnvsLire()->cursor().shape(), Qt::ArrowCursor);
    }

    void choosingAVoice()
    {
        Velantoris::MW *w = MW();
        ListBox *list = w->LBVoice();
        const int row = 3;
        // The spy exists before the click, so the greeting's end is counted.
        QSignalSpy finished(w->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        clickRow(list, row);
        QCOMPARE(DivivMabo::LangageIndex, row);
        QCOMPARE(w->LangueID, list->CellTag(row, 0).toString());
        QCOMPARE(w->MacSpeech->voice(), w->LangueID);
        // The label joins the row's first two cells with a comma.
        QCOMPARE(w->LabelLangue()->text(), list->Cell(row, 0) + "," + list->Cell(row, 1));
        QCOMPARE(list->ListIndex(), row);
        // The greeting is spoken and ends like every utterance.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(w->Infos()->text(), QStringLiteral("Lecture terminée."));
    }

    void choosingTheSameRowAgainGreetsAgain()
    {
        Velantoris::MW *w = MW();
        QSignalSpy finished(w->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        // Row 3 is still selected from choosingAVoice; deselecting it first makes the click choose
        // it anew, which must greet again and keep LangageIndex at 3.
        w->LBVoice()->SetSelected(3, false);
        clickRow(w->LBVoice(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(DivivMabo::LangageIndex, 3);
    }

    void aRowOutsideTheListReachesTheGuard()
    {
        boxes.clear();
        // Row 100000 is beyond the list; exactly one message box must come out of Guard::call.
        Guard::call([] { MW()->SetTheLangage(100000, true); });
        QCOMPARE(boxes.boxes.size(), 1);
    }

    // A voice asked for by name: chosen and greeting once per run, whatever name is asked
    // for afterwards; the list's selection and the saved row stay as they were.
    void voiceByNameIsChosenOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row"); // the row chosen; -1 none
        ListBox *list = MW()->LBVoice();
        QTest::newRow("no name") << QString() << -1;
        QTest::newRow("unknown name") << QStringLiteral("No such voice") << -1;
        // The names are read from the list when the data function runs, after initTestCase has
        // filled it.
        QTest::newRow("name as listed") << list->Cell(5, 0) << 5;
        QTest::newRow("name in other letters' case") << list->Cell(7, 0).toUpper() << 7;
    }
    void voiceByNameIsChosenOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        Velantoris::MW *w = MW();
        ListBox *list = w->LBVoice();
        int sameName = 0;
        // The name must match exactly one row, ignoring case, when a row is expected, and none
        // otherwise, so the expected row is not ambiguous.
        for (int i = 0; i < list->ListCount(); ++i)
            sameName += list->Cell(i, 0).compare(name, Qt::CaseInsensitive) == 0;
        QCOMPARE(sameName, row < 0 ? 0 : 1);
        // Cleared so that InitVoice may choose a voice again in this data row.
        DivivMabo::VoiceIsSelected = false;
        const QString labelBefore = w->LabelLangue()->text();
        const QString idBefore = w->LangueID;
        const int selectedBefore = list->ListIndex();
        const qint32 savedRowBefore = DivivMabo::LangageIndex;
        // Kept to show that a name matching no row leaves the synthesizer object as it was.
        Velantoris::MyNSSpeechSynthesizerMBS *synthesizerBefore = w->MacSpeech;
        boxes.clear();

        App()->SelectedVoice = name;
        w->InitVoice();
        QVERIFY(boxes.boxes.isEmpty());
        // In every case the list's selection and the saved row stay as they were.
        QCOMPARE(list->ListIndex(), selectedBefore);
        QCOMPARE(DivivMabo::LangageIndex, savedRowBefore);
        if (row < 0) {
            QVERIFY(!DivivMabo::VoiceIsSelected);
            QCOMPARE(w->LabelLangue()->text(), labelBefore);
            QCOMPARE(w->LangueID, idBefore);
            QCOMPARE(w->MacSpeech, synthesizerBefore);
            QVERIFY(!w->MacSpeech->isSpeaking());
            return;
        }
        QVERIFY(DivivMabo::VoiceIsSelected);
        QCOMPARE(w->LabelLangue()->text(), list->Cell(row, 0) + "," + list->Cell(row, 1));
        // The voice identifier comes from column 5.
        QCOMPARE(w->LangueID, list->Cell(row, 5));
        QCOMPARE(w->MacSpeech->voice(), w->LangueID);
        // Made after InitVoice, but isSpeaking shows that the greeting has not yet ended, so its
        // finish is still caught.
        QSignalSpy greeting(w->MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking);
        QVERIFY(w->MacSpeech->isSpeaking());
        QTRY_COMPARE_WITH_TIMEOUT(greeting.size(), 1, 20000);
        QCOMPARE(greeting.first().first().toBool(), true);
        QCOMPARE(w->Infos()->text(), QStringLiteral("Lecture terminée."));

        // Once chosen, another name changes nothing and nothing is spoken.
        Velantoris::MyNSSpeechSynthesizerMBS *chosen = w->MacSpeech;
        // Another listed name, asked for while VoiceIsSelected is still set.
        App()->SelectedVoice = list->Cell(2, 0);
        w->InitVoice();
        QCOMPARE(w->MacSpeech, chosen);
        QCOMPARE(w->LangueID, list->Cell(row, 5));
        QCOMPARE(w->LabelLangue()->text(), list->Cell(row, 0) + "," + list->Cell(row, 1));
        QVERIFY(!w->MacSpeech->isSpeaking());
        // Cleared so that the next data row and later tests start without a name.
        App()->SelectedVoice.clear();
    }
};

VELANTORIS_APP_TEST_MAIN(MWTest)
#include "MWTest.moc"
