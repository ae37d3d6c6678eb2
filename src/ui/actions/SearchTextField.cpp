/*
 * Wraps a CustomNSTextField in a margin-free layout and keeps it in step with a text held
 * elsewhere. User edits go out through textEdited, and sync brings the bound text and the focus
 * request back in. The field's arrow, Enter and Escape signals are passed straight on, while its
 * editing changes come out as focusChanged one event-loop turn later. m_isUpdatingText marks the
 * stretches where this object itself moves text, so a sync that arrives from inside its own
 * textEdited emission is dropped.
 */
#include "ui/actions/SearchTextField.h"

#include "console/Console.h"
#include "ui/actions/CustomNSTextField.h"

#include <QHBoxLayout>
#include <QTimer>

SearchTextField::SearchTextField(QWidget *parent)
    : QWidget(parent)
    , m_field(new CustomNSTextField(this))
{
    m_field->setPlaceholderText(QStringLiteral("Search for actions..."));
    m_field->setAccessibleName(QStringLiteral("Search for actions"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);

    // QLineEdit emits textEdited only for the user's own edits, not for the setText in sync, so
    // text written in from the binding never goes back out.
    connect(m_field, &QLineEdit::textEdited, this, &SearchTextField::copyFieldToBinding);
    connect(m_field, &CustomNSTextField::arrowKey, this, &SearchTextField::arrowKey);
    connect(m_field, &CustomNSTextField::enterPressed, this, &SearchTextField::enterPressed);
    connect(m_field, &CustomNSTextField::escapePressed, this, &SearchTextField::escapePressed);
    connect(m_field, &CustomNSTextField::editingChanged, this, [this](bool editing) {
        // On focus-in the caret is moved to the end before the panel hears of it.
        QTimer::singleShot(0, this, [this, editing] {
            if (editing)
                moveCaretToEnd();
            emit focusChanged(editing);
        });
    });
}

void SearchTextField::copyFieldToBinding(const QString &text)
{
    if (text == m_boundText)
        return;
    m_isUpdatingText = true;
    m_boundText = text;
    emit textEdited(text);
    m_isUpdatingText = false;
}

void SearchTextField::sync(const QString &text, bool shouldFocus)
{
    if (m_isUpdatingText)
        return;
    m_boundText = text;
    if (m_field->text() != text) {
        m_isUpdatingText = true;
        m_field->setText(text);
        m_isUpdatingText = false;
    }

    // The window's focus widget is compared, not the active focus, so a field in a deactivated
    // window still counts as focused and is neither refocused nor cleared.
    const bool focused = hasEditingFocus();
    if (shouldFocus && !focused) {
        Console::line(QStringLiteral("Attempting to focus SearchTextField - shouldFocus: true"));
        m_field->setFocus(Qt::OtherFocusReason);
        moveCaretToEnd();
    } else if (!shouldFocus && focused) {
        m_field->clearFocus();
    }
}

bool SearchTextField::hasEditingFocus() const
{
    return m_field->window()->focusWidget() == m_field;
}

void SearchTextField::moveCaretToEnd()
{
    m_field->deselect();
    m_field->setCursorPosition(m_field->text().size());
}
