#include "ui/settings/ShortcutRecorder.h"

#include "engine/Notifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/ShortcutService.h"
#include "ui/actions/KeyboardHandler.h"
#include "ui/history/HistoryColors.h"
#include "ui/settings/KeyboardShortcutsTab.h"
#include "ui/settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kPrompt = QStringLiteral("Press a shortcut…");
constexpr int kFieldWidth = 170;
}

ShortcutRecorder::ShortcutRecorder(const QString &hotKeyName, QWidget *parent)
    : QWidget(parent)
    , m_service(*Platform::current().shortcuts)
    , m_name(hotKeyName)
    , m_field(new QPushButton(this))
    , m_clear(new QToolButton(this))
    , m_message(new QLabel(this))
{
    const QString title = KeyboardShortcutsTab::rowTitle(hotKeyName);
    m_field->setCheckable(true);
    m_field->setFixedWidth(kFieldWidth);
    m_field->setAccessibleName(title);
    m_field->installEventFilter(this);
    // A click, Space, or an assistive technology's toggle action: each flips the field.
    connect(m_field, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            startRecording();
        else
            cancelRecording();
    });

    m_clear->setIcon(QIcon(QStringLiteral(":/icons/xmark-circle.svg")));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(tr("Clear shortcut"));
    // Named with its row: a screen reader lists two dozen of these.
    m_clear->setAccessibleName(tr("Clear %1 shortcut").arg(title));
    connect(m_clear, &QToolButton::clicked, this, &ShortcutRecorder::clearShortcut);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFixedWidth(kFieldWidth);
    m_message->setFont(SettingsStyle::caption(font()));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, SettingsStyle::onWindow(HistoryColors::red(), palette));
    m_message->setPalette(palette);
    m_message->hide();

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(4);
    fieldRow->addWidget(m_field);
    fieldRow->addWidget(m_clear);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(fieldRow);
    layout->addWidget(m_message);

    // Another recorder of the same name (the walkthrough's) may change it.
    connect(&m_service, &ShortcutService::shortcutChanged, this, [this](const QString &name) {
        if (name == m_name)
            refresh();
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    if (m_recording)
        stopRecording();
}

QString ShortcutRecorder::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_service.beginRecording();
    m_message->hide();
    m_field->setFocus(Qt::OtherFocusReason);
    // The keyboard itself, so that a combination another program holds (or the window
    // manager's) reaches the recorder too, to be refused.
    m_field->grabKeyboard();
    refresh();
}

void ShortcutRecorder::cancelRecording()
{
    if (m_recording)
        stopRecording();
}

void ShortcutRecorder::stopRecording()
{
    m_field->releaseKeyboard();
    m_recording = false;
    m_service.endRecording();
    refresh();
}

void ShortcutRecorder::clearShortcut()
{
    cancelRecording();
    m_message->hide();
    if (!m_service.currentShortcut(m_name))
        return;
    m_service.setShortcut(m_name, std::nullopt);
    NotificationCenter::instance().post(Notification::KeyboardShortcutsUpdated);
}

void ShortcutRecorder::keyPressed(const QKeyEvent &event)
{
    if (KeyboardHandler::isModifierKey(event.key()))
        return; // not a combination yet
    const Shortcut shortcut{quint32(event.nativeScanCode()), quint32(event.nativeModifiers()) & Shortcut::BindingMask};
    // The grabs come back before the new one is tried, so a refusal leaves them all as they were.
    stopRecording();
    if (event.key() == Qt::Key_Escape && shortcut.modifiers == 0)
        return;
    if (!m_service.isAllowedCombination(shortcut)) {
        refuse(tr("Use Ctrl, Alt or Super with this key"));
        return;
    }
    if (m_service.currentShortcut(m_name) == shortcut)
        return;
    const QString text = m_service.shortcutDisplayText(shortcut);
    if (const QString holder = m_service.nameBoundTo(shortcut, m_name); !holder.isEmpty()) {
        refuse(tr("%1 is already used by “%2”").arg(text, KeyboardShortcutsTab::rowTitle(holder)));
        return;
    }
    if (!m_service.setShortcut(m_name, shortcut)) {
        refuse(tr("%1 is taken by another program").arg(text));
        return;
    }
    NotificationCenter::instance().post(Notification::KeyboardShortcutsUpdated);
}

void ShortcutRecorder::refuse(const QString &message)
{
    m_message->setText(message);
    m_message->show();
}

void ShortcutRecorder::refresh()
{
    const std::optional<Shortcut> shortcut = m_service.currentShortcut(m_name);
    {
        const QSignalBlocker blocker(m_field);
        m_field->setChecked(m_recording);
    }
    const QString binding = shortcut ? m_service.shortcutDisplayText(*shortcut) : QString();
    m_field->setText(m_recording ? kPrompt : binding);
    // The field is named by its row; what it holds is told to assistive technologies here.
    m_field->setAccessibleDescription(m_recording ? kPrompt : binding.isEmpty() ? tr("None") : binding);
    m_clear->setEnabled(shortcut.has_value());
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || !m_recording)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key is ours while recording, none a shortcut of the window.
        event->accept();
        return true;
    case QEvent::KeyPress:
        keyPressed(*static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::FocusOut:
        cancelRecording();
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorder::showEvent(QShowEvent *event)
{
    refresh();
    QWidget::showEvent(event);
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    // A window closed or a tab left mid-recording must not leave the hot keys off.
    cancelRecording();
    QWidget::hideEvent(event);
}
