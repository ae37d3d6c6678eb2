#include "platform/x11/X11Clipboard.h"

#include "console/Console.h"
#include "platform/x11/X11ClipboardWorker.h"

X11Clipboard::X11Clipboard(QObject *parent)
    : Clipboard(parent)
{
    // The worker calls back on its own thread; both callbacks hop to ours.
    m_worker = X11ClipboardWorker::create({
        [this](const X11ClipboardSnapshot &snapshot, bool isChange, quint64 writesApplied) {
            QMetaObject::invokeMethod(
                this, [this, snapshot, isChange, writesApplied] { published(snapshot, isChange, writesApplied); },
                Qt::QueuedConnection);
        },
        [this](const QString &line) {
            QMetaObject::invokeMethod(this, [line] { Console::line(line); }, Qt::QueuedConnection);
        },
        [this](quint64 writesApplied) {
            QMetaObject::invokeMethod(
                this,
                [this, writesApplied] {
                    // An earlier write that a later one overtook is not what the caller waits for.
                    if (writesApplied == m_writes)
                        emit written();
                },
                Qt::QueuedConnection);
        },
    });
    if (!m_worker)
        Console::line(QStringLiteral("⚠️ Cannot open the X display; the clipboard stays empty"));
}

// The worker stops before the members it calls back into go away.
X11Clipboard::~X11Clipboard()
{
    m_worker.reset();
}

std::optional<QByteArray> X11Clipboard::utf8Text()
{
    return m_snapshot.text;
}

QStringList X11Clipboard::types()
{
    return m_snapshot.types;
}

std::optional<QString> X11Clipboard::stringForType(const QString &type)
{
    if (!m_snapshot.types.contains(type))
        return std::nullopt;
    const auto string = m_snapshot.strings.constFind(type);
    if (string != m_snapshot.strings.constEnd())
        return *string;
    if (X11ClipboardAtoms::textTargetNames().contains(type) && m_snapshot.text)
        return QString::fromUtf8(*m_snapshot.text);
    return std::nullopt;
}

void X11Clipboard::clear()
{
    write(std::nullopt);
}

void X11Clipboard::setUtf8Text(const QByteArray &text)
{
    write(text);
}

void X11Clipboard::setPrimaryUtf8Text(const QByteArray &text)
{
    if (m_worker)
        m_worker->writePrimary(text);
}

void X11Clipboard::write(const std::optional<QByteArray> &text)
{
    // Counted here and now: whoever reads the counter right after writing must see its own write.
    ++m_changeCount;
    ++m_writes;
    m_snapshot = X11ClipboardSnapshot{text, text ? X11ClipboardAtoms::textTargetNames() : QStringList(), {}};
    if (m_worker)
        m_worker->write(m_writes, text);
}

void X11Clipboard::published(const X11ClipboardSnapshot &snapshot, bool isChange, quint64 writesApplied)
{
    // An owner seen before our latest write was replaced by it.
    if (writesApplied != m_writes)
        return;
    m_snapshot = snapshot;
    if (isChange)
        ++m_changeCount;
}
