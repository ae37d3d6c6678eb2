#pragma once

#include <QDialog>

class AddExcludedAppModel;
class ExcludedAppsModel;
class QItemSelection;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

// The add-application sheet: a window-modal dialog over the settings window
// that lists the installed applications not excluded yet and appends the
// picked ones to the Privacy tab's list. Escape cancels; Return adds while
// Add is enabled. A row is picked by a click, by Space, or by an assistive
// tool's toggle; the list's selection is the picked state, so it is what
// assistive tools read.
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
    QListView *list() const { return m_list; }
    // The page shown: "Empty", "Loading" or "Listed".
    QString shownState() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    // The user changed the list's selection: the model follows.
    void pickSelected(const QItemSelection &selected, const QItemSelection &deselected);
    // The list's selection follows the model's picks.
    void selectPicked();

    AddExcludedAppModel *m_model;
    QLabel *m_selection;
    QStackedWidget *m_content;
    QPushButton *m_reloadButton;
    QListView *m_list;
    QPushButton *m_cancelButton;
    QPushButton *m_addButton;
    bool m_loadStarted = false;
    bool m_picking = false; // pickSelected() is passing the view's change on
};
