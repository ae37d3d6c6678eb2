/*
 * Parses the [Desktop Entry] group line by line into a hash from each key, as written, to its
 * decoded value, stopping at the next group header. It also turns the messages locale into the
 * ordered key suffixes that localizedValue() tries before falling back to the plain key. parse()
 * fills both fields, and the accessors only look them up.
 */
#include "platform/DesktopEntry.h"

#include <QList>

namespace {
const QString kDesktopEntryGroup = QStringLiteral("[Desktop Entry]");

// Decodes \s, \n, \t, \r and \\; any other escape is kept as both characters, and so is a lone
// backslash at the very end. Example: "a\sb\;c" becomes "a b\;c".
QString unescaped(QStringView raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\' || i + 1 == raw.size()) {
            value += c;
            continue;
        }
        switch (raw[++i].unicode()) {
        case 's': value += u' '; break;
        case 'n': value += u'\n'; break;
        case 't': value += u'\t'; break;
        case 'r': value += u'\r'; break;
        case '\\': value += u'\\'; break;
        default: // not ours to decode (the list separator "\;" among others)
            value += c;
            value += raw[i];
        }
    }
    return value;
}

// "lang_COUNTRY.ENCODING@MODIFIER" -> the key suffixes to try, best first.
QStringList localeKeys(const QString &locale)
{
    // Example: "de_DE.UTF-8@euro" takes modifier "euro", drops ".UTF-8" and splits "de" and "DE",
    // which gives de_DE@euro, de_DE, de@euro, de. "fr" alone gives just fr.
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest.truncate(dot);
    QString lang = rest;
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        lang = rest.left(underscore);
        country = rest.mid(underscore + 1);
    }
    // No language, or the C or POSIX locale, yields no suffixes, so localizedValue() returns the
    // plain key's value.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
        return {};

    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        keys << lang + u'_' + country;
    if (!modifier.isEmpty())
        keys << lang + u'@' + modifier;
    keys << lang;
    return keys;
}
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &content, const QString &messagesLocale)
{
    enum class Where { BeforeAnyGroup, InEntryGroup, InOtherGroup };
    Where where = Where::BeforeAnyGroup;
    bool sawEntryGroup = false;
    DesktopEntry entry;

    // Lines are split on '\n' only; trimmed() also removes a trailing '\r'.
    for (const QByteArray &rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            if (where == Where::InEntryGroup)
                break; // the rest of the file is other groups
            where = line == kDesktopEntryGroup ? Where::InEntryGroup : Where::InOtherGroup;
            // Stays true once set, so a later non-entry group does not undo it.
            sawEntryGroup = sawEntryGroup || where == Where::InEntryGroup;
            continue;
        }
        if (where == Where::InOtherGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // equals > 0 rejects both a line with no '=' and a line starting with '='. Either one, or
        // any key=value line before the first group, makes the whole content invalid.
        const QString key = equals > 0 ? line.left(equals).trimmed() : QString();
        if (where == Where::BeforeAnyGroup || key.isEmpty())
            return std::nullopt;
        // Duplicate keys are invalid; the first one stands.
        if (!entry.m_values.contains(key))
            entry.m_values.insert(key, unescaped(QStringView(line).mid(equals + 1).trimmed()));
    }
    // Content with only other groups, or with nothing but blanks and comments, is not an entry.
    if (!sawEntryGroup)
        return std::nullopt;
    // Computed once per parse, so each lookup only builds keys such as "Name[de_DE]" and checks
    // the hash.
    entry.m_localeKeys = localeKeys(messagesLocale);
    return entry;
}

QString DesktopEntry::environmentMessagesLocale()
{
    // The first non-empty variable wins; an empty LC_ALL is passed over as if it were unset.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString DesktopEntry::value(const QString &key) const
{
    return m_values.value(key);
}

QString DesktopEntry::localizedValue(const QString &key) const
{
    // Example with suffixes de_DE, de: if only Name[de] exists, the first lookup misses and the
    // second returns it.
    for (const QString &locale : m_localeKeys) {
        const auto found = m_values.constFind(key + u'[' + locale + u']');
        if (found != m_values.constEnd())
            return *found;
    }
    return value(key);
}

bool DesktopEntry::boolValue(const QString &key) const
{
    const QString text = value(key);
    // The comparison is exact and case-sensitive: "True" or "yes" count as false.
    return text == QLatin1String("true") || text == QLatin1String("1");
}
