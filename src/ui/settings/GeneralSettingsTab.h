#pragma once

#include "ui/settings/GeneralSettingsModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QPushButton;

// The General tab: four switches, the synthesized-input permission row and the
// way back into the walkthrough. It draws its model and forwards the user's input;
// loading a value into a switch runs no handler.
class GeneralSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit GeneralSettingsTab(QWidget *parent = nullptr);

    GeneralSettingsModel &model() { return m_model; }
    // The walkthrough sheet while it is open.
    QDialog *walkthroughSheet() const { return m_walkthroughSheet; }

private:
    QCheckBox *addToggle(QVBoxLayout *column, const QString &title, const QString &toolTip,
                         const QString &caption, void (GeneralSettingsModel::*change)(bool));
    QWidget *permissionRow();
    QWidget *helpSection();
    void load();
    void showWalkthroughSheet();

    GeneralSettingsModel m_model;
    QCheckBox *m_copyWhenHidden = nullptr;
    QCheckBox *m_toggleActionMenuGlobal = nullptr;
    QCheckBox *m_launchAtLogin = nullptr;
    QCheckBox *m_enableCleanupTimer = nullptr;
    QLabel *m_permissionSymbol = nullptr;
    QLabel *m_permissionStatus = nullptr;
    QPushButton *m_grantAccess = nullptr;
    QPushButton *m_viewWalkthrough = nullptr;
    QPointer<QDialog> m_walkthroughSheet;
};
