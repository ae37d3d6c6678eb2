#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The [Desktop Entry] group of one .desktop file (freedesktop.org Desktop
// Entry format). Other groups are skipped; values are kept unescaped.
class DesktopEntry
{
public:
    // None when the content is not a desktop entry: no [Desktop Entry] group,
    // or a line up to the end of that group that is neither blank, a comment,
    // a group header nor key=value. messagesLocale picks the localized values
    // ("de_DE.UTF-8@euro"; empty, "C" or "POSIX" for none).
    static std::optional<DesktopEntry> parse(const QByteArray &content, const QString &messagesLocale);

    // The locale for messages as the environment sets it: LC_ALL, else
    // LC_MESSAGES, else LANG.
    static QString environmentMessagesLocale();

    // The unlocalized value of key, empty when absent.
    QString value(const QString &key) const;
    // The value for the best matching locale: lang_COUNTRY@MODIFIER,
    // lang_COUNTRY, lang@MODIFIER, lang, then the unlocalized one.
    QString localizedValue(const QString &key) const;
    // "true" (or the older "1") is true; anything else, absence included, false.
    bool boolValue(const QString &key) const;

    QString type() const { return value(QStringLiteral("Type")); }
    QString name() const { return localizedValue(QStringLiteral("Name")); }
    QString icon() const { return localizedValue(QStringLiteral("Icon")); }
    QString startupWMClass() const { return value(QStringLiteral("StartupWMClass")); }
    bool isHidden() const { return boolValue(QStringLiteral("Hidden")); }
    bool noDisplay() const { return boolValue(QStringLiteral("NoDisplay")); }
    // The Categories list, ";"-separated.
    QStringList categories() const { return value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts); }

private:
    QHash<QString, QString> m_values; // keys as written, "Name[de]" included
    QStringList m_localeKeys;         // the suffixes to try, best first
};
