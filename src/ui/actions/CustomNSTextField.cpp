#include "ui/actions/CustomNSTextField.h"

#include <QKeyEvent>

CustomNSTextField::CustomNSTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

bool CustomNSTextField::isPanelCommand(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool CustomNSTextField::event(QEvent *event)
{
    // Claim the commands before any shortcut of the window (or QLineEdit's
    // own handling) can take them.
    if (event->type() == QEvent::ShortcutOverride
        && isPanelCommand(static_cast<QKeyEvent *>(event)->key())) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CustomNSTextField::keyPressEvent(QKeyEvent *event)
{
    if (!isPanelCommand(event->key())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // Each emit is the last statement: the panel may close on it.
    switch (event->key()) {
    case Qt::Key_Up:
        emit arrowKey(SearchTextField::ArrowDirection::up);
        break;
    case Qt::Key_Down:
        emit arrowKey(SearchTextField::ArrowDirection::down);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        break;
    default:
        emit escapePressed();
        break;
    }
}

void CustomNSTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    setEditing(true);
}

void CustomNSTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Still the window's focus widget: the window was deactivated (an alert,
    // another application); the edit goes on when it comes back.
    if (window()->focusWidget() != this)
        setEditing(false);
}

void CustomNSTextField::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged(editing);
}
