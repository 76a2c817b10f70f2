#include "VersionComparator.h"

#include <QList>
#include <QStringView>

namespace SparkleFramework {

namespace {

enum class Kind { Number, Separator, Letters };

struct Piece {
    Kind kind;
    QStringView text;
};

Kind kindOf(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return Kind::Number;
    if (c == u'.' || c.isSpace() || c.isPunct())
        return Kind::Separator;
    return Kind::Letters;
}

// Runs of digits and runs of other characters; each separator is a piece of its own.
QList<Piece> split(QStringView version)
{
    QList<Piece> pieces;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= version.size(); ++i) {
        const Kind kind = kindOf(version[start]);
        if (i == version.size() || kindOf(version[i]) != kind || kind == Kind::Separator) {
            pieces.append({kind, version.mid(start, i - start)});
            start = i;
        }
    }
    return pieces;
}

// Digits of any length, compared without converting (no overflow on long build numbers).
int compareNumbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QList<Piece> left = split(QStringView(a).trimmed());
    const QList<Piece> right = split(QStringView(b).trimmed());
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Piece &l = left[i];
        const Piece &r = right[i];
        if (l.kind == r.kind) {
            int result = 0;
            if (l.kind == Kind::Number)
                result = compareNumbers(l.text, r.text);
            else if (l.kind == Kind::Letters)
                result = l.text.compare(r.text, Qt::CaseInsensitive);
            if (result != 0)
                return sign(result);
            continue;
        }
        // Letters where the other has a number or a separator mark a pre-release.
        if (l.kind == Kind::Letters)
            return -1;
        if (r.kind == Kind::Letters)
            return 1;
        // A number against a separator: the number goes further.
        return l.kind == Kind::Number ? 1 : -1;
    }
    if (left.size() == right.size())
        return 0;
    // The same up to the shorter one's end: what follows decides.
    const bool leftLonger = left.size() > right.size();
    const Piece &next = leftLonger ? left[common] : right[common];
    const bool longerIsNewer = next.kind != Kind::Letters;
    return (leftLonger == longerIsNewer) ? 1 : -1;
}

} // namespace SparkleFramework
