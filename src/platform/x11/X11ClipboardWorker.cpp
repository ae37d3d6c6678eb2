#include "platform/x11/X11ClipboardWorker.h"

#include <X11/Xatom.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <utility>

namespace {
Bool isTimestampEvent(Display *, XEvent *event, XPointer windowAndProperty)
{
    const auto *target = reinterpret_cast<const std::pair<Window, Atom> *>(windowAndProperty);
    return event->type == PropertyNotify && event->xproperty.window == target->first
        && event->xproperty.atom == target->second;
}
}

std::unique_ptr<X11ClipboardWorker> X11ClipboardWorker::create(Callbacks callbacks)
{
    auto connection = std::make_unique<X11Display>();
    if (!*connection)
        return nullptr;
    WakePipe wake;
    if (!wake)
        return nullptr;
    return std::unique_ptr<X11ClipboardWorker>(
        new X11ClipboardWorker(std::move(connection), std::move(wake), std::move(callbacks)));
}

X11ClipboardWorker::WakePipe::WakePipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = ends[0];
    m_write = ends[1];
}

X11ClipboardWorker::WakePipe::WakePipe(WakePipe &&other) noexcept
    : m_read(std::exchange(other.m_read, -1))
    , m_write(std::exchange(other.m_write, -1))
{
}

X11ClipboardWorker::WakePipe::~WakePipe()
{
    if (m_read >= 0)
        close(m_read);
    if (m_write >= 0)
        close(m_write);
}

X11ClipboardWorker::X11ClipboardWorker(std::unique_ptr<X11Display> connection, WakePipe wake, Callbacks callbacks)
    : m_connection(std::move(connection))
    , m_display(m_connection->get())
    , m_errorTrap(std::make_unique<X11ErrorTrap>(m_display))
    , m_window(XCreateSimpleWindow(m_display, m_connection->root(), -10, -10, 1, 1, 0, 0, 0))
    , m_atoms(m_display)
    , m_callbacks(std::move(callbacks))
    , m_owner(m_display, m_window, m_atoms)
    , m_wake(std::move(wake))
{
    XSelectInput(m_display, m_window, PropertyChangeMask);
    int errorBase = 0;
    if (XFixesQueryExtension(m_display, &m_fixesEventBase, &errorBase)) {
        XFixesSelectSelectionInput(m_display, m_window, m_atoms.clipboard,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                                       | XFixesSelectionClientCloseNotifyMask);
    } else {
        m_fixesEventBase = -1;
        m_callbacks.consoleLine(QStringLiteral("⚠️ The X server has no XFixes; clipboard changes go unnoticed"));
    }

    // What is on the clipboard at start-up is read, but it is no change. As of a real time, like
    // every read, so that its answers are told apart from those of the next owner's read.
    if (XGetSelectionOwner(m_display, m_atoms.clipboard) != None)
        startRead(serverTime(), false);
    XFlush(m_display);

    m_thread = std::thread([this] { run(); });
}

X11ClipboardWorker::~X11ClipboardWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    m_thread.join();
    // Leaked on purpose: Xlib must not be called on a lost connection again, and the trap's end would (XSync).
    if (m_connection->isLost())
        static_cast<void>(m_errorTrap.release());
    // The connection closes with its member; with it go our window and our ownership.
}

void X11ClipboardWorker::write(quint64 writeNumber, const std::optional<QByteArray> &text)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pendingWrite = Write{writeNumber, text};
    }
    wake();
}

void X11ClipboardWorker::writePrimary(const QByteArray &text)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pendingPrimary = text;
    }
    wake();
}

void X11ClipboardWorker::wake()
{
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(m_wake.writeEnd(), &byte, 1);
}

void X11ClipboardWorker::run()
{
    for (;;) {
        std::optional<Write> pending;
        std::optional<QByteArray> pendingPrimary;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            pending.swap(m_pendingWrite);
            pendingPrimary.swap(m_pendingPrimary);
        }
        if (pendingPrimary)
            makePrimary(*pendingPrimary);
        if (pending) {
            make(*pending);
            m_callbacks.written(m_writesApplied);
        }
        expire();
        // XPending flushes our requests and takes in what the server has sent.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            dispatch(event);
        }
        // Without a server there is nothing left to follow or serve.
        if (m_connection->isLost())
            return;

        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake.readEnd(), POLLIN, 0}};
        poll(fds, 2, pollTimeout());
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (read(m_wake.readEnd(), drain, sizeof drain) > 0) {
            }
        }
    }
}

void X11ClipboardWorker::make(const Write &write)
{
    // Whatever owner was being read has been replaced by this write.
    m_read.reset();
    if (!m_owner.take(m_atoms.clipboard, write.text, serverTime()))
        m_callbacks.consoleLine(QStringLiteral("⚠️ Could not take ownership of the clipboard"));
    m_writesApplied = write.number;
}

void X11ClipboardWorker::makePrimary(const QByteArray &text)
{
    if (!m_owner.take(XA_PRIMARY, text, serverTime()))
        m_callbacks.consoleLine(QStringLiteral("⚠️ Could not take ownership of the primary selection"));
}

void X11ClipboardWorker::dispatch(const XEvent &event)
{
    if (m_fixesEventBase >= 0 && event.type == m_fixesEventBase + XFixesSelectionNotify) {
        ownerChanged(reinterpret_cast<const XFixesSelectionNotifyEvent &>(event));
        return;
    }
    if (m_owner.handle(event))
        return;
    if (m_read && m_read->handle(event) && m_read->state() != X11SelectionReader::State::Reading)
        finishRead();
}

void X11ClipboardWorker::ownerChanged(const XFixesSelectionNotifyEvent &event)
{
    if (event.selection != m_atoms.clipboard)
        return;
    // Our own takes were counted when they were asked for. While we own CLIPBOARD, a report of
    // another owner is older than our take (the server sends us SelectionClear first otherwise).
    if (event.owner == m_window || m_owner.owns(m_atoms.clipboard))
        return;
    // A newer owner overtakes the read of the previous one. An owner that went away before its
    // offer was read took its text with it.
    if (m_read && m_readIsChange && event.owner == None)
        m_callbacks.consoleLine(QStringLiteral("⚠️ Clipboard owner went away during the transfer; change ignored"));
    m_read.reset();
    if (event.owner == None) {
        m_callbacks.published(X11ClipboardSnapshot{}, true, m_writesApplied);
        return;
    }
    startRead(event.timestamp, true);
}

void X11ClipboardWorker::startRead(Time time, bool isChange)
{
    const Atom property = m_atoms.transferProperties[m_reads++ % m_atoms.transferProperties.size()];
    m_read = std::make_unique<X11SelectionReader>(m_display, m_window, m_atoms, property, time);
    m_readIsChange = isChange;
    m_read->start();
}

void X11ClipboardWorker::finishRead()
{
    switch (m_read->state()) {
    case X11SelectionReader::State::TimedOut:
        m_callbacks.consoleLine(QStringLiteral("⚠️ Clipboard owner did not answer in time; change ignored"));
        break;
    case X11SelectionReader::State::TooLarge:
        m_callbacks.consoleLine(QStringLiteral("⚠️ Clipboard data larger than %1 MiB; change ignored")
                                    .arg(X11SelectionReader::kMaxBytes >> 20));
        break;
    case X11SelectionReader::State::TargetsUnreadable:
        m_callbacks.consoleLine(QStringLiteral("⚠️ Clipboard owner's list of types could not be read; change ignored"));
        break;
    case X11SelectionReader::State::Reading:
    case X11SelectionReader::State::Done:
        break;
    }
    m_callbacks.published(m_read->snapshot(), m_readIsChange, m_writesApplied);
    m_read.reset();
}

void X11ClipboardWorker::expire()
{
    const auto now = X11SelectionReader::Clock::now();
    m_owner.expire(now);
    if (m_read) {
        m_read->expire(now);
        if (m_read->state() != X11SelectionReader::State::Reading)
            finishRead();
    }
}

int X11ClipboardWorker::pollTimeout() const
{
    std::optional<X11SelectionReader::Clock::time_point> next = m_owner.deadline();
    if (m_read && (!next || m_read->deadline() < *next))
        next = m_read->deadline();
    if (!next)
        return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - X11SelectionReader::Clock::now());
    return int(std::max<qint64>(0, wait.count()));
}

Time X11ClipboardWorker::serverTime()
{
    // A zero-length append changes nothing but earns a PropertyNotify stamped with the server's time.
    XChangeProperty(m_display, m_window, m_atoms.timestampProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    std::pair<Window, Atom> target{m_window, m_atoms.timestampProperty};
    XEvent event;
    XIfEvent(m_display, &event, isTimestampEvent, reinterpret_cast<XPointer>(&target));
    return event.xproperty.time;
}
