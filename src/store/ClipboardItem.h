#pragma once

#include <QString>
#include <QtGlobal>

// One history entry.
struct ClipboardItem
{
    QString id;          // upper-case canonical UUID
    QString text;
    qint64 timestamp = 0; // microseconds since the Unix epoch, UTC

    static QString newId();
    static qint64 now();

    friend bool operator==(const ClipboardItem &, const ClipboardItem &) = default;
};
