#pragma once

#include <QObject>
#include <QString>
#include <functional>

// In-process centre of named notifications without payload, main thread only.
// Observers are tied to a context object: they go away with it.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static NotificationCenter &instance();

    void post(const QString &name);
    QMetaObject::Connection observe(const QString &name, QObject *context, std::function<void()> handler);

signals:
    void posted(const QString &name);
};
