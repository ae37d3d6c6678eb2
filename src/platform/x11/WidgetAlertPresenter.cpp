/*
 * Builds and runs a modal dialog for an Alert: a bold message, optional informative text, an
 * optional warning icon, and one button per label in order. run() blocks in exec() until a button,
 * Escape or the close button ends the dialog. It returns the index of the clicked button, or -1
 * when the dialog was dismissed.
 */
#include "platform/x11/WidgetAlertPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Plain text, so markup in the alert's strings shows as written; selectable, so the user can copy
// it.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
}

int WidgetAlertPresenter::run(const Alert &alert)
{
    // Every widget and layout is parented to this dialog, so all of them go when run() returns.
    QDialog dialog;
    dialog.setWindowTitle(QApplication::applicationDisplayName());

    auto *text = new QVBoxLayout;
    QLabel *message = plainLabel(alert.message, &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    text->addWidget(message);
    if (!alert.informativeText.isEmpty())
        text->addWidget(plainLabel(alert.informativeText, &dialog));

    auto *body = new QHBoxLayout;
    if (alert.warning) {
        auto *icon = new QLabel(&dialog);
        const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
        icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &dialog).pixmap(size));
        icon->setAlignment(Qt::AlignTop);
        body->addWidget(icon);
    }
    // Stretch 1 gives the text all spare width, so the icon keeps its size.
    body->addLayout(text, 1);

    // Dialog results 1..n are the buttons; 0 (Rejected) is Escape or the close button.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        auto *button = new QPushButton(alert.buttons.at(i), &dialog);
        // The first button answers Enter and takes the initial focus.
        button->setDefault(i == 0);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, i] { dialog.done(int(i) + 1); });
        buttons->addWidget(button);
        if (i == 0)
            button->setFocus();
    }

    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(body);
    layout->addLayout(buttons);

    // A click on button i ends with done(i + 1), so subtracting 1 gives i; for example, the second
    // button gives done(2) and returns 1, while Rejected (0) gives -1.
    return dialog.exec() - 1;
}
