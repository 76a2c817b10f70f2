/*
 * Fetches a description page into a Desktop file, shows it and waits with a blinking line. The
 * accessor makes one hidden dialog and runs Event_Open for it. Every window activation runs
 * Event_Activate, which resets the counters, starts the one-second timer and calls
 * DownloadDescription. That call writes the page, reads its title and points the viewer at the
 * file, and the viewer's sourceChanged signal fills the progress bar. Yes, No, Ok and Abort all
 * stop the timer and go through closeAndDeletePage, which hides the dialog and removes the page
 * file.
 */
#include "update/UpdateDlg.h"

#include "localisation/DivivBasic.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/system/NumberFormat.h"
#include "update/DesktopFile.h"
#include "update/DownloadCURL.h"
#include "update/SparkleModule.h"
#include "update/UpdateGlobals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace {
// QPointer becomes null if the dialog is destroyed, so the accessor then builds a new one.
QPointer<Velantoris::UpdateDlg> theDialog;

// A downloaded page is shown as it is: nothing it names (pictures, style sheets, other
// files of this computer) is loaded.
class PageViewer : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Only the HTML document itself is loaded; any other resource type comes back as an empty
    // QVariant, so the viewer fetches nothing the page refers to.
    QVariant loadResource(int type, const QUrl &name) override
    {
        return type == QTextDocument::HtmlResource ? QTextBrowser::loadResource(type, name) : QVariant();
    }
};

const QString PageBaseName = QStringLiteral("DescriptionVelantoris");
const QString PageExtension = QStringLiteral(".html");
} // namespace

// Event_Open runs once per instance, right after construction, to give the buttons and progress
// bar their fixed height. Guard::call runs it, so this accessor returns the new dialog either way.
Velantoris::UpdateDlg *UpdateDlg()
{
    if (!theDialog) {
        theDialog = new Velantoris::UpdateDlg;
        Guard::call([] { theDialog->Event_Open(); });
    }
    return theDialog;
}

namespace Velantoris {

UpdateDlg::UpdateDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Checking update"));
    resize(576, 240);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    // Shows the downloaded page only: it fetches nothing and runs no script.
    m_HTMLViewer1 = new PageViewer(this);
    m_HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    m_HTMLViewer1->setGeometry(20, 14, 536, 139);
    m_HTMLViewer1->setOpenLinks(false);
    m_HTMLViewer1->hide();
    // No button is auto-default or default, so pressing Enter in the dialog clicks none of them.
    auto button = [this](const char *name, const QString &caption, int left) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 204, 80, 20);
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    m_PBNo = button("PBNo", QStringLiteral("Non"), 166);
    m_PBYes = button("PBYes", QStringLiteral("Oui"), 340);
    m_PBOk = button("PBOk", QStringLiteral("Ok"), 254);
    m_STProgramIsUpdate = new QLabel(
        QStringLiteral("There is a newer version (10.21). Do you wish to get the update ?\""), this);
    m_STProgramIsUpdate->setObjectName(QStringLiteral("STProgramIsUpdate"));
    m_STProgramIsUpdate->setGeometry(20, 171, 536, 20);
    m_STProgramIsUpdate->setAlignment(Qt::AlignCenter);
    m_ProgBarURL = new QProgressBar(this);
    m_ProgBarURL->setObjectName(QStringLiteral("ProgBarURL"));
    m_ProgBarURL->setGeometry(20, 203, 134, 20);
    m_ProgBarURL->setRange(0, 100);
    m_ProgBarURL->setValue(0);
    m_ProgBarURL->hide();
    m_PBAbort = button("PBAbort", QStringLiteral("Abort"), 476);
    m_PBAbort->hide();
    m_TimerUpdate = new QTimer(this);
    m_TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    // One tick per second; Event_Activate makes it repeat, so TimerUpdate_Action counts seconds in
    // NumberOfTry.
    m_TimerUpdate->setInterval(1000);

    setTabOrder(m_HTMLViewer1, m_PBNo);
    setTabOrder(m_PBNo, m_PBYes);
    setTabOrder(m_PBYes, m_PBOk);
    setTabOrder(m_PBOk, m_PBAbort);

    connect(m_PBNo, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBNo_Action(); }));
    connect(m_PBYes, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBYes_Action(); }));
    connect(m_PBOk, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBOk_Action(); }));
    connect(m_PBAbort, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBAbort_Action(); }));
    connect(m_TimerUpdate, &QTimer::timeout, this, [this] { Guard::call([this] { TimerUpdate_Action(); }); });
    // A local file set as the source counts as fully loaded at once: the bar goes to 100 and then
    // DocumentComplete runs.
    connect(m_HTMLViewer1, &QTextBrowser::sourceChanged, this, Guard::wrap([this](const QUrl &url) {
                HTMLViewer1_DocumentProgressChanged(url.toString(), 100);
                HTMLViewer1_DocumentComplete(url.toString());
            }));
}

// Activation is handled before QDialog sees the event, and it happens on each activation, not only
// the first.
bool UpdateDlg::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Guard::call([this] { Event_Activate(); });
    return QDialog::event(event);
}

void UpdateDlg::Event_Open()
{
    for (QWidget *w : {static_cast<QWidget *>(m_PBAbort), static_cast<QWidget *>(m_PBNo),
                       static_cast<QWidget *>(m_PBOk), static_cast<QWidget *>(m_PBYes),
                       static_cast<QWidget *>(m_ProgBarURL)})
        notNil(w)->setFixedHeight(DivivBasic::PBHeight);
}

// The bar moves to the top at full width less 20 on each side. Abort is centred 5 pixels below it;
// in a 576-wide dialog with an 80-wide button it sits at x = 248.
void UpdateDlg::Event_Activate()
{
    QProgressBar *bar = notNil(m_ProgBarURL);
    bar->setGeometry(20, 14, width() - 40, bar->height());
    bar->setValue(0);
    QPushButton *abort = notNil(m_PBAbort);
    abort->move(NumberFormat::ToInt32((width() - abort->width()) / 2.0), bar->y() + bar->height() + 5);
    abort->show();
    // When AfficheSiUpToDate is false the dialog hides itself here, but the timer and download
    // below still run.
    setVisible(SparkleModule::AfficheSiUpToDate);
    notNil(m_STProgramIsUpdate)->hide();
    m_STProgramIsUpdate->setText(SparkleModule::StrWebPatient);
    NumberOfTry = 0;
    m_timerMode = 2;
    notNil(m_TimerUpdate)->setSingleShot(false);
    m_TimerUpdate->start();
    DownloadDescription(WebAdress);
}

// For "<TITLE>Version 2</title>", start is past the seven-character opening tag and the result is
// "Version 2". If either tag is missing, the result is nullopt, not an empty string.
std::optional<QString> UpdateDlg::PageTitle(const QString &page)
{
    const QString open = QStringLiteral("<Title>");
    const qsizetype p = page.indexOf(open, 0, Qt::CaseInsensitive);
    if (p < 0)
        return std::nullopt;
    const qsizetype start = p + open.size();
    const qsizetype e = page.indexOf(QStringLiteral("</Title>"), start, Qt::CaseInsensitive);
    if (e < 0)
        return std::nullopt;
    return page.mid(start, e - start);
}

// fOnDesk keeps its name between calls. A file this dialog wrote is deleted and the name reused. A
// file that appeared under the name after closeAndDeletePage is kept, and a new free name is
// picked. If the remembered name is free, it is reused.
void UpdateDlg::DownloadDescription(const QString &url)
{
    if (!fOnDesk) {
        fOnDesk = DesktopFile::FreeName(PageBaseName, PageExtension);
    } else if (fOnDesk->exists()) {
        // Our own earlier page is replaced; a file that took the name since is left alone
        // and the page goes to the next free name.
        if (m_pageIsOurs)
            QFile::remove(fOnDesk->path());
        else
            fOnDesk = DesktopFile::FreeName(PageBaseName, PageExtension);
    }
    std::unique_ptr<QFile> stream = DesktopFile::CreateNew(*fOnDesk);
    m_pageIsOurs = true;
    qint32 r = 0;
    {
        DownloadCURL transfer;
        transfer.BinaryDownLoad = stream.get();
        transfer.OptionURL = url;
        r = transfer.Perform();
    }
    stream->close();
    // On a failed transfer the partial file stays on disk and m_pageIsOurs stays true, so the next
    // call deletes it.
    if (r != 0)
        return;

    QFile page(fOnDesk->path());
    if (!page.open(QIODevice::ReadOnly))
        throw IOException(FolderItem::ErrorCodeFor(errno), page.errorString());
    const QString text = QString::fromUtf8(page.readAll());
    page.close();

    // A page without a title is never shown. With one, the program's version is recorded and the
    // viewer is pointed at the local copy.
    if (const std::optional<QString> title = PageTitle(text)) {
        TitleHasChanged(*title);
        ActualProgVersion = QCoreApplication::applicationVersion();
        notNil(m_HTMLViewer1)->setVisible(SparkleModule::AfficheSiUpToDate);
        m_HTMLViewer1->setSource(QUrl::fromLocalFile(fOnDesk->path()));
    }
}

void UpdateDlg::TitleHasChanged(const QString &) {}

// Ticks 1 to 15 toggle the patience line, so it blinks once every two seconds. The 16th tick stops
// the timer and asks whether to go on. Yes resets the count and restarts, giving another 15
// blinks; No aborts.
void UpdateDlg::TimerUpdate_Action()
{
    ++NumberOfTry;
    if (NumberOfTry <= 15) {
        QLabel *label = notNil(m_STProgramIsUpdate);
        label->setVisible(label->isHidden());
        return;
    }
    notNil(m_TimerUpdate)->stop();
    const QString question = SparkleModule::StrTheSearch + QLatin1Char('\n') + WebAdress + QLatin1Char('\n')
        + SparkleModule::StrNotASuccess;
    const int answer = MessageBoxSeam::MsgBox(question, MessageBoxSeam::StyleYesNo | MessageBoxSeam::IconCaution,
                                              DivivBasic::Warning + QStringLiteral(" !"));
    if (answer == DivivBasic::YesPressed) {
        NumberOfTry = 0;
        m_TimerUpdate->start();
    } else {
        DoAbort();
    }
}

// Clearing m_pageIsOurs means a file later found under this name is treated as someone else's by
// DownloadDescription.
void UpdateDlg::closeAndDeletePage()
{
    if (fOnDesk && fOnDesk->exists())
        QFile::remove(fOnDesk->path());
    m_pageIsOurs = false;
    hide();
}

void UpdateDlg::PBYes_Action()
{
    IsOk = true;
    notNil(m_TimerUpdate)->stop();
    closeAndDeletePage();
}

void UpdateDlg::PBNo_Action()
{
    IsOk = false;
    notNil(m_TimerUpdate)->stop();
    closeAndDeletePage();
}

void UpdateDlg::PBOk_Action() { PBNo_Action(); }

void UpdateDlg::PBAbort_Action() { DoAbort(); }

void UpdateDlg::DoAbort()
{
    IsOk = false;
    notNil(m_TimerUpdate)->stop();
    m_timerMode = 0;
    closeAndDeletePage();
}

// The first three fields of each text are joined without dots and read as one number. Prog "2.1.3"
// gives 213 and web "2.1.4" gives 214, so the result is true. This branch needs the shorter list
// to have exactly three fields; four fields on both sides go to the report below.
bool UpdateDlg::IsProgVersionLessThanWebVersion(const QString &prog, const QString &web)
{
    const QStringList progFields = prog.split(QLatin1Char('.'));
    const QStringList webFields = web.split(QLatin1Char('.'));
    if (std::min(progFields.size(), webFields.size()) == 3) {
        const qint32 webN = NumberFormat::ToInt32(NumberFormat::Val(webFields.mid(0, 3).join(QString())));
        const qint32 progN = NumberFormat::ToInt32(NumberFormat::Val(progFields.mid(0, 3).join(QString())));
        return progN < webN;
    }
    // Only the first bad pair in the dialog's life shows a message. A web text containing "Not
    // Found" also aborts the dialog, which stops the timer and deletes the page. Every bad pair
    // switches display off.
    if (!MsgAlreadyPublished) {
        if (web.contains(QStringLiteral("Not Found"))) {
            MessageBoxSeam::MsgBox(SparkleModule::StrDescriptionFile + QLatin1Char('\n') + SparkleModule::StrWasNotFound);
            DoAbort();
        } else {
            MessageBoxSeam::MsgBox(SparkleModule::StrVersionNumbers + QLatin1Char(' ') + prog + SparkleModule::StrOr
                                   + QLatin1Char('"') + web + QLatin1Char('"') + SparkleModule::StrBadFormat);
        }
        MsgAlreadyPublished = true;
    }
    SparkleModule::AfficheSiUpToDate = false;
    return false;
}

void UpdateDlg::CheckVersion()
{
    UpdateGlobals::CheckComponentVersion(QStringLiteral("UpdateDlg"), QStringLiteral("2.1.3"),
                                         QStringLiteral("2.0.9"));
}

void UpdateDlg::HTMLViewer1_DocumentComplete(const QString &) {}

void UpdateDlg::HTMLViewer1_Error(qint32, const QString &errorMessage)
{
    MessageBoxSeam::MsgBox(errorMessage);
    // NoError stays false from then on; nothing here sets it back to true.
    NoError = false;
}

void UpdateDlg::HTMLViewer1_DocumentProgressChanged(const QString &, qint32 percent)
{
    // A negative percent leaves the bar unchanged; repaint draws the new value at once, without
    // waiting for the event loop.
    if (percent > -1) {
        QProgressBar *bar = notNil(m_ProgBarURL);
        bar->setValue(percent);
        bar->repaint();
    }
}

} // namespace Velantoris
