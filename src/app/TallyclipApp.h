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

private:
    std::unique_ptr<AppDelegate> m_appDelegate;
};
