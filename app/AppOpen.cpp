// The application's Open event: from the bare start-up state to the running application,
// step by step in a fixed order (later steps read what earlier ones set). Each step's
// comment opens with its name.
#include "app/App.h"

#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "app/MainMenuBar.h"
#include "app/SplashScreen.h"
#include "app/BundleResources.h"
#include "controls/CombiEditNumStd.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "localisation/LanguageTexts.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"
#include "platform/seams/MessageBoxSeam.h"
#include "update/SparkleModule.h"

#include <QAction>
#include <QLabel>
#include <QDir>
#include <QFontMetrics>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

namespace Velantoris {
namespace {
// Runs a task once the window has been painted for the first time: from the event loop, once
// that paint is done and shown.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> task)
        : QObject(window)
        , m_task(std::move(task))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    Guard::call(m_task);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_task;
};
} // namespace

void App::Event_Open()
{
    // The version text, which the window title and the splash window show.
    const QString title = TitleText();
    // The start-up state: the preferences file's format, no voice chosen yet, the Tools menu
    // hidden, no quit decided.
    PrefVersion = 8;
    DivivMabo::VoiceIsSelected = false;
    notNil(::MenuTools())->setVisible(false);
    Quitter = false;

    // The splash backdrop, given to the splash window while it is still hidden.
    SetBgkPicture(ADog(), ::SplashScreen());

    // The recent-files submenu, none yet: the list is still empty.
    ModMenuRecents20140124::InitRecents(ModMenuRecents20140124::MenuRecentIndex);

    // The main window's place: the screen's available area below a band for its title bar.
    WindowBarHeight = 20;
    Velantoris::MW *mw = ::MW();
    if (QScreen *screen = primaryScreen()) {
        const QRect area = screen->availableGeometry();
        mw->setGeometry(area.left(), area.top() + WindowBarHeight, area.width(), area.height() - WindowBarHeight);
    }

    // The preferences file's place: the folder "Brunelvast" in the user's configuration
    // folder, made when missing, and the file in it.
    PreferencesFileName = QStringLiteral("MacPrefsVelantoris.txt");
    PrefsFolder = FolderItem(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                 .filePath(QStringLiteral("Brunelvast")));
    if (!PrefsFolder->exists())
        PrefsFolder->createAsFolder();
    PrefFile = QDir(PrefsFolder->path()).filePath(PreferencesFileName);

    // The first defaults: no voice named, reference length 135 in unit 0, English, landscape.
    SelectedVoice.clear();
    DefaultLength = 135.0;
    Longueur = 135.0;
    DivivBasic::Langage = 0;
    Unit = 0;
    Orientation = 2;

    // The system's language, applied.
    DivivBasic::Langage = AutoLangModule::GetAutomaticLangage();
    DivivBasic::SetLangage();

    // The second defaults: no update check at start, text size 72, no voice row, an empty
    // AudacityFolder; the preferences file may override them.
    SparkleModule::CheckAtStart = false;
    PreferencesFileInUse = false;
    DivivMabo::TailleDuTexte = 72;
    DivivMabo::LangageIndex = -1;
    DivivMabo::AudacityFolder.clear();

    // The preferences file read: it may override the defaults above.
    ReadPreferences();

    // The print scale, from the reference length the file may have changed.
    Scale = Longueur / 500.0;

    // The recent files and the language from the file: the submenu from the list the file
    // gave, and the language again (the stored or the automatic one).
    ModMenuRecents20140124::SetRecentsMenus();
    DivivBasic::SetLangage();

    // The splash window's greeting, in front of the main window, for three seconds.
    {
        Velantoris::SplashScreen *splash = ::SplashScreen();
        const auto white = [](QLabel *label) {
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, QColor(255, 255, 255));
            label->setPalette(pal);
        };
        white(notNil(splash->STSplash()));
        splash->STSplash()->setText(DivivBasic::StrWelcome + QLatin1Char('\n') + title + QStringLiteral(" !"));
        notNil(splash->STInfos())->setText(DivivBasic::StrToStart);
        white(splash->STInfos());
        splash->setVisible(true);
        notNil(splash->TimerSplash())->start();
    }

    // The default page setup, for the orientation now in force.
    DefaultPrinter();

    // The printable size, in millimetres at 72 per inch, on the reference scale.
    SetVirtualPaperSize();

    // The network addresses the About box shows, and whether its web link does.
    GetNetworkInterface();

    // The main window's title and its fresh state: the document unchanged, the Save and
    // Show/hide tools items hidden, the text size applied to the text area.
    mw->setWindowTitle(title);
    SomeThingHasChanged = false;
    notNil(::MenuSave())->setVisible(false);
    notNil(::MenuShowHideTools())->setVisible(false);
    mw->ApplyTextSize();

    // The new document: untitled, held by no file, Save As starting on the Desktop.
    DivivMabo::CurrentFolderItem.reset();
    DivivMabo::CurrentFileName = LanguageTexts::FirstDocumentName;
    DivivMabo::InitialDirectory = FolderItem(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));

    // The volume box, showing 0.5; the system volume is left as it is.
    DivivMabo::SoundVolume = 0.5;
    notNil(mw->CombiEditNumStd1())->SetValue(DivivMabo::SoundVolume);

    // The update framework, loaded; a check starts now when the user asked for one at start.
    SparkleModule::InitSparkle();

    // The no-voice quit: with no voice installed, say so and ask to quit. The start-up
    // still finishes; the application ends once its event loop runs.
    if (DivivMabo::DontHasVoices) {
        MessageBoxSeam::MsgBox(DivivMabo::StrHasNoVoices);
        RequestQuit(0);
    }

    // The voice chosen by name, when the start-up names one (it names none).
    if (notNil(mw->LBVoice())->ListCount() > 0)
        mw->InitVoice();

    // The saved voice's greeting. A saved row beyond the installed voices (a voice removed
    // since) counts as no saved voice, rather than an error at every start. Once a quit has
    // been asked (a close as the window showed, the no-voice quit), nothing more is spoken,
    // and the greeting's wait for the sound server does not begin.
    if (DivivMabo::LangageIndex >= mw->LBVoice()->ListCount())
        DivivMabo::LangageIndex = -1;
    if (DivivMabo::LangageIndex > -1 && !QuitAsked()) {
        mw->SetTheLangage(DivivMabo::LangageIndex, true);
        mw->LBVoice()->SetScrollPosition(DivivMabo::LangageIndex);
    }

    // The items that need text: the Save items and the Read and Stop pictures show only
    // while there is text.
    mw->SpeechUpdate();

    // The first Read readied, once the main window has been painted: the speech's and the
    // click's connections to the sound server begun, each on a thread of its own, the
    // click's stream opened as soon as its connection is, the voice loaded on the engine's
    // thread, and the status line's font, which the Read writes in, loaded.
    // Sooner, it would hold the first window up; at the first Read, the user would wait for
    // it. A server that is absent or never answers changes nothing here: the Read that finds
    // no connection ready tries again itself, as it always did. An application that is
    // quitting needs none of it.
    if (QuitAsked())
        return;
    new AfterFirstPaint(mw, [this, mw] {
        if (QuitAsked())
            return;
        notNil(mw->MacSpeech)->prepareToSpeak();
        click();
        QFontMetrics(notNil(mw->Infos())->font()).horizontalAdvance(DivivMabo::StrLectureOn);
    });
}

} // namespace Velantoris
