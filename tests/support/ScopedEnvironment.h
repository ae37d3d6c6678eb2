#pragma once

#include <QByteArray>
#include <QHash>
#include <optional>

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment();

    // A null value unsets the variable.
    void set(const char *name, const QByteArray &value);

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};
