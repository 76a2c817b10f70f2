#pragma once
// The one application object: the state that belongs to no window, the application's
// events and the menu commands it handles.
#include "platform/files/FolderItem.h"
#include "platform/print/DefaultPrinterQuery.h"
#include "platform/system/GuardedApplication.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class DocumentLineBreaks;
class PrinterGraphics;
class QPixmap;
class QPrinter;
class QWidget;

namespace Velantoris {
class App;
class MainMenuBar;
} // namespace Velantoris

// The registered application object; nullptr before it exists.
Velantoris::App *App();

namespace Velantoris {

class App : public GuardedApplication {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // The application's four version numbers.
    static int MajorVersion();
    static int MinorVersion();
    static int BugVersion();
    static int NonReleaseVersion();

    QPointer<Velantoris::MainMenuBar> MenuBar;

    QString PreferencesFileName;
    qint32 PrefVersion = 1;
    double Longueur = 0.0;
    double Scale = 0.0;
    double DefaultLength = 0.0; // the reference length's default; nothing reads it
    qint32 Unit = 0;
    QString IPAdress;
    QString MACAdress;
    QString SubnetMask;
    bool PrinterExist = false;
    std::unique_ptr<QPrinter> PtrSp; // the page setup in use: a printer and its page
    qint32 PageTop = 0;
    qint32 PageLeft = 0;
    qint32 PageHeight = 0;
    qint32 PageWidth = 0;
    qint32 PrintableHeightInPixels = 0;
    qint32 PrintableWidthInPixels = 0;
    qint32 Orientation = 0;
    qint32 VirtualPaperHeightInit_InPixels = 0;
    qint32 VirtualPaperWidthInit_InPixels = 0;
    QString PrefFile;
    bool SomeThingHasChanged = false;
    double HPixelsPerMM = 0.0;
    double VPixelsPerMM = 0.0;
    qint32 HorizontalResolution = 0;
    qint32 VerticalResolution = 0;
    std::optional<FolderItem> PrefsFolder;
    bool Quitter = false;      // what the close handling decided; only the tests read it
    // True while the preferences reader or writer works on the file; nothing reads it.
    bool PreferencesFileInUse = false;
    // Nothing reads or writes these three.
    qint32 ToolShifHFullScreen = 0;
    qint32 ToolShifV = 0;
    qint32 ToolShifH = 0;
    bool QuitDone = false;     // set when the close handling asks to quit; only the tests read it
    qint32 WindowBarHeight = 0;
    // A voice to choose by name at start-up (MW::InitVoice); the start-up leaves it empty.
    QString SelectedVoice;

    // Events.
    void Event_Open();
    bool Event_CancelClose();
    bool Event_UnhandledException(std::exception_ptr error) override;

    // Menu handlers: true when the command was handled.
    bool _AidePreferences_Action();
    bool _AideApropos_Action();
    bool _FilePrtOptions_Action();
    bool _AideHelp_Action();
    bool _MenuShowHideTools_Action();
    bool _MenuCheckUpdate_Action();
    bool _MenuOpen_Action();
    bool _MenuSave_Action();
    bool _MenuPrint_Action();
    bool _MenuTextSize_Action();
    bool _MenuSaveAs_Action();

    // The preferences file: read once at start-up, rewritten whole after each change.
    void ReadPreferences();
    // Rewrites the whole preferences file; true when written.
    bool WritePreferences();

    // Page setup and printing, laid out in points (72 per inch).
    void PrinterSetUp();
    void DefaultPrinter();
    void DoPrint();
    // Draws the footer of the page being finished and counts the page.
    void NewPage(PrinterGraphics &g, qint32 &pageNumber, qint32 bottom);

    // Replaces the window's backdrop with the picture, cropped about its centre to the
    // window's proportions and scaled to its size.
    void SetBgkPicture(const QPixmap *picture, QWidget *window);

    // Documents.
    // The file's last error code: 0 when the document now holds the file; otherwise the
    // document is left as it was.
    qint32 ReadFile(const FolderItem &f);
    void ReadThisFile(const FolderItem &f);
    void WriteFileAs();
    void WriteFile(const FolderItem &f);

    // File errors: a message naming the file and what went wrong.
    bool AfficheFileError(const FolderItem &f);
    // The same, with one more code that counts as success.
    bool AfficheFileError(const FolderItem &f, qint32 alsoSuccess);
    void TrouveFileErreur(const FolderItem &f, qint32 code);

    // Hook for refreshing the menus before the close handling decides; nothing to refresh.
    void UpdateMenus();
    // Before unsaved changes would be lost, asks whether to save them (Save, Don't Save,
    // Cancel). False when the user cancels or the save did not happen: the text then stays
    // as it is. Nothing is asked without unsaved changes.
    bool SaveChangesFirst();
    bool DoClose();
    // The preferences dialog: fills it, shows it modally and applies or undoes its outcome.
    void DoPrefs();
    // The local addresses for the About box, and whether its web link shows.
    void GetNetworkInterface();
    void DoHelp();
    // The current date and time: "LONG" or "SHORT" date with the long time, any case; any
    // other kind gives an empty text.
    static QString GetDateTimeStr(const QString &kind);

    // The version text ("Version a.b.c (Build n)") and the main window's title.
    static QString VersionText();
    static QString TitleText();

    // Called once by the start-up routine right after the object is made; nothing to do.
    void Constructor();

    // What the application object's end does for the user, as far as that needs no display:
    // the update's transfer and file work stopped with nothing of the update left, the
    // volume asked for last set, the documents on their way to the print server given their
    // three seconds. For a process that a library ends while the application runs (Qt, when
    // the display's server goes away), which then never comes to that end.
    static void EndWithoutDisplay();

    // Asks the framework to quit with the given exit code once the event loop runs.
    void RequestQuit(int exitCode = 0);
    // A quit has been asked (or a close put off until a wait is over): what the start-up
    // has left to do speaks nothing and begins no wait, and a command whose wait the quit
    // ended shows no message.
    bool QuitAsked() const;
    // The main routine's, from the application object's start to RunMainLoop: a quit asked
    // meanwhile is kept for the main loop. Asked of a loop that runs before it (the one Qt
    // runs to show the splash window, a wait for a server), the framework would end that
    // loop alone, and the main loop would then start as if nothing had been asked.
    void HoldQuitUntilMainLoop();
    // Runs the main event loop until the application quits, honouring first a quit that was
    // held for it; returns the exit code.
    int RunMainLoop();
    // The quit command of the menu: the close handling decides whether to quit.
    void QuitRequested();
    // For the window's close and the Quit command, before the close handling runs: true when
    // it cannot run now and has been put off. Inside a wait for a server (NestedWait, whose
    // event loop lets a close and a quit through) the close handling, with its save
    // question, would come in the middle of the command that waits (Page Setup, Print, a
    // Read, the start-up's greeting); so the wait is abandoned, the command ends without
    // its message, and the close handling runs once the event loop that ran the command
    // has nothing left to do, once however many times it was asked meanwhile.
    bool PutOffClose();

    // Binds the eleven menu items to their handlers, and the framework's own items (the
    // editing commands and quit) to the focused text and the close handling.
    void BindMenuHandlers();

private:
    // The printer query of the page setup, made on first use.
    DefaultPrinterQuery &printerQuery();
    // The page setup in use, waiting until the deadline for the print server to make it;
    // false when the server did not answer in time.
    bool awaitPageSetup(QDeadlineTimer deadline);
    // The fixed sizes of a page setup that could not be taken.
    void defaultPageSetupFallBack();
    // The virtual paper size from the printable size.
    void SetVirtualPaperSize();

    // Runs the close handling that was put off, unless a wait runs again.
    void runPutOffClose();
    // Runs runPutOffClose once the loop that ran the command is about to wait for events.
    void watchForTheCommandsEnd();

    bool m_showingUnhandled = false;
    bool m_quitAsked = false;
    bool m_closePutOff = false;
    int m_putOffLoopLevel = 1; // the level of the loop that ran the command that waited
    QMetaObject::Connection m_commandsEndWatch;
    bool m_quitHeld = false;
    std::optional<int> m_heldQuit; // the exit code of a quit held for the main loop
    // Goes before the application object's base does, so that a query just ending makes
    // no printer while the application is torn down.
    std::unique_ptr<DefaultPrinterQuery> m_printerQuery;
    bool m_defaultPageSetupPending = false; // the start-up page setup awaits the print server
    bool m_printServerSilent = false;       // the last Page Setup found no print server answering
    // The bytes of the document as last read or written, kept while the text is unchanged,
    // so that saving an unchanged document writes back exactly what was read.
    QByteArray m_documentBytes;
    bool m_documentIsLatin1 = false;
    // Each line break of the text as the file holds it; none for a text no file gave.
    QPointer<DocumentLineBreaks> m_lineBreaks;
    bool m_lastWriteFailed = false;
};

} // namespace Velantoris
