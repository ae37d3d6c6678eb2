#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What one owner of CLIPBOARD offered, as the main thread sees it.
struct X11ClipboardSnapshot
{
    // UTF-8, always valid.
    std::optional<QByteArray> text;
    // The offered targets, without the protocol targets.
    QStringList types;
    // The string data of the small marker types that were fetched with the text.
    QHash<QString, QString> strings;
};
