// The preferences file: one item per line in a fixed order, some items after a label line
// that the reader skips without looking at it. Older versions of the file lack the items
// added since; the reader takes only what the file's version holds.
#include "app/App.h"

#include "app/DivivMabo.h"
#include "app/MW.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/Exceptions.h"
#include "platform/ListBox.h"
#include "platform/MessageBoxSeam.h"
#include "platform/NumberFormat.h"
#include "update/SparkleModule.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

#include <cerrno>

Q_LOGGING_CATEGORY(lcPrefs, "velantoris.preferences")

namespace Velantoris {

namespace {
// A number line: its leading number with "." as the decimal mark, 0 without one.
qint32 intLine(QTextStream &in)
{
    return NumberFormat::ToInt32(NumberFormat::Val(in.readLine()));
}
} // namespace

bool App::WritePreferences()
{
    const std::optional<FolderItem> item = FolderItem::GetFolderItem(PrefFile);
    if (!item)
        return false;
    FolderItem file = *item;
    try {
        PreferencesFileInUse = true;
        QByteArray data;
        {
            QTextStream out(&data, QIODevice::WriteOnly);
            out.setEncoding(QStringConverter::Utf8);
            out << "PrefsVersion\n" << PrefVersion << '\n';
            out << "Ref Length\n" << NumberFormat::Format(Longueur, QStringLiteral("###.00000")) << '\n';
            out << "Units\n" << Unit << '\n';
            out << "Langage\n" << DivivBasic::Langage << '\n';
            out << "Orientation\n" << Orientation << '\n';
            out << "Old MW position\n";
            Velantoris::MW *mw = notNil(::MW());
            out << mw->geometry().top() << '\n' << mw->geometry().left() << '\n';
            out << "NbrRecents\n" << ModMenuRecents20140124::NbrRecents << '\n';
            ListBox *recents = notNil(mw->LBRecents());
            for (qint32 i = 1; i <= ModMenuRecents20140124::NbrRecents; ++i)
                out << recents->Cell(i - 1, 1) << '\n';
            out << ModMenuRecents20140124::IndexDefaultRecent << '\n';
            SparkleModule::WriteCheckStartPrefs(&out);
            out << (AutoLangModule::Automatic ? "1" : "0") << '\n';
            out << "Taille du Texte\n" << DivivMabo::TailleDuTexte << '\n';
            out << DivivMabo::LangageIndex << '\n';
            out << DivivMabo::AudacityFolder << '\n';
            out.flush();
            if (out.status() != QTextStream::Ok)
                throw IOException(file.LastErrorCode = 103);
        }
        if (!file.WriteAll(data))
            throw IOException(file.LastErrorCode);
        PreferencesFileInUse = false;
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcPrefs) << "writing" << PrefFile << "failed:" << e.what();
        PreferencesFileInUse = false;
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
    const qint32 code = file.LastErrorCode;
    if (!(file.exists() && code == 0)) {
        if (code == 101)
            WritePreferences();
        else if (code != 0)
            AfficheFileError(file);
        return;
    }

    PreferencesFileInUse = true;
    try {
        QFile input(file.path());
        if (!input.open(QIODevice::ReadOnly))
            throw IOException(FolderItem::ErrorCodeFor(errno), QStringLiteral("cannot open"));
        QTextStream in(&input);
        in.setEncoding(QStringConverter::Utf8);

        in.readLine();
        const qint32 version = intLine(in);
        in.readLine();
        Longueur = NumberFormat::CDbl(in.readLine());
        Scale = Longueur / 500.0;
        in.readLine();
        Unit = intLine(in);
        in.readLine();
        DivivBasic::Langage = intLine(in);
        in.readLine();
        Orientation = intLine(in);
        in.readLine();
        DivivBasic::MWTop = qMax(100, intLine(in));
        DivivBasic::MWLeft = intLine(in);

        bool missing = false;
        ModMenuRecents20140124::InitRecents(ModMenuRecents20140124::MenuRecentIndex);
        in.readLine();
        const qint32 n = intLine(in);
        for (qint32 i = 1; i <= n; ++i) {
            // A count larger than the file: the paths it promises are missing, and the
            // file's end is not read line by line for them.
            if (in.atEnd()) {
                missing = true;
                break;
            }
            const std::optional<FolderItem> recent = FolderItem::GetFolderItem(in.readLine());
            if (!recent || !recent->exists())
                missing = true;
            else
                ModMenuRecents20140124::AddInRecents(*recent, false);
        }
        // One rebuild for the whole list rather than one per file.
        ModMenuRecents20140124::SetRecentsMenus();
        if (version > 3) {
            ModMenuRecents20140124::IndexDefaultRecent = intLine(in);
            if (missing || n == 0)
                ModMenuRecents20140124::IndexDefaultRecent = -1;
        }
        SparkleModule::ReadCheckStartPrefs(&in);
        if (version > 2) {
            if (intLine(in) == 1) {
                AutoLangModule::Automatic = true;
                DivivBasic::Langage = AutoLangModule::LangageFromText(AutoLangModule::kAutoLangage());
            } else {
                AutoLangModule::Automatic = false;
            }
        }
        if (version > 4) {
            in.readLine();
            DivivMabo::TailleDuTexte = intLine(in);
        }
        if (version > 6)
            DivivMabo::LangageIndex = intLine(in);
        if (version > 7)
            DivivMabo::AudacityFolder = in.readLine();
    } catch (const std::exception &e) {
        qCWarning(lcPrefs) << "reading" << PrefFile << "failed:" << e.what();
        PreferencesFileInUse = false;
        MessageBoxSeam::MsgBox(file.displayName() + QStringLiteral(". ") + DivivBasic::ReadFileError,
                               MessageBoxSeam::IconCaution, DivivBasic::Warning + QStringLiteral(" !"));
        WritePreferences();
    }
    PreferencesFileInUse = false;
}

} // namespace Velantoris
