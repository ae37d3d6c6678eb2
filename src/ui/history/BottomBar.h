#pragma once

#include <QWidget>

class ClipboardViewModel;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The bar under the list. Browsing: close and settings buttons and the
// Actions control (a click anywhere else on the bar opens or closes the
// actions panel; it lights up under the pointer). Editing: "Select" and
// "Done". Selecting: "Delete Selected" and "Cancel".
class BottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit BottomBar(ClipboardViewModel &model, QWidget *parent = nullptr);

    QWidget *browsingRow() const { return m_browsing; }
    QWidget *actionsControl() const { return m_actionsControl; }
    QLabel *shortcutKeyCap() const { return m_keyCap; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *settingsButton() const { return m_settings; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *deleteSelectedButton() const { return m_deleteSelected; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void updateIcons();

    ClipboardViewModel &m_model;
    QStackedLayout *m_pages;
    QWidget *m_browsing;
    QWidget *m_editing;
    QWidget *m_selecting;
    QToolButton *m_close;
    QToolButton *m_settings;
    QWidget *m_actionsControl;
    QLabel *m_actionsLabel;
    QLabel *m_keyCap;
    QPushButton *m_select;
    QPushButton *m_done;
    QPushButton *m_deleteSelected;
    QPushButton *m_cancel;
    bool m_lit = false;
};
