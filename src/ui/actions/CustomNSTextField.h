#pragma once

#include "ui/actions/SearchTextField.h"

#include <QLineEdit>

// The actions panel's one-line search field: Up, Down, Return, Enter and
// Escape are panel commands here, never edits.
class CustomNSTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomNSTextField(QWidget *parent = nullptr);

signals:
    void arrowKey(SearchTextField::ArrowDirection direction);
    void enterPressed();
    void escapePressed();
    // Editing began (the field took the focus) or ended (the focus moved
    // elsewhere in its window; the window losing activation ends nothing).
    void editingChanged(bool editing);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static bool isPanelCommand(int qtKey);
    void setEditing(bool editing);

    bool m_editing = false;
};
