// The recent-files window: hidden from the start-up on, placed over the main window and
// filled from the list at each activation, opening the chosen file, erasing the list after
// a question, and its contextual entry.
#include "app/App.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "localisation/WRecents.h"
#include "platform/files/FolderItem.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/PopupMenu.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/PreferencesFileLines.h"
#include "support/UserChoice.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
Velantoris::WRecents *win() { return ::WRecents(); }

QStringList rows(const PopupMenu *p)
{
    QStringList r;
    for (int i = 0; i < p->count(); ++i)
        r.append(p->itemText(i));
    return r;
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

class WRecentsTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QTemporaryDir dir;

    QString makeFile(const QString &folder, const QString &name, const QByteArray &text)
    {
        QDir(dir.path()).mkpath(folder);
        const QString path = QDir(dir.path()).filePath(folder + QLatin1Char('/') + name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(text);
        return path;
    }

    // Shows the window as its activation would find it, and waits for that activation.
    static bool activate()
    {
        win()->hide();
        MW()->activateWindow();
        if (!QTest::qWaitForWindowActive(MW()))
            return false;
        ActivationCounter activations(win());
        win()->show();
        win()->activateWindow();
        return QTest::qWaitFor([&] { return activations.count > 0; }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void init()
    {
        boxes.clear();
        DivivBasic::Langage = 0;
        DivivBasic::SetLangage();
        ModMenuRecents20140124::NbrRecents = 0;
        MW()->LBRecents()->DeleteAllRows();
        ModMenuRecents20140124::SetRecentsMenus();
        for (const auto &[folder, name] : {std::pair{"Work", "b.txt"}, std::pair{"Letters", "a.txt"},
                                           std::pair{"Notes", "c.txt"}}) {
            const QString path = makeFile(QString::fromLatin1(folder), QString::fromLatin1(name),
                                          QByteArray("text of ") + name);
            ModMenuRecents20140124::AddInRecents(*FolderItem::GetFolderItem(path));
        }
        MW()->TA()->clear();
        App()->SomeThingHasChanged = false;
    }

    void cleanup() { win()->hide(); }

    void hiddenWithTheTitleOfTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << 0 << "Recent files";
        QTest::newRow("French") << 1 << "Fichiers récents";
        QTest::newRow("German") << 2 << "Zuletzt geöffneten Dateien";
    }
    void hiddenWithTheTitleOfTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        QVERIFY(!win()->isVisible());
        QCOMPARE(win()->windowTitle(), title);
        DivivBasic::Langage = 3;
        DivivBasic::SetLangage();
        QCOMPARE(win()->windowTitle(), title);
    }

    // Each activation places it over the main window and fills the popup: a title row, then
    // the keys in their order, the title row selected, and nothing opened by the filling.
    void activationPlacesAndFills()
    {
        const QRect kept = MW()->geometry();
        MW()->setGeometry(100, 60, 800, 600);
        QVERIFY(activate());
        QCOMPARE(win()->geometry().topLeft(), QPoint(350, 108));
        QCOMPARE(win()->size(), QSize(300, 94));
        QCOMPARE(rows(win()->PPRecents()),
                 (QStringList{"Recent files list", "Letters:a.txt", "Notes:c.txt", "Work:b.txt"}));
        QCOMPARE(win()->PPRecents()->currentIndex(), 0);
        QCOMPARE(win()->PBErase()->text(), QStringLiteral("Erase the recent files list"));
        QVERIFY(win()->CanChange);
        QVERIFY(MW()->TA()->toPlainText().isEmpty());
        QVERIFY(win()->isVisible());
        // Filled again, not piled up.
        QVERIFY(activate());
        QCOMPARE(win()->PPRecents()->count(), 4);
        MW()->setGeometry(kept);
    }

    // Choosing row 2 opens the file of list row 1, the second key in order, and hides it.
    void choosingARowOpensItsFile()
    {
        QVERIFY(activate());
        QVERIFY(chooseRow(win()->PPRecents(), 2));
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("text of c.txt"));
        QVERIFY(!win()->isVisible());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The list shrank since the popup was filled: nothing opens, no message, hidden.
    void aRowWhoseFileLeftTheListOpensNothing()
    {
        QVERIFY(activate());
        MW()->LBRecents()->RemoveRow(2);
        MW()->LBRecents()->RemoveRow(1);
        ModMenuRecents20140124::NbrRecents = 1;
        QVERIFY(chooseRow(win()->PPRecents(), 3));
        QVERIFY(MW()->TA()->toPlainText().isEmpty());
        QVERIFY(!win()->isVisible());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Erase answered Yes empties the list and the File menu's submenu and hides the window;
    // the preferences file keeps the former paths. No changes nothing.
    void eraseAsksFirst()
    {
        QVERIFY(App()->WritePreferences());
        const auto saved = preferencesFileLines();
        QVERIFY(activate());
        boxes.setBoxAnswer(MessageBoxSeam::No);
        QTest::mouseClick(win()->PBErase(), Qt::LeftButton);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("You really want to delete the list of recent files ?"));
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::StyleYesNo | MessageBoxSeam::IconCaution));
        QCOMPARE(boxes.boxes.first().title, QString());
        QCOMPARE(ModMenuRecents20140124::NbrRecents, 3);
        QVERIFY(win()->isVisible());

        boxes.setBoxAnswer(MessageBoxSeam::Yes);
        QTest::mouseClick(win()->PBErase(), Qt::LeftButton);
        QCOMPARE(ModMenuRecents20140124::NbrRecents, 0);
        QCOMPARE(MW()->LBRecents()->ListCount(), 0);
        QVERIFY(!MenuRecent());
        QVERIFY(!win()->isVisible());
        QCOMPARE(preferencesFileLines(), saved);
        boxes.setBoxAnswer(MessageBoxSeam::Ok);
    }

    // The contextual entry names the selected file; on the title row there is none, and
    // choosing the entry changes nothing.
    void contextualEntry()
    {
        QVERIFY(activate());
        QMenu onTitle;
        QVERIFY(!win()->PPRecents_ConstructContextualMenu(&onTitle, 3, 4));
        QVERIFY(onTitle.actions().isEmpty());
        win()->PPRecents()->SetListIndex(1);
        QMenu onFile;
        QVERIFY(win()->PPRecents_ConstructContextualMenu(&onFile, 3, 4));
        QCOMPARE(onFile.actions().size(), 1);
        QCOMPARE(onFile.actions().first()->text(), QStringLiteral("Erase this item: Letters:a.txt"));
        QCOMPARE(onFile.actions().first()->data().toString(), QStringLiteral("del"));
        onFile.actions().first()->trigger();
        QCOMPARE(ModMenuRecents20140124::NbrRecents, 3);
    }
};

VELANTORIS_APP_TEST_MAIN(WRecentsTest)

#include "WRecentsTest.moc"
