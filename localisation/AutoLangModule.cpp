/*
 * Maps the system's language to an interface-language number and fills the language popup of the
 * preferences dialog. GetAutomaticLangage turns kAutoLangage's text into a number through
 * LangageFromText, stores it in AutoLangage and sets Automatic. SetPrefsLangage reads Automatic
 * and DivivBasic::Langage to choose the row it selects.
 */
#include "localisation/AutoLangModule.h"

#include "localisation/DivivBasic.h"
#include "localisation/PrefsDlg.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/PopupMenu.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace AutoLangModule {

bool Automatic = false;
qint32 AutoLangage = 0;

QString kAutoLangage()
{
    // System languages that have an interface of their own; every other one gets English.
    static const QHash<QLocale::Language, QString> table = {
        {QLocale::French, QStringLiteral("1")},
        {QLocale::German, QStringLiteral("2")},
    };
    // Any language not in the table falls back to "0".
    return table.value(QLocale::system().language(), QStringLiteral("0"));
}

qint32 LangageFromText(const QString &text)
{
    // Leading blanks, a sign, digits with an optional fraction and exponent; whatever
    // follows the number is ignored.
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(1).toDouble();
    // A value that is not finite clamps to the qint32 limit of its sign.
    if (!std::isfinite(value))
        return value > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
    // Truncation goes toward zero: "2.9" gives 2 and "-2.9" gives -2; a value at or beyond either
    // qint32 limit is clamped to that limit.
    const double whole = std::trunc(value);
    if (whole >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (whole <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(whole);
}

qint32 GetAutomaticLangage()
{
    AutoLangage = LangageFromText(kAutoLangage());
    Automatic = true;
    return AutoLangage;
}

void SetPrefsLangage()
{
    PopupMenu *popup = notNil(notNil(::PrefsDlg())->PPLangage());
    popup->DeleteAllRows();
    popup->AddRows({DivivBasic::AutomaticLangage, DivivBasic::EnglishLangage, DivivBasic::FrenchLangage,
                    DivivBasic::GermanLangage});
    // Rows run Automatic, English, French, German: with Automatic false, Langage 1 selects row 2,
    // French.
    popup->SetListIndex(Automatic ? 0 : DivivBasic::Langage + 1);
}

} // namespace AutoLangModule
