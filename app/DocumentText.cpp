#include "app/DocumentText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace DocumentText {

Decoded decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), false};
    return {QString::fromLatin1(bytes), true};
}

QByteArray encode(const QString &text, bool latin1)
{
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
    return text.toUtf8();
}

} // namespace DocumentText
