/*
 * Walks every widget under root, keeps the ones counted as controls and lists each whose
 * accessible name is missing or only whitespace.
 */
#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QWidget>

QStringList unnamedControls(const QWidget &root, const std::function<bool(const QWidget *)> &isControl)
{
    QStringList unnamed;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        // The caller's predicate can only add controls; it cannot drop a button, line edit or
        // Tab-focus widget.
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                             || (widget->focusPolicy() & Qt::TabFocus) || (isControl && isControl(widget));
        if (!control)
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessible interface is listed too, as for example "QPushButton
        // okButton".
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                           + widget->objectName());
    }
    return unnamed;
}
