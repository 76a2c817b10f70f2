// The preferences file and the application: the file's format is PreferencesFile's; here its
// values are copied from and to where the application keeps them.
#include "app/App.h"

#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/PreferencesFile.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"
#include "update/SparkleModule.h"

#include <QIODevice>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcPrefs, "velantoris.preferences")

namespace Velantoris {

namespace {

// The values the application holds now, as the file keeps them.
PreferencesFile currentPreferences(const App &app)
{
    // The file's first-start initialisers stand only for items that are not copied here; every
    // item Write emits is overwritten below.
    PreferencesFile p;
    // The application's version, not CurrentVersion, decides which items Write emits, since each
    // item added later is written only behind a "Version > n" test.
    p.Version = app.PrefVersion;
    p.Longueur = app.Longueur;
    p.Unit = app.Unit;
    p.Langage = DivivBasic::Langage;
    p.Orientation = app.Orientation;
    Velantoris::MW *mw = notNil(::MW());
    p.MWTop = mw->geometry().top();
    p.MWLeft = mw->geometry().left();
    ListBox *recents = notNil(mw->LBRecents());
    // Rows count from 0, so row i - 1 holds the i-th recent file; its path is read from column 1
    // of that row.
    for (qint32 i = 1; i <= ModMenuRecents20140124::NbrRecents; ++i)
        p.Recents << recents->Cell(i - 1, 1);
    p.IndexDefaultRecent = ModMenuRecents20140124::IndexDefaultRecent;
    p.CheckAtStart = SparkleModule::CheckAtStart;
    p.Automatic = AutoLangModule::Automatic;
    p.TailleDuTexte = DivivMabo::TailleDuTexte;
    p.LangageIndex = DivivMabo::LangageIndex;
    p.AudacityFolder = DivivMabo::AudacityFolder;
    return p;
}

// Takes the values a file gave. Recent files that no longer exist are left out, and then no
// entry is the default one.
void usePreferences(App &app, const PreferencesFile &p)
{
    app.Longueur = p.Longueur;
    // Scale is the calibration length over 500, for example Longueur 135 gives Scale 0.27.
    app.Scale = app.Longueur / 500.0;
    app.Unit = p.Unit;
    DivivBasic::Langage = p.Langage;
    app.Orientation = p.Orientation;
    // The saved top is never taken below 100, so a stored top of 20 becomes 100; the left position
    // is taken as it is.
    DivivBasic::MWTop = qMax(100, p.MWTop);
    DivivBasic::MWLeft = p.MWLeft;

    // Starts true when Read found fewer path lines than the file's count, so a cut list clears the
    // default entry as a missing file does.
    bool missing = p.RecentsCut;
    ModMenuRecents20140124::InitRecents(ModMenuRecents20140124::MenuRecentIndex);
    for (const QString &path : p.Recents) {
        const std::optional<FolderItem> recent = FolderItem::GetFolderItem(path);
        if (!recent || !recent->exists())
            missing = true;
        else
            ModMenuRecents20140124::AddInRecents(*recent, false);
    }
    // One rebuild for the whole list rather than one per file.
    ModMenuRecents20140124::SetRecentsMenus();
    // For a version 4 or later file, one missing or cut recent gives -1. For an older file, Read
    // never set the index, so the value held before reading is kept even if files are missing.
    ModMenuRecents20140124::IndexDefaultRecent = p.Version > 3 && missing ? -1 : p.IndexDefaultRecent;

    SparkleModule::CheckAtStart = p.CheckAtStart;
    AutoLangModule::Automatic = p.Automatic;
    DivivMabo::TailleDuTexte = p.TailleDuTexte;
    DivivMabo::LangageIndex = p.LangageIndex;
    DivivMabo::AudacityFolder = p.AudacityFolder;
}

} // namespace

// With no FolderItem for PrefFile it returns false before anything is written and without any
// message.
bool App::WritePreferences()
{
    const std::optional<FolderItem> item = FolderItem::GetFolderItem(PrefFile);
    if (!item)
        return false;
    FolderItem file = *item;
    PreferencesFileInUse = true;
    // The guard clears the in-use flag on every way out: the early return, the success return and
    // the catch.
    const auto finished = qScopeGuard([this] { PreferencesFileInUse = false; });
    try {
        QByteArray data;
        {
            QTextStream out(&data, QIODevice::WriteOnly);
            out.setEncoding(QStringConverter::Utf8);
            if (!currentPreferences(*this).Write(out))
                throw IOException(file.LastErrorCode = FolderItem::NotEnoughMemory);
        }
        // The stream's scope has ended by this point, so the whole text is in data before WriteAll
        // gets it.
        if (!file.WriteAll(data))
            throw IOException(file.LastErrorCode);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcPrefs) << "writing" << PrefFile << "failed:" << e.what();
        AfficheFileError(file);
        return false;
    }
}

void App::ReadPreferences()
{
    const std::optional<FolderItem> item = FolderItem::GetFolderItem(PrefFile);
    if (!item)
        return;
    FolderItem file = *item;
    // The error code is taken from the lookup before the existence test.
    const qint32 code = file.LastErrorCode;
    // A missing file (FileNotFound) is created from the values held now, as on a first start. Any
    // other error code is shown. A file that does not exist but reports NoError is left alone
    // without a word.
    if (!(file.exists() && code == FolderItem::NoError)) {
        if (code == FolderItem::FileNotFound)
            WritePreferences();
        else if (code != FolderItem::NoError)
            AfficheFileError(file);
        return;
    }

    PreferencesFileInUse = true;
    const auto finished = qScopeGuard([this] { PreferencesFileInUse = false; });
    try {
        const std::optional<QByteArray> bytes = file.ReadAll();
        if (!bytes)
            throw IOException(file.LastErrorCode, QStringLiteral("cannot read"));
        QTextStream in(*bytes);
        in.setEncoding(QStringConverter::Utf8);
        // What the file's version lacks keeps the value held now.
        PreferencesFile preferences = currentPreferences(*this);
        preferences.Read(in);
        usePreferences(*this, preferences);
    } catch (const std::exception &e) {
        qCWarning(lcPrefs) << "reading" << PrefFile << "failed:" << e.what();
        MessageBoxSeam::MsgBox(file.displayName() + QStringLiteral(". ") + DivivBasic::ReadFileError,
                               MessageBoxSeam::IconCaution, DivivBasic::Warning + QStringLiteral(" !"));
        // A file that could not be read is replaced by the values held now, once the warning has
        // been shown.
        WritePreferences();
    }
}

} // namespace Velantoris
