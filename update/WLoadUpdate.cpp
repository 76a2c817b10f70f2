/*
 * Downloads the setup of a newer version into a new Desktop file and reports the outcome. On each
 * activation Event_Activate resets the window: Go and Cancel are shown, Update is hidden, the bar
 * is at zero and the result is blank. Go calls Download, which picks a free name and hands it to
 * DoDownload. DoDownload runs one transfer, then picks success, too-small or error and sets the
 * buttons and IsOk. Update and Cancel only hide the window; the close box deletes it, and the
 * accessor then builds a new one.
 */
#include "update/WLoadUpdate.h"

#include "controls/TextStyle.h"
#include "controls/Utilites_100.h"
#include "localisation/DivivBasic.h"
#include "platform/sound/SystemBeep.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "update/DesktopFile.h"
#include "update/DownloadCURL.h"
#include "update/SparkleModule.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
QPointer<Velantoris::WLoadUpdate> theWindow;
} // namespace

// theWindow is a QPointer, so after closeEvent's deleteLater it becomes null and this builds a new
// window.
Velantoris::WLoadUpdate *WLoadUpdate()
{
    if (!theWindow)
        theWindow = new Velantoris::WLoadUpdate;
    return theWindow;
}

namespace Velantoris {

WLoadUpdate::WLoadUpdate()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Sans_titre"));
    resize(600, 142);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The window is centred on the free area of the primary screen, if there is one.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_LabelUrl = new QLabel(QStringLiteral("Sans_titre"), this);
    m_LabelUrl->setObjectName(QStringLiteral("LabelUrl"));
    m_LabelUrl->setGeometry(20, 14, 564, 20);
    m_Result = new QLabel(QStringLiteral("Sans_titre"), this);
    m_Result->setObjectName(QStringLiteral("Result"));
    m_Result->setGeometry(20, 72, 564, 20);
    m_Result->setAlignment(Qt::AlignCenter);
    m_PBProgress = new QProgressBar(this);
    m_PBProgress->setObjectName(QStringLiteral("PBProgress"));
    m_PBProgress->setGeometry(20, 46, 564, 15);
    m_PBProgress->setRange(0, 100);
    m_PBProgress->setValue(0);
    m_PBProgress->hide();
    m_PBGo = new QPushButton(QStringLiteral("Télécharger la mise à jour"), this);
    m_PBGo->setObjectName(QStringLiteral("PBGo"));
    m_PBGo->setGeometry(20, 104, 186, 22);
    m_PBGo->setDefault(true);
    m_PBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_PBCancel->setObjectName(QStringLiteral("PBCancel"));
    m_PBCancel->setGeometry(398, 104, 186, 22);
    m_PBCancel->setAutoDefault(false);
    m_PBCancel->hide();
    m_PBUpdate = new QPushButton(QStringLiteral("Mettre à jour"), this);
    m_PBUpdate->setObjectName(QStringLiteral("PBUpdate"));
    m_PBUpdate->setGeometry(218, 104, 168, 22);
    m_PBUpdate->setAutoDefault(false);
    m_PBUpdate->hide();

    connect(m_PBGo, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBGo_Action(); }));
    connect(m_PBCancel, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBCancel_Action(); }));
    connect(m_PBUpdate, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBUpdate_Action(); }));
}

WLoadUpdate::~WLoadUpdate() = default;

bool WLoadUpdate::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Guard::call([this] { Event_Activate(); });
    return QDialog::event(event);
}

// Only an accepted close deletes the window; Cancel and Update hide it and keep it.
void WLoadUpdate::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // The close box ends this instance; the accessor makes a new one.
    if (event->isAccepted())
        deleteLater();
}

// Runs on every activation, so returning to the window after a download resets it and forgets the
// LoadedFile chosen before.
void WLoadUpdate::Event_Activate()
{
    IsOk = false;
    notNil(m_PBCancel)->setFixedHeight(DivivBasic::PBHeight);
    notNil(m_PBUpdate)->setFixedHeight(DivivBasic::PBHeight);
    m_PBCancel->show();
    m_PBUpdate->hide();
    m_PBCancel->setText(DivivBasic::StrCancel);
    notNil(m_PBGo)->setFixedHeight(DivivBasic::PBHeight);
    m_PBGo->show();
    notNil(m_PBProgress)->setFixedHeight(15);
    m_PBProgress->show();
    notNil(m_LabelUrl)->setFixedHeight(DivivBasic::PBHeight);
    notNil(m_Result)->setFixedHeight(DivivBasic::PBHeight);
    m_PBProgress->setValue(0);
    m_Result->clear();
    m_LabelUrl->setText(SparkleModule::StrLoadingUpdate);
    m_LabelUrl->update();
    // Captions in the system font and the current language, fitted to the fixed widths.
    TextStyle::FitLabel(m_LabelUrl, 0);
    for (QPushButton *b : {m_PBGo, m_PBCancel, m_PBUpdate})
        TextStyle::FitButton(b, 0);
    SparkleModule::LoadedFile.reset();
    update();
}

// The progress bar is reset through the window the accessor returns, not through this.
void WLoadUpdate::PBGo_Action()
{
    Velantoris::WLoadUpdate *w = notNil(::WLoadUpdate());
    notNil(w->m_PBProgress)->setFixedHeight(15);
    notNil(w->m_LabelUrl)->setFixedHeight(DivivBasic::PBHeight);
    notNil(w->m_Result)->setFixedHeight(DivivBasic::PBHeight);
    w->m_PBProgress->setValue(0);
    w->m_PBProgress->show();
    Download();
}

void WLoadUpdate::PBCancel_Action()
{
    IsOk = false;
    hide();
}

void WLoadUpdate::PBUpdate_Action()
{
    // The setup stays where it was downloaded: it is the user's to open.
    hide();
}

// The first occurrence of the extension is cut from the setup name and added back by FreeName.
// With SetupName "Setup.zip" and UpdateExt ".zip", base becomes "Setup". An empty extension leaves
// the name whole.
void WLoadUpdate::Download()
{
    QString base = SparkleModule::SetupName;
    const QString &ext = SparkleModule::UpdateExt;
    if (!ext.isEmpty()) {
        const qsizetype at = base.indexOf(ext);
        if (at >= 0)
            base.remove(at, ext.size());
    }
    SparkleModule::LoadedFile = DesktopFile::FreeName(base, ext);
    notNil(m_Result)->clear();
    notNil(m_PBProgress)->show();
    DoDownload(SparkleModule::StrLoadingUpdate, *SparkleModule::LoadedFile);
}

void WLoadUpdate::DoDownload(const QString &url, const FolderItem &target)
{
    std::unique_ptr<QFile> stream = DesktopFile::CreateNew(target);
    // The transfer is kept as a member after this call, so its Size stays readable once the
    // download has ended.
    d = std::make_unique<DownloadCURL>();
    d->BinaryDownLoad = stream.get();
    d->OptionURL = url;
    const qint32 code = d->Perform();
    stream->close();
    // The stream is destroyed when this method returns, so the transfer's pointer to it is cleared
    // first.
    d->BinaryDownLoad = nullptr;

    Velantoris::WLoadUpdate *w = notNil(::WLoadUpdate());
    const QString sizeText = Utilites_100::FormatInteger(QString::number(qint64(d->Size)));
    const QString fileName = target.name();
    // A transfer code of 0 is not enough: fewer than 512 bytes counts as a failure. A 300-byte
    // result is reported with its size and then removed.
    if (code == 0 && d->Size >= 512) {
        notNil(m_Result)->setText(SparkleModule::StrDownloadSuccess + QStringLiteral(" (") + fileName
                                  + QStringLiteral(", ") + sizeText + QStringLiteral(" octets)"));
        w->IsOk = true;
        notNil(w->m_PBGo)->hide();
        notNil(w->m_PBUpdate)->show();
        notNil(w->m_PBCancel)->show();
    } else if (code == 0) {
        notNil(m_Result)->setText(SparkleModule::StrDownloadNoSuccess + QStringLiteral(" (") + fileName
                                  + QStringLiteral(", ") + sizeText + QStringLiteral(" octets)"));
        // The removed file is the name Download stored in LoadedFile, which is the target passed
        // to this call.
        QFile::remove(notNil(SparkleModule::LoadedFile ? &*SparkleModule::LoadedFile : nullptr)->path());
        SystemBeep::Beep();
        w->IsOk = false;
        notNil(w->m_PBUpdate)->hide();
        notNil(w->m_PBCancel)->show();
    } else {
        notNil(m_Result)->setText(QStringLiteral("Result: error # ") + QString::number(code));
        w->IsOk = false;
        notNil(w->m_PBUpdate)->hide();
        notNil(w->m_PBCancel)->show();
    }
    // The bar is hidden in all three outcomes.
    notNil(m_PBProgress)->hide();
}

} // namespace Velantoris
