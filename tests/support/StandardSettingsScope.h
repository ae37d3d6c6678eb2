#pragma once

class SettingsStore;

// Makes a test's settings the standard ones while it lives, then puts back
// what was standard before, however the test ends.
class StandardSettingsScope
{
public:
    explicit StandardSettingsScope(SettingsStore &settings);
    ~StandardSettingsScope();

    StandardSettingsScope(const StandardSettingsScope &) = delete;
    StandardSettingsScope &operator=(const StandardSettingsScope &) = delete;

private:
    SettingsStore *const m_previous;
};
