#include "app/MW.h"

#include "app/App.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/LionFullScreen.h"
#include "app/MainMenuBar.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/Speech.h"
#include "controls/CombiEditNumStd.h"
#include "controls/Utilites_100.h"
#include "localisation/LanguageTexts.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/TextArea.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

namespace {
QPointer<Velantoris::MW> theWindow;

// The size of the window's content as made, below its menu bar.
const QSize kContentSize(650, 794);

// The height that a menu bar drawn inside the window takes; none for a menu bar shown by
// the desktop outside the window.
int menuBarHeight(QWidget *bar, int width)
{
    auto *menuBar = qobject_cast<QMenuBar *>(bar);
    if (!menuBar)
        return 0;
    const int forWidth = menuBar->heightForWidth(width);
    return forWidth > 0 ? forWidth : menuBar->sizeHint().height();
}

// Voice list rows: column 0 shows the name and its tag holds the identifier; the other
// columns hold the language, age, gender, demonstration text and identifier again.
constexpr int VoiceColumns = 6;
} // namespace

Velantoris::MW *MW()
{
    if (!theWindow) {
        theWindow = new Velantoris::MW;
        theWindow->show();
        // The keyboard's window from the start, also with the splash in front of it.
        theWindow->activateWindow();
        theWindow->Event_Open();
    }
    return theWindow;
}

namespace Velantoris {

MW::MW()
    : QMainWindow(nullptr)
{
    // The shared menu bar first, then the window's size, bounds and title, and the
    // controls. The size given is the content's: a menu bar drawn inside the window comes
    // on top of it.
    setMenuBar(::MainMenuBar());
    resize(kContentSize + QSize(0, menuBarHeight(menuWidget(), kContentSize.width())));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setWindowTitle(QStringLiteral("MyScreen"));
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(true);
    QPalette pal = m_content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_content->setPalette(pal);
    setCentralWidget(m_content);
    m_content->installEventFilter(this);

    // The left column scrolls on its own when the window is shorter than it; it shows the
    // content's colour through.
    m_leftScroll = new QScrollArea(m_content);
    m_leftScroll->setObjectName(QStringLiteral("LeftColumn"));
    m_leftScroll->setFrameShape(QFrame::NoFrame);
    m_leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_leftScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_leftScroll->setFocusPolicy(Qt::NoFocus);
    m_leftScroll->setAutoFillBackground(false);
    m_leftScroll->viewport()->setAutoFillBackground(false);
    m_leftColumn = new QWidget;
    m_leftColumn->setAutoFillBackground(false);
    m_leftScroll->setWidget(m_leftColumn);
    m_leftScroll->setGeometry(0, 0, 251, kContentSize.height());
    m_leftColumn->resize(251, kContentSize.height());
    createControls();
}

MW::~MW()
{
    // The menu bar belongs to the application, not to this window.
    if (Velantoris::MainMenuBar *bar = qobject_cast<Velantoris::MainMenuBar *>(menuWidget()))
        bar->setParent(nullptr);
}

void MW::createControls()
{
    m_TA = new TextArea(m_content);
    m_TA->setObjectName(QStringLiteral("TA"));
    m_TA->setGeometry(251, 14, 379, 760);
    m_textAreaGap = kContentSize - QSize(m_TA->geometry().right() + 1, m_TA->geometry().bottom() + 1);
    m_TA->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_TA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_TA->setTabChangesFocus(true);
    {
        QFont f = m_TA->font();
        f.setBold(true);
        f.setPointSize(72);
        m_TA->setFont(f);
        QPalette p = m_TA->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        m_TA->setPalette(p);
    }

    m_LBRecents = new ListBox(2, 2, m_TA);
    m_LBRecents->setObjectName(QStringLiteral("LBRecents"));
    m_LBRecents->setGeometry(430, 110, 240, 307);
    m_LBRecents->hide();

    m_TB = new QPlainTextEdit(m_TA);
    m_TB->setObjectName(QStringLiteral("TB"));
    m_TB->setGeometry(291, 346, 100, 100);
    m_TB->hide();

    m_LBVoice = new ListBox(VoiceColumns, 1, m_leftColumn);
    m_LBVoice->setObjectName(QStringLiteral("LBVoice"));
    m_LBVoice->setGeometry(62, 14, 123, 293);
    m_LBVoice->SetRowHeight(20);

    m_LabelLangue = new QLabel(QStringLiteral("Untitled"), m_leftColumn);
    m_LabelLangue->setObjectName(QStringLiteral("LabelLangue"));
    m_LabelLangue->setGeometry(62, 319, 123, 20);
    m_LabelLangue->setAlignment(Qt::AlignCenter);

    m_Infos = new QLabel(QStringLiteral("Untitled"), m_leftColumn);
    m_Infos->setObjectName(QStringLiteral("Infos"));
    m_Infos->setGeometry(62, 345, 123, 20);
    m_Infos->setAlignment(Qt::AlignCenter);
    {
        QFont f = m_Infos->font();
        f.setPointSize(10);
        m_Infos->setFont(f);
    }

    m_CombiEditNumStd1 = new CombiEditNumStd(m_leftColumn);
    m_CombiEditNumStd1->setObjectName(QStringLiteral("CombiEditNumStd1"));
    m_CombiEditNumStd1->setGeometry(54, 693, 130, 50);
    m_CombiEditNumStd1->setFocusPolicy(Qt::NoFocus);

    m_CnvsLire = new Canvas(m_leftColumn);
    m_CnvsLire->setObjectName(QStringLiteral("CnvsLire"));
    m_CnvsLire->setGeometry(20, 383, 206, 120);
    m_CnvsLire->SetBackdrop(&Lire206x120);
    m_CnvsLire->hide();

    m_CnvsStop = new Canvas(m_leftColumn);
    m_CnvsStop->setObjectName(QStringLiteral("CnvsStop"));
    m_CnvsStop->setGeometry(53, 553, 128, 128);
    m_CnvsStop->SetBackdrop(&Stop128x128);
    m_CnvsStop->hide();

    // Tab order: the hidden stores, the text, then the left column.
    setTabOrder(m_TA, m_LBVoice);

    connect(m_TA, &QPlainTextEdit::textChanged, this, Guard::wrap([this] { TA_TextChange(); }));
    connect(m_LBVoice, &ListBox::Change, this, Guard::wrap([this] { LBVoice_Change(); }));
    connect(m_CombiEditNumStd1, &CombiEditNumStd::CValueChanged, this,
            Guard::wrap([this](double v) { CombiEditNumStd1_CValueChanged(m_CombiEditNumStd1, v); }));
    connect(m_CnvsLire, &Canvas::MouseEnter, this, Guard::wrap([this] { CnvsLire_MouseEnter(); }));
    connect(m_CnvsLire, &Canvas::MouseExit, this, Guard::wrap([this] { CnvsLire_MouseExit(); }));
    connect(m_CnvsLire, &Canvas::MouseDown, this, Guard::wrap([this](int x, int y) { CnvsLire_MouseDown(x, y); }));
    connect(m_CnvsStop, &Canvas::MouseEnter, this, Guard::wrap([this] { CnvsStop_MouseEnter(); }));
    connect(m_CnvsStop, &Canvas::MouseExit, this, Guard::wrap([this] { CnvsStop_MouseExit(); }));
    connect(m_CnvsStop, &Canvas::MouseDown, this, Guard::wrap([this](int x, int y) { CnvsStop_MouseDown(x, y); }));
}

void MW::Event_Open()
{
    // The window's background, and the text colour that stands out on it.
    const QColor background(0xFF, 0xCC, 0x66);
    {
        QPalette pal = m_content->palette();
        pal.setColor(QPalette::Window, background);
        m_content->setPalette(pal);
    }
    CouleurDuTexte = Utilites_100::InverseColor(background);

    // The voice label and the status line: that text colour, no text yet.
    for (QLabel *label : {notNil(LabelLangue()), notNil(Infos())}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, CouleurDuTexte);
        label->setPalette(pal);
        label->setText(QString());
    }

    // The volume box: caption below, arrows at its right, 0 to 1 in steps of 0.1.
    CombiEditNumStd *box = notNil(CombiEditNumStd1());
    box->DispoLeg = 3;
    box->DispoArrow = 0;
    box->SetText(LanguageTexts::VolumeCaption);
    box->Resize(3, 50, QColor(0x7F, 0x7F, 0x7F));
    box->SetMinValue(0.0);
    box->SetMaxValue(1.0);
    box->SetStep(0.1);

    // The window may go full screen.
    LionFullScreen::FullScreenAllowed(this, true);

    // The window's plain synthesizer object `c`, on the engine's default voice.
    c = new NSSpeechSynthesizerMBS(this);

    // The voice list, in the synthesizer's order, added in one go to the list on screen;
    // a voice without attributes stops it there, after the voices before it.
    ListBox *list = notNil(LBVoice());
    QList<ListBox::NewRow> rows;
    for (qint32 i = 0; i <= NSSpeechSynthesizerMBS::availableVoicesCount() - 1; ++i) {
        const QString id = NSSpeechSynthesizerMBS::availableVoice(i);
        const std::optional<NSVoiceMBS> voice = NSSpeechSynthesizerMBS::attributesForVoice(id);
        if (!voice) {
            list->AddRows(rows);
            throw NilObjectException(QStringLiteral("no attributes for voice %1").arg(id));
        }
        rows.append({{voice->Name, voice->Language, QString::number(voice->Age), voice->Gender, voice->DemoText,
                      voice->Identifier},
                     id});
    }
    list->AddRows(rows);

    // The list's height: never more than 20 rows; the scroll bar serves beyond.
    const qint32 shown = static_cast<qint32>(qMin(20.0, double(NSSpeechSynthesizerMBS::availableVoicesCount())));
    list->resize(list->width(), list->RowHeight() * shown);

    // The main synthesizer, MacSpeech: until a voice is chosen, on the voice for an empty
    // identifier.
    MacSpeech = new MyNSSpeechSynthesizerMBS(LangueID, this);
    connect(MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking, this,
            Guard::wrap([this](bool finished) { MacSpeech_didFinishSpeaking(finished); }));

    // The left column, top to bottom, then centred on the text area's left edge.
    QLabel *label = notNil(LabelLangue());
    QLabel *infos = notNil(Infos());
    Canvas *lire = notNil(CnvsLire());
    Canvas *stop = notNil(CnvsStop());
    QPlainTextEdit *ta = notNil(TA());
    label->move(label->x(), list->y() + list->height());
    infos->move(infos->x(), label->y() + label->height() + 20);
    lire->move(lire->x(), infos->y() + infos->height() + 10);
    stop->move(stop->x(), lire->y() + lire->height() + 10);
    box->move(box->x(), stop->y() + stop->height() + 10);
    ta->move(lire->x() + lire->width() + 20, ta->y());
    for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(infos),
                       static_cast<QWidget *>(stop), static_cast<QWidget *>(box)})
        w->move(static_cast<qint32>((ta->x() - w->width()) / 2.0), w->y());
    // The text area moved and kept its width: it keeps its new distance to the right edge.
    // The column's scrolled area reaches the text area and holds its lowest control with
    // the margin it has at the top.
    m_textAreaGap.setWidth(m_content->width() - ta->x() - ta->width());
    int bottom = 0;
    for (QWidget *w : m_leftColumn->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        bottom = std::max(bottom, w->geometry().bottom() + 1);
    m_leftColumn->resize(ta->x(), bottom + list->y());
    followContentSize();

    // The voice count: how many voice rows show; none means the system has no voice.
    DivivMabo::NbrVisiblesRows = shown;
    if (shown == 0)
        DivivMabo::DontHasVoices = true;

    // The scripted reading (MySpeech), which reads a timed script when given one.
    MySpeech = new Speech(this);
}

bool MW::Event_CancelClose(bool)
{
    return notNil(::App())->DoClose();
}

void MW::closeEvent(QCloseEvent *event)
{
    // A close that comes while the application waits for a server is refused for now; the
    // close handling runs once the command that waits is over.
    if (notNil(::App())->PutOffClose()) {
        event->ignore();
        return;
    }
    bool cancel = true;
    Guard::call([&] { cancel = Event_CancelClose(false); });
    if (cancel)
        event->ignore();
    else
        event->accept();
}

bool MW::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        followContentSize();
    return QMainWindow::eventFilter(watched, event);
}

void MW::followContentSize()
{
    // The text area is locked to all four edges of the content below the menu bar; every
    // other control keeps its place, in a column as tall as the content that scrolls when
    // it holds more.
    if (!m_TA)
        return;
    const QSize area = m_content->size() - QSize(m_TA->x(), m_TA->y()) - m_textAreaGap;
    m_TA->resize(area.expandedTo(QSize(0, 0)));
    m_leftScroll->setGeometry(0, 0, m_TA->x(), m_content->height());
}

void MW::ApplyTextSize()
{
    QPlainTextEdit *ta = notNil(TA());
    QFont f = ta->font();
    f.setPointSize(DivivMabo::TailleDuTexte);
    ta->setFont(f);
}

QAction *MW::windowItem(const QString &name) const
{
    auto *bar = qobject_cast<Velantoris::MainMenuBar *>(menuWidget());
    return notNil(bar, "no menu bar")->findItem(name);
}

#define VELANTORIS_WINDOW_MENU_ACCESSOR(name) \
    QAction *MW::name() const { return windowItem(QStringLiteral(#name)); }

VELANTORIS_WINDOW_MENU_ACCESSOR(AideMenu)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuCheckUpdate)
VELANTORIS_WINDOW_MENU_ACCESSOR(AideApropos)
VELANTORIS_WINDOW_MENU_ACCESSOR(UntitledSeparator0)
VELANTORIS_WINDOW_MENU_ACCESSOR(AidePreferences)
VELANTORIS_WINDOW_MENU_ACCESSOR(AideHelp)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuTools)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuShowHideTools)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditMenu)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuTextSize)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditSelectAll)
VELANTORIS_WINDOW_MENU_ACCESSOR(UntitledMenu0)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditEffacer)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditPaste)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditCopy)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditCut)
VELANTORIS_WINDOW_MENU_ACCESSOR(UntitledMenu1)
VELANTORIS_WINDOW_MENU_ACCESSOR(EditUndo)
VELANTORIS_WINDOW_MENU_ACCESSOR(FichierMenu)
VELANTORIS_WINDOW_MENU_ACCESSOR(FileQuit)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuPrint)
VELANTORIS_WINDOW_MENU_ACCESSOR(FilePrtOptions)
VELANTORIS_WINDOW_MENU_ACCESSOR(UntitledSeparator)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuSaveAs)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuSave)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuRecent)
VELANTORIS_WINDOW_MENU_ACCESSOR(MenuOpen)

} // namespace Velantoris
