/*
 * Reads and writes the preferences as text lines in a fixed order. Write puts a label line before
 * most items, and Read skips each label without checking it. Both test Version before the items
 * added later, so a file of any version is written and read back line for line. The recent-files
 * count line decides how many path lines follow it.
 */
#include "app/PreferencesFile.h"

#include "localisation/AutoLangModule.h"
#include "platform/system/NumberFormat.h"
#include "update/SparkleModule.h"

#include <QTextStream>

namespace {
// A number line: its leading number with "." as the decimal mark, 0 without one.
qint32 intLine(QTextStream &in)
{
    return NumberFormat::ToInt32(NumberFormat::Val(in.readLine()));
}
} // namespace

void PreferencesFile::Read(QTextStream &in)
{
    // Each bare readLine here skips the label line that Write puts before the next item.
    in.readLine();
    Version = intLine(in);
    in.readLine();
    Longueur = NumberFormat::CDbl(in.readLine());
    in.readLine();
    Unit = intLine(in);
    in.readLine();
    Langage = intLine(in);
    in.readLine();
    Orientation = intLine(in);
    in.readLine();
    MWTop = intLine(in);
    // MWTop and MWLeft share the single "Old MW position" label, so no line is skipped between
    // them.
    MWLeft = intLine(in);

    in.readLine();
    const qint32 n = intLine(in);
    // Cleared first, so that reading into a value that already holds recent files does not add to
    // them.
    Recents.clear();
    RecentsCut = false;
    for (qint32 i = 1; i <= n; ++i) {
        // A count larger than the file: the paths it promises are missing, and the file's
        // end is not read line by line for them.
        if (in.atEnd()) {
            RecentsCut = true;
            break;
        }
        Recents << in.readLine();
    }
    if (Version > 3) {
        // The index follows the paths with no label line before it. It is forced to -1 when the
        // list was cut short or was empty.
        IndexDefaultRecent = intLine(in);
        if (RecentsCut || n == 0)
            IndexDefaultRecent = -1;
    }
    // The check-at-start lines are read and written whatever the version, right after the recent
    // files.
    CheckAtStart = SparkleModule::ReadCheckStartLines(in);
    if (Version > 2) {
        Automatic = intLine(in) == 1;
        if (Automatic)
            Langage = AutoLangModule::LangageFromText(AutoLangModule::kAutoLangage());
    }
    if (Version > 4) {
        in.readLine();
        TailleDuTexte = intLine(in);
    }
    if (Version > 6)
        LangageIndex = intLine(in);
    if (Version > 7)
        AudacityFolder = in.readLine();
}

bool PreferencesFile::Write(QTextStream &out) const
{
    out << "PrefsVersion\n" << Version << '\n';
    out << "Ref Length\n" << NumberFormat::Format(Longueur, QStringLiteral("###.00000")) << '\n';
    out << "Units\n" << Unit << '\n';
    out << "Langage\n" << Langage << '\n';
    out << "Orientation\n" << Orientation << '\n';
    out << "Old MW position\n" << MWTop << '\n' << MWLeft << '\n';
    // The count is the list's own size, so Read gets back exactly these path lines.
    out << "NbrRecents\n" << Recents.size() << '\n';
    for (const QString &path : Recents)
        out << path << '\n';
    if (Version > 3)
        out << IndexDefaultRecent << '\n';
    SparkleModule::WriteCheckStartLines(out, CheckAtStart);
    if (Version > 2)
        out << (Automatic ? "1" : "0") << '\n';
    if (Version > 4)
        out << "Taille du Texte\n" << TailleDuTexte << '\n';
    if (Version > 6)
        out << LangageIndex << '\n';
    if (Version > 7)
        out << AudacityFolder << '\n';
    out.flush();
    // Flushing first means a failed write shows in the status before it is checked.
    return out.status() == QTextStream::Ok;
}
