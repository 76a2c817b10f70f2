#include "app/DocumentText.h"

#include <QStringDecoder>

namespace DocumentText {

namespace {
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// The first line break of the bytes: "\r\n", "\r" or "\n"; "\n" when there is none.
QString lineBreakOf(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n')
            return QStringLiteral("\n");
        if (bytes.at(i) == '\r')
            return i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}
} // namespace

Decoded decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), false};
    return {QString::fromLatin1(bytes), true};
}

QByteArray encode(const QString &input, bool latin1, const QByteArray &original)
{
    const QString lineBreak = lineBreakOf(original);
    QString text = input;
    if (lineBreak != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), lineBreak);
    if (latin1) {
        bool representable = true;
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                representable = false;
                break;
            }
        }
        if (representable)
            return text.toLatin1();
    }
    // A byte order mark of a UTF-8 file was dropped on reading; a Latin-1 file had none.
    if (!latin1 && original.startsWith(Utf8Bom))
        return Utf8Bom + text.toUtf8();
    return text.toUtf8();
}

} // namespace DocumentText
