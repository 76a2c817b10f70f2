/*
 * Turns release notes, plain text or HTML, into plain text wrapped at maxLine characters, and can
 * do so a piece at a time. read() consumes up to budget source characters or stops once maxLines
 * lines are ready, and returns only finished lines; the open line stays in m_line until the source
 * ends. For HTML, tags become spaces, line or paragraph breaks, entities are decoded, and
 * whitespace collapses except inside pre. script, style and title content is skipped. text() holds
 * breaks and spaces pending until the next visible character, and put() wraps at the last space.
 */
#include "ReleaseNotesText.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace SparkleFramework {

namespace {

// The longest entity and tag names looked at; longer ones are never among those known.
constexpr qsizetype MaxEntityLength = 10;
// 10 fits the longest listed tag, "blockquote".
constexpr qsizetype MaxTagLength = 10;

enum class Break { None, Space, Line, Paragraph };

struct TagBreak {
    const char *name;
    Break kind;
};

// Opening and closing tags give the same break.
const TagBreak TagBreaks[] = {
    {"br", Break::Line},           {"tr", Break::Line},         {"dt", Break::Line},
    {"dd", Break::Line},           {"div", Break::Line},        {"li", Break::Line},
    {"td", Break::Space},          {"th", Break::Space},        {"p", Break::Paragraph},
    {"h1", Break::Paragraph},      {"h2", Break::Paragraph},    {"h3", Break::Paragraph},
    {"h4", Break::Paragraph},      {"h5", Break::Paragraph},    {"h6", Break::Paragraph},
    {"ul", Break::Paragraph},      {"ol", Break::Paragraph},    {"dl", Break::Paragraph},
    {"table", Break::Paragraph},   {"pre", Break::Paragraph},   {"blockquote", Break::Paragraph},
    {"hr", Break::Paragraph},      {"section", Break::Paragraph}, {"article", Break::Paragraph},
    {"header", Break::Paragraph},  {"footer", Break::Paragraph},
};

// The tag's name in lower case ASCII, or an empty name when it cannot be one of ours.
void lowerName(QStringView name, char (&out)[MaxTagLength + 1])
{
    out[0] = '\0';
    // A longer name is left empty, and an empty name matches no entry, so breakOf() returns None.
    if (name.size() > MaxTagLength)
        return;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c > 0x7f) {
            out[0] = '\0';
            return;
        }
        out[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    out[name.size()] = '\0';
}

Break breakOf(const char *name)
{
    for (const TagBreak &tag : TagBreaks)
        if (std::strcmp(tag.name, name) == 0)
            return tag.kind;
    return Break::None;
}

QString namedEntity(QStringView name)
{
    static const QHash<QString, QString> entities = {
        {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QString(QChar(0xa0))},
        {QStringLiteral("copy"), QString(QChar(0xa9))},     {QStringLiteral("reg"), QString(QChar(0xae))},
        {QStringLiteral("trade"), QString(QChar(0x2122))},  {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},  {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))},  {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("ldquo"), QString(QChar(0x201c))},  {QStringLiteral("rdquo"), QString(QChar(0x201d))},
        {QStringLiteral("laquo"), QString(QChar(0xab))},    {QStringLiteral("raquo"), QString(QChar(0xbb))},
        {QStringLiteral("bull"), QString(QChar(0x2022))},   {QStringLiteral("euro"), QString(QChar(0x20ac))},
    };
    return entities.value(name.toString());
}

// The text of the entity at source[at] ('&') and its length; an empty text when there is none.
QString entityAt(const QString &source, qsizetype at, qsizetype *length)
{
    // Looked for only as far as the longest name: a lone '&' costs no search to the end.
    const qsizetype limit = std::min(source.size(), at + 2 + MaxEntityLength);
    qsizetype semicolon = at + 1;
    while (semicolon < limit && source[semicolon] != u';')
        ++semicolon;
    // "&;", or no ';' within reach, is not an entity.
    if (semicolon >= limit || semicolon == at + 1)
        return {};
    const QStringView name = QStringView(source).mid(at + 1, semicolon - at - 1);
    *length = semicolon - at + 1;
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        // "&#65;" reads 65 in base 10, giving 'A'. "&#x41;" reads 41 in base 16, giving the same
        // character.
        const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, values beyond Unicode and surrogates are refused, so the '&' is kept as text, as
        // it is for an unknown name.
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return {};
        const char32_t character = code;
        return QString::fromUcs4(&character, 1);
    }
    return namedEntity(name);
}

bool isTagNameChar(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

// maxLine is at least 1, so put() always has a positive cut.
ReleaseNotesText::ReleaseNotesText(const QString &source, bool html, qsizetype maxLine)
    : m_source(source), m_html(html), m_maxLine(std::max<qsizetype>(1, maxLine))
{
}

QString ReleaseNotesText::plainText(const QString &source, bool html, qsizetype maxLine)
{
    ReleaseNotesText reader(source, html, maxLine);
    QString text;
    while (!reader.atEnd())
        text += reader.read(source.size() + 1, std::numeric_limits<int>::max());
    return text;
}

QString ReleaseNotesText::read(qsizetype budget, int maxLines)
{
    const qsizetype stop = std::min(m_source.size(), m_at + budget);
    while (m_at < stop && m_readyLines < maxLines) {
        const QChar c = m_source[m_at];
        if (!m_html) {
            readPlain(c);
            ++m_at;
        } else if (c == u'<') {
            readTag();
        } else if (c == u'&') {
            qsizetype length = 0;
            const QString decoded = entityAt(m_source, m_at, &length);
            if (decoded.isEmpty()) {
                text(c);
                ++m_at;
            } else {
                text(decoded);
                m_at += length;
            }
        } else {
            text(c);
            ++m_at;
        }
    }
    // At the end of the source the open line is flushed, without a trailing newline.
    if (m_at >= m_source.size()) {
        m_ready += m_line;
        m_line.clear();
        m_lastSpace = -1;
    }
    // The line count starts again with each call. The finished text is handed over and emptied.
    m_readyLines = 0;
    return std::exchange(m_ready, QString());
}

void ReleaseNotesText::readPlain(QChar c)
{
    // '\r' is dropped, so "\r\n" gives one line break.
    if (c == u'\n')
        endLine();
    else if (c != u'\r')
        put(c);
}

void ReleaseNotesText::readTag()
{
    const qsizetype size = m_source.size();
    if (QStringView(m_source).mid(m_at, 4) == QLatin1String("<!--")) {
        const qsizetype end = m_source.indexOf(QLatin1String("-->"), m_at + 4);
        // An unterminated comment swallows the rest of the source.
        m_at = end < 0 ? size : end + 3;
        return;
    }
    qsizetype j = m_at + 1;
    const bool closing = j < size && m_source[j] == u'/';
    if (closing)
        ++j;
    const qsizetype nameStart = j;
    while (j < size && isTagNameChar(m_source[j]))
        ++j;
    // A '<' followed by neither a name, '/', '!' nor '?' is text, as in "a < b". "<!DOCTYPE",
    // "<?xml" and a bare "</" are consumed as tags.
    if (j == nameStart && !closing && (j >= size || (m_source[j] != u'!' && m_source[j] != u'?'))) {
        text(m_source[m_at]); // a lone '<' is text
        ++m_at;
        return;
    }
    char name[MaxTagLength + 1];
    lowerName(QStringView(m_source).mid(nameStart, j - nameStart), name);
    // Up to the tag's '>', outside quoted attribute values.
    QChar quote;
    // A '>' inside a quoted attribute value, as in <a title="x>y">, does not end the tag.
    for (; j < size; ++j) {
        const QChar d = m_source[j];
        if (!quote.isNull()) {
            if (d == quote)
                quote = QChar();
        } else if (d == u'"' || d == u'\'') {
            quote = d;
        } else if (d == u'>') {
            break;
        }
    }
    m_at = j < size ? j + 1 : size;
    if (!closing && (!std::strcmp(name, "script") || !std::strcmp(name, "style") || !std::strcmp(name, "title"))) {
        // Their content is not text to read: on to the matching end tag.
        const qsizetype end = m_source.indexOf(QLatin1String("</") + QLatin1String(name), m_at, Qt::CaseInsensitive);
        const qsizetype close = end < 0 ? -1 : m_source.indexOf(QLatin1Char('>'), end);
        m_at = close < 0 ? size : close + 1;
        return;
    }
    if (!std::strcmp(name, "pre"))
        m_preformatted = closing ? std::max(0, m_preformatted - 1) : m_preformatted + 1;
    switch (breakOf(name)) {
    case Break::None:
        break;
    case Break::Space:
        m_space = true;
        break;
    case Break::Line:
        blockBreak(1);
        break;
    case Break::Paragraph:
        blockBreak(2);
        break;
    }
    if (!closing && !std::strcmp(name, "li")) {
        // The bullet goes through text(), which first emits the break that li left pending.
        text(QChar(0x2022));
        put(u' ');
    }
}

void ReleaseNotesText::text(QChar c)
{
    // Inside pre, newlines become pending breaks, at most two. Before the first visible character
    // they are ignored.
    if (m_preformatted > 0 && c == u'\n') {
        if (m_started)
            m_breaks = std::min(2, m_breaks + 1);
        m_space = false;
        return;
    }
    // Outside pre, any run of whitespace becomes one pending space. A no-break space stays a
    // visible character.
    if (m_preformatted == 0 && c.isSpace() && c != QChar(0xa0)) {
        m_space = true;
        return;
    }
    if (m_started) {
        for (; m_breaks > 0; --m_breaks)
            endLine();
        // Pending breaks and the space are written only before the next visible character, so no
        // text ever ends with them, and a line never starts with the space.
        if (m_space && !m_line.isEmpty() && !m_line.endsWith(u' '))
            put(u' ');
    }
    m_breaks = 0;
    m_space = false;
    m_started = true;
    put(c);
}

void ReleaseNotesText::text(const QString &s)
{
    for (const QChar c : s)
        text(c);
}

// Takes the larger break, at most two. "</p><p>" sets 2 and then keeps 2, giving one blank line
// rather than three.
void ReleaseNotesText::blockBreak(int lines)
{
    m_space = false;
    if (m_started)
        m_breaks = std::min(2, std::max(m_breaks, lines));
}

void ReleaseNotesText::put(QChar c)
{
    if (c == u' ')
        m_lastSpace = m_line.size();
    m_line.append(c);
    if (m_line.size() <= m_maxLine)
        return;
    // With maxLine 10, the 11th character of "hello world" moves "hello" to the finished text and
    // leaves "world". Without a space past index 0 the line is cut hard at 10 characters.
    const qsizetype cut = m_lastSpace > 0 ? m_lastSpace : m_maxLine;
    m_ready += QStringView(m_line).left(cut);
    m_ready += u'\n';
    ++m_readyLines;
    m_line.remove(0, m_lastSpace > 0 ? cut + 1 : cut);
    // Found again for what remains, so a later wrap can still break at an earlier space.
    m_lastSpace = m_line.lastIndexOf(u' ');
}

void ReleaseNotesText::endLine()
{
    m_ready += m_line;
    m_ready += u'\n';
    ++m_readyLines;
    m_line.clear();
    m_lastSpace = -1;
}

} // namespace SparkleFramework
