#pragma once

#include <QWidget>

// The first-run introduction. Hosted by its own window on first run and, from
// the General settings tab, by a sheet over the settings window.
class WalkthroughView : public QWidget
{
    Q_OBJECT
public:
    explicit WalkthroughView(bool isSheetFromSettings, QWidget *parent = nullptr);

signals:
    // The sheet-hosted walkthrough is done: its host closes the sheet.
    void dismissRequested();

private:
    void completeWalkthrough();

    bool m_isSheetFromSettings;
};
