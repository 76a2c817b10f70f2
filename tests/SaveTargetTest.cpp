// A save lands on what the document's name stood for when it was read. In a folder that
// others may write (mode 2777, without the sticky bit that would make the kernel refuse
// links there), another user puts a symbolic link to a file of the saver's (for root, a
// file of the system's) in the document's place, after it was read by SaveProbe or as the
// save opens it for writing (SaveFaultShim), or a hard link to it as the save opens the
// document: that file stays untouched, whichever road the save takes (a new copy put in
// place, or the file written over itself because it has a second name) and whoever saves. A
// document read through a link is saved to the file the link led to then.
#include "support/SaveProbeRun.h"

#include <unistd.h>

using namespace SaveProbeRun;

namespace {
const QByteArray DocumentText("the document's text\n");
const QByteArray VictimText("the text of a file of the saver's own\n");

bool replaceWithLink(const QString &path, const QString &target)
{
    const QString link = path + QStringLiteral(".new-link");
    return QFile::link(target, link)
           && ::rename(QFile::encodeName(link).constData(), QFile::encodeName(path).constData()) == 0;
}
} // namespace

class SaveTargetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Who saves (empty: root); whether the document has a second name (the save writes it
    // over itself); what happens after it was read: a link put in its place before the save
    // or as the save opens it for writing; or it was read through a link, which points to
    // another file by the time of the save. Then what the save says (0, or any failure) and
    // where the new text is: in a file at the document's name, in the file the link led to
    // when the document was read, or nowhere.
    void theSaveLandsOnWhatTheNameStoodFor_data()
    {
        QTest::addColumn<QString>("saver");
        QTest::addColumn<bool>("secondLink");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("landing");
        const QString nobody = QStringLiteral("nobody");
        const QString before = QStringLiteral("a link in its place");
        const QString atOpen = QStringLiteral("a link in its place as it is opened");
        const QString repointed = QStringLiteral("read through a link, pointed elsewhere");
        const QString name = QStringLiteral("its name");
        QTest::newRow("a new copy put in place, saved by root; a link put in its place after it was read")
            << QString() << false << before << true << name;
        QTest::newRow("a new copy put in place, saved by another user; a link put in its place after it was read")
            << nobody << false << before << true << name;
        QTest::newRow("a second name, saved by root; a link put in its place after it was read")
            << QString() << true << before << true << name;
        QTest::newRow("a second name, saved by another user; a link put in its place after it was read")
            << nobody << true << before << true << name;
        QTest::newRow("a second name, saved by root; a link put in its place as the save opens it")
            << QString() << true << atOpen << false << QStringLiteral("nowhere");
        QTest::newRow("a second name, saved by another user; a link put in its place as the save opens it")
            << nobody << true << atOpen << false << QStringLiteral("nowhere");
        // Another regular file (a hard link to the saver's own) in its place: only the file
        // checked is written, however alike the other.
        const QString fileAtOpen = QStringLiteral("another file in its place as it is opened");
        const QString otherFile = QStringLiteral("nowhere, the other file at its name");
        QTest::newRow("a second name, saved by root; another file put in its place as the save opens it")
            << QString() << true << fileAtOpen << false << otherFile;
        QTest::newRow("a second name, saved by another user; another file put in its place as the save opens it")
            << nobody << true << fileAtOpen << false << otherFile;
        QTest::newRow("read through a link, saved by another user")
            << nobody << false << QString() << true << QStringLiteral("the link's target");
        QTest::newRow("read through a link, pointed at another file before the save by root")
            << QString() << false << repointed << true << QStringLiteral("the link's target");
    }
    void theSaveLandsOnWhatTheNameStoodFor()
    {
        QFETCH(QString, saver);
        QFETCH(bool, secondLink);
        QFETCH(QString, change);
        QFETCH(bool, saved);
        QFETCH(QString, landing);
        if (::geteuid() != 0)
            QSKIP("Saving as root and as another user needs root.");
        const bool asRoot = saver.isEmpty();
        const QString owner = asRoot ? QStringLiteral("root:nogroup") : QStringLiteral("nobody:nogroup");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(letOthersThrough(dir.path()));
        // The saver's own file, in a folder only they may enter.
        const QString own = dir.filePath(QStringLiteral("own"));
        const QString victim = own + QStringLiteral("/settings.conf");
        QVERIFY(QDir().mkdir(own));
        QVERIFY(writeFile(victim, VictimText));
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("-R"), owner, own}));
        QVERIFY(run(QStringLiteral("chmod"), {QStringLiteral("0700"), own}));
        QVERIFY(run(QStringLiteral("chmod"), {QStringLiteral("0600"), victim}));
        // The document, in a folder everyone may write, or a link there to one in the saver's
        // own folder.
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("root:nogroup"), shared}));
        QVERIFY(run(QStringLiteral("chmod"), {QStringLiteral("2777"), shared}));
        const QString document = shared + QStringLiteral("/doc.txt");
        const QString secondName = shared + QStringLiteral("/doc-link.txt");
        const bool throughLink = landing == QStringLiteral("the link's target");
        const QString linked = own + QStringLiteral("/doc.txt");
        QVERIFY(writeFile(throughLink ? linked : document, DocumentText));
        QVERIFY(run(QStringLiteral("chown"), {owner, throughLink ? linked : document}));
        if (throughLink)
            QVERIFY(QFile::link(linked, document));
        if (secondLink)
            QCOMPARE(::link(QFile::encodeName(document).constData(), QFile::encodeName(secondName).constData()), 0);

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        const bool fileInPlace = change == QStringLiteral("another file in its place as it is opened");
        if (change == QStringLiteral("a link in its place as it is opened") || fileInPlace) {
            environment.insert(QStringLiteral("LD_PRELOAD"),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/libSaveFaultShim.so"));
            environment.insert(QStringLiteral("SAVE_FAULT_FILE"), document);
            environment.insert(QStringLiteral("SAVE_FAULT_SWAP"), victim);
            if (fileInPlace)
                environment.insert(QStringLiteral("SAVE_FAULT_SWAP_HARD"), QStringLiteral("1"));
        }
        QProcess probe;
        const auto killed = qScopeGuard([&probe] { killProbe(probe); });
        const qsizetype size = 3000;
        startProbe(probe, {document, QString::number(size), QStringLiteral("document"), QStringLiteral("read-first")},
                   saver, QStringLiteral("nogroup"), environment);
        QVERIFY2(saidLine(probe, "read"), "the save did not read the document");
        if (change == QStringLiteral("a link in its place")
            || change == QStringLiteral("read through a link, pointed elsewhere"))
            QVERIFY(replaceWithLink(document, victim));
        probe.write("\n");
        const QByteArray said = resultOf(probe);
        if (saved) {
            QCOMPARE(said, QByteArray("0"));
        } else {
            bool number = false;
            QVERIFY2(said.toInt(&number) != 0 && number, said.constData());
        }

        QCOMPARE(contents(victim), VictimText);
        const std::optional<struct stat> st = statOf(victim);
        QVERIFY(st);
        QCOMPARE(st->st_mode & 07777, mode_t(0600));
        QCOMPARE(st->st_uid, asRoot ? uid_t(0) : uid_t(65534));
        const std::optional<struct stat> named = statOf(document);
        QVERIFY(named);
        if (landing == QStringLiteral("its name")) {
            QVERIFY(S_ISREG(named->st_mode));
            QCOMPARE(contents(document), probeText(size));
        } else if (fileInPlace) {
            // The name holds the other file, which the save did not write.
            QCOMPARE(named->st_ino, st->st_ino);
        } else {
            // The name still holds the link, which the save did not follow.
            QVERIFY(S_ISLNK(named->st_mode));
        }
        if (throughLink)
            QCOMPARE(contents(linked), probeText(size));
        if (secondLink)
            QCOMPARE(contents(secondName), DocumentText);
    }
};

QTEST_GUILESS_MAIN(SaveTargetTest)
#include "SaveTargetTest.moc"
