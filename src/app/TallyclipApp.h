#pragma once

#include <memory>

class AppDelegate;

// The application: creates the delegate and hands start-up and shut-down to it.
class TallyclipApp
{
public:
    TallyclipApp();
    ~TallyclipApp();

    // Runs the event loop until Tallyclip quits; returns the exit status.
    int exec();

    bool showWalkthrough() const { return m_showWalkthrough; }

private:
    std::unique_ptr<AppDelegate> m_appDelegate;
    bool m_showWalkthrough = false;
};
