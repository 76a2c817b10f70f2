#include "app/SplashScreen.h"

#include "app/App.h"
#include "app/BundleResources.h"
#include "app/MW.h"
#include "controls/TextStyle.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace {
QPointer<Velantoris::SplashScreen> theSplash;

// A window's backdrop: a picture that fills its background.
void setBackdrop(QWidget *window, const QPixmap &picture)
{
    QPalette pal = window->palette();
    pal.setBrush(QPalette::Window, QBrush(picture));
    window->setPalette(pal);
    window->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}

// The width a label's text takes in the font, wrapped at the label's width when the label
// wraps: more than any width when its lines do not stand in the label's height.
int widthToStandIn(const QLabel *l, const QFont &font)
{
    const QRect room = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect drawn = QFontMetrics(font).boundingRect(room, flags, l->text());
    if (drawn.height() > room.height())
        return std::numeric_limits<int>::max();
    return drawn.width() + l->width() - room.width();
}

// The label's text at pointSize (0: the application's size), or smaller until it stands
// whole in the label.
void fitText(QLabel *l, qint32 pointSize)
{
    TextStyle::ShrinkToFit(l, pointSize, [l](const QFont &font) { return widthToStandIn(l, font); });
}

// Holds back, while it lives, what would paint the other windows (their exposes and update
// requests), and posts it again when it goes, so that they are painted once the event loop
// runs.
class HeldPaints : public QObject {
public:
    explicit HeldPaints(QWidget *except)
        : m_except(except)
    {
        qApp->installEventFilter(this);
    }
    ~HeldPaints() override
    {
        qApp->removeEventFilter(this);
        for (const QPointer<QObject> &window : std::as_const(m_exposed)) {
            if (auto *w = qobject_cast<QWindow *>(window.data()))
                QCoreApplication::postEvent(w, new QExposeEvent(QRect(QPoint(0, 0), w->size())));
        }
        // Swallowed, an update request would leave its window waiting for it for ever.
        for (const QPointer<QObject> &window : std::as_const(m_updated)) {
            if (window)
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QList<QPointer<QObject>> *held = event->type() == QEvent::Expose ? &m_exposed
            : event->type() == QEvent::UpdateRequest                     ? &m_updated
                                                                         : nullptr;
        if (!held || !isOtherWindow(watched))
            return false;
        if (!held->contains(watched))
            held->append(watched);
        return true;
    }

private:
    // A window of the platform, or a top-level widget (Qt asks either for an update).
    bool isOtherWindow(QObject *o) const
    {
        if (auto *window = qobject_cast<QWindow *>(o))
            return window != m_except->windowHandle();
        auto *widget = qobject_cast<QWidget *>(o);
        return widget && widget->isWindow() && widget != m_except;
    }

    QWidget *m_except;
    QList<QPointer<QObject>> m_exposed, m_updated;
};
} // namespace

Velantoris::SplashScreen *SplashScreen()
{
    if (!theSplash)
        theSplash = new Velantoris::SplashScreen;
    return theSplash;
}

namespace Velantoris {

SplashScreen::SplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    // The keyboard stays with the main window while the splash is up, so that its menu
    // shortcuts and its text area work at once.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (const QPixmap *dog = ADog())
        setBackdrop(this, *dog);
    setFixedSize(500, 162);
    setWindowTitle(QString());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));

    m_STSplash = label(this, QStringLiteral("STSplash"), QRect(160, 14, 320, 126));
    m_STSplash->setWordWrap(true);
    QFont big(QStringLiteral("Arial"), 18);
    big.setBold(true);
    big.setItalic(true);
    m_STSplash->setFont(big);
    m_STSplash->setText(QStringLiteral("Bienvenue dans \rQuandrelisk !"));
    // The hint takes the last rows: the welcome text stands, centred, in the rows above.
    constexpr int hintHeight = 20;
    m_STSplash->setContentsMargins(0, 0, 0, hintHeight);

    // The hint lies over the last 20 rows of the welcome text, inside it.
    m_STInfos = label(m_STSplash, QStringLiteral("STInfos"), QRect(0, 126 - hintHeight, 320, hintHeight));
    {
        // The system's font, plain: every attribute set, so that none comes from the bold
        // italic text it lies in.
        const QFont system = QApplication::font();
        QFont plain(system.family());
        plain.setPointSizeF(system.pointSizeF());
        plain.setBold(false);
        plain.setItalic(false);
        m_STInfos->setFont(plain);
    }

    m_TimerSplash = new QTimer(this);
    m_TimerSplash->setObjectName(QStringLiteral("TimerSplash"));
    m_TimerSplash->setSingleShot(true);
    m_TimerSplash->setInterval(3000);
    connect(m_TimerSplash, &QTimer::timeout, this, Guard::wrap([this](auto &&...) { TimerSplash_Action(); }));

    m_ImageWell1 = new QLabel(this);
    m_ImageWell1->setObjectName(QStringLiteral("ImageWell1"));
    m_ImageWell1->setGeometry(20, 14, 128, 128);
    m_ImageWell1->setFocusPolicy(Qt::TabFocus);
    if (const QPixmap *icon = IconeVelantoris128x128())
        m_ImageWell1->setPixmap(*icon);
}

void SplashScreen::TimerSplash_Action()
{
    CacheSplashScreen();
}

bool SplashScreen::Event_MouseDown(int, int)
{
    CacheSplashScreen();
    return false;
}

void SplashScreen::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // A window manager brings the main window to the front each time it is activated,
        // over a window of its own; a window transient for it stays in front of it.
        create();
        windowHandle()->setTransientParent(::MW()->windowHandle());
        // The texts are written by now: each is drawn as large as its room allows.
        fitText(m_STSplash, 18);
        fitText(m_STInfos, 0);
    }
    // Shown before the event loop has started, a splash window makes Qt run the loop once
    // so that it appears at once. The start-up shows it while the main window is still being
    // set up: painted then, the main window would be painted again a moment later, finished.
    // Its first paint waits for the loop instead.
    if (visible && !isVisible() && QThread::currentThread()->loopLevel() == 0) {
        HeldPaints held(this);
        QWidget::setVisible(true);
        return;
    }
    QWidget::setVisible(visible);
}

bool SplashScreen::event(QEvent *event)
{
    // A platform that activates every window it shows, whatever the window asks for, gets
    // the keyboard handed back to the main window at once.
    if (event->type() == QEvent::WindowActivate) {
        Velantoris::MW *mw = ::MW();
        if (mw->isVisible())
            mw->activateWindow();
    }
    return QWidget::event(event);
}

void SplashScreen::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y());
}

void SplashScreen::CacheSplashScreen()
{
    notNil(TimerSplash())->stop();
    setVisible(false);
    // The main window is already in front unless something hid it. A window shown
    // meanwhile (an alert, a dialog) stays in front of it.
    Velantoris::MW *mw = ::MW();
    if (!mw->isVisible()) {
        mw->setVisible(true);
        mw->activateWindow();
    }
}

QRect BackdropCrop(const QSize &picture, const QSize &window)
{
    if (picture.isEmpty() || window.isEmpty())
        return {};
    const double pw = picture.width();
    const double ph = picture.height();
    const double pictureRatio = pw / ph;
    const double windowRatio = double(window.width()) / double(window.height());
    if (windowRatio < pictureRatio) {
        const int cropWidth = static_cast<qint32>(ph * windowRatio);
        return QRect(static_cast<qint32>((pw - cropWidth) / 2.0), 0, cropWidth, picture.height());
    }
    const int cropHeight = static_cast<qint32>(pw / windowRatio);
    return QRect(0, static_cast<qint32>((ph - cropHeight) / 2.0), picture.width(), cropHeight);
}

void App::SetBgkPicture(const QPixmap *picture, QWidget *window)
{
    notNil(picture, "no picture");
    notNil(window, "no window");
    // A picture or a window without a size has no proportions to keep: the backdrop
    // stays as it is.
    const QRect crop = BackdropCrop(picture->size(), window->size());
    if (crop.isEmpty())
        return;
    QPixmap backdrop(window->size());
    backdrop.fill(Qt::black);
    {
        QPainter painter(&backdrop);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(QPoint(0, 0), window->size()), *picture, crop);
    }
    setBackdrop(window, backdrop);
}

} // namespace Velantoris
