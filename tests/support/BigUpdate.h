#pragma once
// An update whose signature check takes a while, for what happens while the update framework
// checks it. The test's side serves it (BigUpdate: a feed of its own on 127.0.0.1, and a
// bundle folder holding the framework and an info file that names that feed); the
// application's side, in a child process whose executable folder is that bundle, installs
// it and acts once the check has been reading it for a while (whenCheckingTheUpdate). The
// update is all one byte, with a signature that is well formed but not its own, under a key
// the check accepts: the check reads it whole, and nothing of it is ever saved. The test
// times the same check of the same bytes in its own process (fullCheckMs), under the load
// of the moment: an end that waited for the child's check would take nearly that long.
//
//     BigUpdate update(qint64(1) << 30);        // the test
//     QVERIFY(update.isReady());
//     child.start(..., {"--child", update.bundleFolder()});
//     ...
//     SUUpdaterMBS::setExecutableFolderForTesting(bundle); // the child, before its start-up
//     Velantoris::StartUpRoutine(app);
//     whenCheckingTheUpdate(&app, [&] { app.QuitRequested(); });
#include "app/MainMenuBar.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/sparkle/Ed25519Verifier.h"
#include "support/AppcastServer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <time.h>

class BigUpdate {
public:
    explicit BigUpdate(qint64 bytes)
        : m_bytes(bytes)
    {
        if (!m_server.isListening() || !m_bundle.isValid())
            return;
        const QString version = QStringLiteral("%1.%2.%3")
                                    .arg(VELANTORIS_VERSION_MAJOR)
                                    .arg(VELANTORIS_VERSION_MINOR)
                                    .arg(VELANTORIS_VERSION_PATCH);
        m_server.serve("/Velantoris-99.0.tar.gz", {200, QByteArray(bytes, 'v'), "application/gzip"});
        const QByteArray signature = m_signature.toBase64();
        m_server.serve("/appcast.xml",
                       {200, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                             "<channel><title>Velantoris</title><item><title>Velantoris 99.0</title>"
                             "<sparkle:version>99.0.0.1</sparkle:version>"
                             "<sparkle:shortVersionString>99.0</sparkle:shortVersionString><enclosure url=\""
                                 + m_server.url("/Velantoris-99.0.tar.gz").toEncoded() + "\" length=\""
                                 + QByteArray::number(bytes) + "\" type=\"application/gzip\" sparkle:edSignature=\""
                                 + signature + "\"/></item></channel></rss>\n"});
        if (!QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/Sparkle.framework"),
                         m_bundle.filePath(QStringLiteral("Sparkle.framework"))))
            return;
        QSettings info(m_bundle.filePath(QStringLiteral("Velantoris.info")), QSettings::IniFormat);
        info.setValue("Bundle/Name", "Velantoris");
        info.setValue("Bundle/Version", version + QStringLiteral(".%1").arg(VELANTORIS_BUILD_NUMBER));
        info.setValue("Bundle/ShortVersion", version);
        info.setValue("Update/FeedURL", m_server.url("/appcast.xml").toString());
        info.setValue("Update/PublicEDKey", m_key.toBase64());
        info.sync();
        m_ready = info.status() == QSettings::NoError;
    }

    bool isReady() const { return m_ready; }
    QString bundleFolder() const { return m_bundle.path(); }

    // The wall-clock time of the framework's signature check over these bytes, in this
    // process, in ms; -1 when they cannot be written out (once, beside the bundle).
    qint64 fullCheckMs()
    {
        const QString path = m_bundle.filePath(QStringLiteral("update"));
        if (!QFile::exists(path)) {
            QFile file(path);
            const QByteArray block(1 << 20, 'v');
            bool written = file.open(QIODevice::WriteOnly);
            for (qint64 left = m_bytes; written && left > 0; left -= block.size())
                written = file.write(block.constData(), std::min<qint64>(left, block.size())) > 0;
            if (!written || !file.flush()) {
                file.remove();
                return -1;
            }
        }
        QElapsedTimer clock;
        clock.start();
        const auto verdict = SparkleFramework::verifyFileSignature(path, m_key, QString::fromLatin1(m_signature.toBase64()));
        return verdict == SparkleFramework::SignatureCheck::Invalid ? clock.elapsed() : -1;
    }

private:
    // The public key of RFC 8032's first test vector: a key the check accepts, so that it
    // goes on to read the update; and a signature well formed, but no one's.
    const QByteArray m_key = QByteArray::fromBase64("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    const QByteArray m_signature = QByteArray(64, '\0');
    qint64 m_bytes;
    AppcastServer m_server;
    QTemporaryDir m_bundle;
    bool m_ready = false;
};

// The processor time the process has spent, in ns.
inline qint64 processTimeNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The application's side: asks for the update as the Help menu does, installs it, and calls
// `then` once, when the signature check has had checkedNs of processor time (a part of the
// whole check, which takes seconds for 1 GiB): nearly all the process spends then is the
// check's, so that says as much on a busy machine as on an idle one.
inline void whenCheckingTheUpdate(QObject *context, std::function<void()> then,
                                  qint64 checkedNs = 150 * 1000 * 1000)
{
    const auto visibleWindow = [](const QString &name) -> QDialog * {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return nullptr;
    };
    NetworkInterfaces::setConnectedProvider([] { return true; });
    MenuCheckUpdate()->trigger();
    auto *poll = new QTimer(context);
    auto installing = std::make_shared<bool>(false);
    auto checkStartNs = std::make_shared<qint64>(-1);
    QObject::connect(poll, &QTimer::timeout, context, [=] {
        if (QDialog *alert = visibleWindow(QStringLiteral("updateAlertWindow")); alert && !*installing) {
            *installing = true;
            QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("install")), Qt::LeftButton);
        }
        QDialog *download = visibleWindow(QStringLiteral("updateDownloadWindow"));
        auto *detail = download ? download->findChild<QLabel *>(QStringLiteral("detail")) : nullptr;
        if (*checkStartNs < 0 && detail && detail->text().startsWith(QLatin1String("Checking")))
            *checkStartNs = processTimeNs();
        if (*checkStartNs >= 0 && processTimeNs() - *checkStartNs > checkedNs) {
            poll->stop();
            then();
        }
    });
    poll->start(5);
}
