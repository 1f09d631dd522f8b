/*
 * Turns a server-sent name into a local file name. sanitize replaces forbidden characters, applies
 * the Windows rules and shortens the stem so that the name plus the download suffix fits; numbered
 * adds " (n)" under the same limit. targetKey normalises paths for comparison. Length counts
 * UTF-16 units on Windows and UTF-8 bytes elsewhere.
 */
#include "utils/local_names.h"

#include <QRegularExpression>
#include <QStringList>

namespace LocalNames {

namespace {

bool isDeviceName(const QString &name)
{
    // Windows reserves these with any extension: "con.txt" and "COM1.tar.gz" open the device.
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\\$|CONOUT\\$)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot is checked, after trimming, so "con.txt" and "Nul
    // .tar.gz" both match.
    const QString stem = name.section(u'.', 0, 0).trimmed();
    return device.match(stem).hasMatch();
}

qsizetype measure(const QString &text, bool windows)
{
    return windows ? text.size() : text.toUtf8().size();
}

// Drops characters from the end of `text` until it fits `limit`, never splitting a pair.
QString shortened(QString text, qsizetype limit, bool windows)
{
    while (!text.isEmpty() && measure(text, windows) > limit) {
        text.chop(1);
        // Chopping a low surrogate leaves its high half at the end; dropping that too keeps the
        // text valid UTF-16.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

QString trimTrailingDotsAndSpaces(QString text)
{
    while (!text.isEmpty() && (text.back() == u'.' || text.back() == u' '))
        text.chop(1);
    return text;
}

} // namespace

std::optional<QString> sanitize(const QString &name, bool windows)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\')) {
        return std::nullopt;
    }
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7f;
        const bool reserved = windows && QStringView(u"<>:\"|?*").contains(c);
        safe.append(control || reserved ? QChar(u'_') : c);
    }
    if (windows) {
        // Trimming comes before the device check, so "CON." becomes "CON" and then gets its "_".
        safe = trimTrailingDotsAndSpaces(safe);
        if (isDeviceName(safe))
            safe.prepend(u'_');
    }

    // 247 units, which leaves room for the longest suffix after the name.
    const qsizetype limit = kNameLimit - kLongestSuffix;
    if (measure(safe, windows) > limit) {
        const qsizetype dot = safe.lastIndexOf(u'.');
        QString extension = dot > 0 ? safe.mid(dot) : QString();
        if (measure(extension, windows) > 16)
            extension.clear(); // not an extension worth keeping
        const QString stem = extension.isEmpty() ? safe : safe.left(dot);
        // A 300-character stem with ".jpg" on Windows keeps 243 stem characters plus ".jpg", 247
        // in all.
        safe = shortened(stem, limit - measure(extension, windows), windows) + extension;
        // The cut may end in a dot or a space, which Windows would drop.
        if (windows)
            safe = trimTrailingDotsAndSpaces(safe);
    }
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        return std::nullopt;
    return safe;
}

QString numbered(const QString &name, int n, bool windows)
{
    const QString mark = QStringLiteral(" (%1)").arg(n);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    const QString stem = dot <= 0 ? name : name.left(dot);
    // For "a.txt" and n = 2, the mark " (2)" and ".txt" take 8 units, leaving 239 for the stem.
    const qsizetype room = kNameLimit - kLongestSuffix - measure(mark + extension, windows);
    return shortened(stem, room, windows) + mark + extension;
}

QString targetKey(const QString &path, bool windows)
{
    if (!windows)
        return path;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    QStringList parts = path.split(separators);
    for (QString &part : parts) {
        if (part != u"." && part != u"..")
            part = trimTrailingDotsAndSpaces(part);
    }
    // Case folding makes "A.TXT" and "a.txt" one key; "." and ".." are kept as they are so that
    // trimming does not empty them.
    return parts.join(u'/').toCaseFolded();
}

} // namespace LocalNames
