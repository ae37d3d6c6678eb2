#pragma once

#include <QDialog>
#include <QList>

class AddExcludedAppModel;
class ApplicationPickRow;
class ExcludedAppsModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The add-application sheet: a window-modal dialog over the settings window
// that lists the installed applications not excluded yet and appends the
// picked ones to the Privacy tab's list. Escape cancels; Return adds while
// Add is enabled.
class AddExcludedAppSheet : public QDialog
{
    Q_OBJECT
public:
    AddExcludedAppSheet(ExcludedAppsModel &excludedApps, QWidget *parent = nullptr);

    AddExcludedAppModel &model() const { return *m_model; }
    QString selectionText() const;
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QList<ApplicationPickRow *> rows() const { return m_rows; }
    // The page shown: "Empty", "Loading" or "Listed".
    QString shownState() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildRows();

    AddExcludedAppModel *m_model;
    QLabel *m_selection;
    QStackedWidget *m_content;
    QPushButton *m_reloadButton;
    QVBoxLayout *m_rowLayout;
    QList<ApplicationPickRow *> m_rows;
    QPushButton *m_cancelButton;
    QPushButton *m_addButton;
    bool m_loadStarted = false;
};
