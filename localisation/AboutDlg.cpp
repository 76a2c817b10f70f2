/*
 * Builds the single About box in code at fixed positions and keeps it filled. The constructor
 * creates every child, inks the labels through setInk, wires Ok and the two link labels through
 * Guard, and fills the two system labels. Init sets every text from DivivBasic, restacks the lower
 * part below the web link and shrinks the one-line captions to fit. It runs once when AboutDlg()
 * creates the box and again at every window activation. Ok and Escape only hide the box; a close
 * by its close box deletes it, and theBox then reads null so the next AboutDlg() builds a new one.
 */
#include "localisation/AboutDlg.h"

#include "controls/TextStyle.h"
#include "app/App.h"
#include "app/BundleResources.h"
#include "localisation/DivivBasic.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/widgets/Label.h"
#include "platform/system/SystemInformationMBS.h"
#include "platform/seams/UrlOpenerSeam.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// A QPointer turns null by itself once the box is deleted after a close-box close, which is how
// AboutDlg() knows to build anew.
QPointer<Velantoris::AboutDlg> theBox;

constexpr char ProductName[] = "Velantoris";

// Black text and blue links as laid out; on a dark desktop palette black would vanish into
// the background, so the palette's own text and link colours stand in for them there.
void setInk(QWidget *w, bool link, int pointSize)
{
    QPalette p = w->palette();
    // A window lightness under 128 of 255 counts as dark: there a link takes the palette's Link
    // colour and plain text keeps the palette's WindowText instead of black.
    const bool dark = p.color(QPalette::Window).lightness() < 128;
    if (link)
        p.setColor(QPalette::WindowText, dark ? p.color(QPalette::Link) : QColor(0x00, 0x00, 0xFF));
    else if (!dark)
        p.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(p);
    QFont f = w->font();
    f.setPointSize(pointSize);
    f.setUnderline(link);
    w->setFont(f);
}

// L is QLabel or the link-capable Label; every label is centred and inked the same way, with link
// adding the underline and the link colour.
template <typename L>
L *label(QWidget *parent, const char *name, const QString &text, QRect geometry, int pointSize, bool link = false)
{
    auto *l = new L(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignCenter);
    setInk(l, link, pointSize);
    return l;
}
} // namespace

Velantoris::AboutDlg *AboutDlg()
{
    // Init runs once on the new box, so its texts are set before its first showing; a box still
    // alive is returned unchanged.
    if (!theBox) {
        theBox = new Velantoris::AboutDlg;
        theBox->Event_Open();
    }
    return theBox;
}

namespace Velantoris {

AboutDlg::AboutDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("À propos"));
    // A first size only; Init keeps this width and recomputes the height from where Ok ends up.
    setFixedSize(342, 527);

    m_ImageWell1 = new QLabel(this);
    m_ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    m_ImageWell1->setGeometry(107, 15, 128, 128);
    m_ImageWell1->setAlignment(Qt::AlignCenter);
    // With no icon from the bundle the well stays empty.
    if (const QPixmap *icon = IconeVelantoris128x128())
        m_ImageWell1->setPixmap(*icon);

    // Placeholders that Init replaces.
    const QString untitled = QStringLiteral("Sans_titre");
    m_STLocalIP = label<QLabel>(this, "STLocalIP", untitled, {20, 155, 302, 20}, 11);
    m_STVersion = label<QLabel>(this, "STVersion", untitled, {20, 178, 302, 20}, 11);
    m_STCopyright = label<QLabel>(this, "STCopyright", untitled, {20, 200, 302, 20}, 11);

    m_EFAbout = new QPlainTextEdit(this);
    m_EFAbout->setObjectName(QStringLiteral("EFAbout"));
    m_EFAbout->setGeometry(20, 234, 302, 89);
    m_EFAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_EFAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_EFAbout->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    {
        QPalette p = m_EFAbout->palette();
        p.setColor(QPalette::Base, QColor(0xCB, 0xFC, 0xEA));
        p.setColor(QPalette::Text, Qt::black);
        m_EFAbout->setPalette(p);
        QFont f = m_EFAbout->font();
        f.setPointSize(11);
        // The 11-point font waits for the first showing, so a box that is never opened never lays
        // out its text again.
        TextStyle::SetFontWhenShown(m_EFAbout, f);
    }

    m_STUpdate = label<QLabel>(this, "STUpdate", QStringLiteral("Pour les mises à jour visiter le site:"),
                               {41, 335, 260, 20}, 11);
    m_STURL = label<Label>(this, "STURL", QStringLiteral("Brunelvast"), {41, 357, 260, 20}, 11, true);
    m_STemailTo = label<QLabel>(this, "STemailTo",
                                QStringLiteral("Anregungen und Anmerkungen schreiben Sie bitte an:"),
                                {20, 376, 302, 20}, 11);
    m_STmailName = label<Label>(this, "STmailName", QStringLiteral("Brunelvast"), {41, 395, 260, 20}, 11, true);
    // Empty here; the two Open handlers at the end of the constructor fill them from the system.
    m_STSystem = label<QLabel>(this, "STSystem", QString(), {28, 419, 294, 20}, 12);
    m_STSystemName = label<QLabel>(this, "STSystemName", QString(), {20, 440, 302, 20}, 12);

    m_PBOk = new QPushButton(QStringLiteral("Ok"), this);
    m_PBOk->setObjectName(QStringLiteral("PBOk"));
    m_PBOk->setGeometry(131, 487, 80, 20);
    // As the default button, Ok answers Return.
    m_PBOk->setDefault(true);
    {
        QFont f = m_PBOk->font();
        f.setPointSize(11);
        m_PBOk->setFont(f);
    }

    // Tab order as laid out.
    const QList<QWidget *> order = {m_PBOk, m_STCopyright, m_STVersion, m_STLocalIP, m_ImageWell1, m_STUpdate,
                                    m_STURL, m_EFAbout, m_STemailTo, m_STmailName, m_STSystem, m_STSystemName};
    // Starting at 1 links each widget to the one before it, so Tab moves through the list in its
    // order, from Ok to the system name.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // Every handler runs through Guard::wrap; the clicked flag and the MouseDown coordinates reach
    // handlers that ignore them.
    connect(m_PBOk, &QPushButton::clicked, this, Guard::wrap([this](bool) { PBOk_Action(); }));
    connect(m_STURL, &Label::MouseDown, this, Guard::wrap([this](int x, int y) { STURL_MouseDown(x, y); }));
    connect(m_STURL, &Label::MouseEnter, this, Guard::wrap([this] { STURL_MouseEnter(); }));
    connect(m_STURL, &Label::MouseExit, this, Guard::wrap([this] { STURL_MouseExit(); }));
    connect(m_STmailName, &Label::MouseDown, this, Guard::wrap([this](int x, int y) { STmailName_MouseDown(x, y); }));
    connect(m_STmailName, &Label::MouseEnter, this, Guard::wrap([this] { STmailName_MouseEnter(); }));
    connect(m_STmailName, &Label::MouseExit, this, Guard::wrap([this] { STmailName_MouseExit(); }));

    // The two system labels take their texts as they open with the window.
    Guard::call([this] { STSystem_Open(); });
    Guard::call([this] { STSystemName_Open(); });
}

bool AboutDlg::event(QEvent *event)
{
    // Init runs before the base class handles the activation, so every activation, the first
    // showing included, shows the texts DivivBasic holds at that moment.
    if (event->type() == QEvent::WindowActivate)
        Guard::call([this] { Event_Activate(); });
    return QDialog::event(event);
}

void AboutDlg::showEvent(QShowEvent *event)
{
    // Focus is set before the base show, so Ok already holds it when the window appears.
    notNil(m_PBOk)->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void AboutDlg::closeEvent(QCloseEvent *event)
{
    // The base handler decides whether the close is accepted; only an accepted close schedules
    // deletion, and deleteLater lets the current event finish first.
    QDialog::closeEvent(event);
    // Closed by its close box: this instance ends; Ok only hides it.
    if (event->isAccepted())
        deleteLater();
}

void AboutDlg::reject()
{
    // Escape arrives here instead of in QDialog's own reject, so the box is only hidden and stays
    // alive for the next AboutDlg().
    Guard::call([this] { PBOk_Action(); });
}

void AboutDlg::PBOk_Action()
{
    hide();
}

bool AboutDlg::STURL_MouseDown(int, int)
{
    // The site address that DivivBasic::SetLangage built from the site in force.
    UrlOpenerSeam::ShowURL(DivivBasic::KetvoSiteURL);
    return false;
}

void AboutDlg::STURL_MouseEnter() { notNil(m_STURL)->setCursor(Qt::PointingHandCursor); }
void AboutDlg::STURL_MouseExit() { notNil(m_STURL)->setCursor(Qt::ArrowCursor); }

bool AboutDlg::STmailName_MouseDown(int, int)
{
    UrlOpenerSeam::ShowURL(DivivBasic::KetvoSiteMail);
    return false;
}

void AboutDlg::STmailName_MouseEnter() { notNil(m_STmailName)->setCursor(Qt::PointingHandCursor); }
void AboutDlg::STmailName_MouseExit() { notNil(m_STmailName)->setCursor(Qt::ArrowCursor); }

void AboutDlg::STSystem_Open()
{
    notNil(m_STSystem)->setText(SystemInformationMBS::OSVersionString());
    // Starts at 12 points and shrinks toward 6 while the version string is wider than the label's
    // 294 pixels; while the box is hidden, the fit waits for its showing.
    TextStyle::FitLabel(m_STSystem, 12);
}

void AboutDlg::STSystemName_Open()
{
    notNil(m_STSystemName)->setText(SystemInformationMBS::OSName());
    TextStyle::FitLabel(m_STSystemName, 12);
}

void AboutDlg::Event_Open() { Init(); }
void AboutDlg::Event_Activate() { Init(); }

void AboutDlg::Init()
{
    notNil(m_STCopyright)->setText(DivivBasic::STCopyrightText);
    // Replaces the constructor's French title with the language's prefix, the product name and an
    // ellipsis.
    setWindowTitle(DivivBasic::AboutDlgTitle + QString::fromLatin1(ProductName) + QStringLiteral("..."));
    notNil(m_STVersion)->setText(DivivBasic::STVersionText + QCoreApplication::applicationVersion()
                                 + QStringLiteral(" (Build %1)").arg(App::NonReleaseVersion()));
    // The address is read from the application object afresh at each activation.
    notNil(m_STLocalIP)->setText(DivivBasic::STLocalIPText + QLatin1Char(':') + notNil(::App())->IPAdress);
    notNil(m_STUpdate)->setText(DivivBasic::STUpdateText);
    notNil(m_EFAbout)->setPlainText(DivivBasic::AboutStr);
    QPushButton *ok = notNil(m_PBOk);
    // Only the height changes, to the language's button height; the width stays 80.
    ok->resize(ok->width(), DivivBasic::PBHeight);

    QLabel *mailTo = notNil(m_STemailTo);
    Label *mailName = notNil(m_STmailName);
    // Both mail lines are made visible and enabled again at every Init, whatever state they were
    // left in.
    mailTo->setVisible(true);
    mailName->setVisible(true);
    mailTo->setEnabled(true);
    mailName->setEnabled(true);

    // From the web link down, recomputed from its fixed place: never added to.
    QLabel *system = notNil(m_STSystem);
    QLabel *systemName = notNil(m_STSystemName);
    // Every position derives from the web link's fixed y, never from a widget's own, so repeated
    // Init calls give one layout: with the link at y 357 and 20-pixel labels, the mail invitation
    // goes to 377, the mail name to 395, the system line to 420 and its name to 445. With PBHeight
    // 20, Ok goes to 477 and the window height becomes 477 + 20 + 20 = 517.
    mailTo->move(mailTo->x(), notNil(m_STURL)->y() + 20);
    mailName->move(mailName->x(), mailTo->y() + 18);
    system->move(system->x(), mailName->y() + mailName->height() + 5);
    systemName->move(systemName->x(), system->y() + system->height() + 5);
    ok->move(ok->x(), systemName->y() + 32);
    setFixedSize(width(), ok->y() + ok->height() + 20);

    // One line each in a fixed width: a long German line or a large desktop font is shown
    // smaller rather than cut off.
    for (QLabel *l : {m_STCopyright, m_STVersion, m_STLocalIP, m_STUpdate, m_STemailTo, static_cast<QLabel *>(m_STURL),
                      static_cast<QLabel *>(m_STmailName)})
        TextStyle::FitLabel(l, 11);
    // The needed width includes the style's margins and the default-button frame, so the caption
    // shrinks before it reaches the bevel.
    TextStyle::FitButton(ok, 11);
}

} // namespace Velantoris
