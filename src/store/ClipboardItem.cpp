#include "store/ClipboardItem.h"

#include <QUuid>
#include <chrono>

QString ClipboardItem::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

qint64 ClipboardItem::now()
{
    // Microseconds, so two entries copied in the same millisecond still differ.
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
