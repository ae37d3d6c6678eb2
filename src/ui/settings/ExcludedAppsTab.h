#pragma once

#include <QList>
#include <QWidget>

class ExcludedAppRow;
class ExcludedAppsModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The Privacy tab: the six password managers the first start excludes,
// each protected or not, the user's other excluded applications, and the
// button that opens the add-application sheet. Reads "excludedApps" each
// time it is shown and writes it after every change.
class ExcludedAppsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ExcludedAppsTab(QWidget *parent = nullptr);

    ExcludedAppsModel &model() const { return *m_model; }
    QPushButton *addButton() const { return m_addButton; }
    QList<ExcludedAppRow *> defaultRows() const { return m_defaultRows; }
    QList<ExcludedAppRow *> customRows() const { return m_customRows; }
    // "Custom Excluded Apps (2)"; empty while the section is absent.
    QString customTitle() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAddAppSheet();
    void refresh();

    ExcludedAppsModel *m_model;
    QPushButton *m_addButton;
    QList<ExcludedAppRow *> m_defaultRows;
    QWidget *m_customSection;
    QLabel *m_customTitle;
    QVBoxLayout *m_customLayout;
    QList<ExcludedAppRow *> m_customRows;
};
