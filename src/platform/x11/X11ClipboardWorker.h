#pragma once

#include "platform/x11/X11ClipboardAtoms.h"
#include "platform/x11/X11ClipboardSnapshot.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11SelectionOwner.h"
#include "platform/x11/X11SelectionReader.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The clipboard's own thread and X connection. It follows the owner of CLIPBOARD (XFixes),
// reads each new owner's offer, and serves Tallyclip's writes. Its results reach the caller
// only through the callbacks, which it calls on its own thread.
class X11ClipboardWorker
{
public:
    struct Callbacks
    {
        // An owner's offer was read. isChange is false for the owner found at start-up;
        // writesApplied numbers the last of our writes the worker had made when it saw the owner.
        std::function<void(const X11ClipboardSnapshot &snapshot, bool isChange, quint64 writesApplied)> published;
        std::function<void(const QString &line)> consoleLine;
        // Our writes up to this number have been made (with any primary text asked for before).
        std::function<void(quint64 writesApplied)> written;
    };

    // Null when the X display cannot be opened (or no file descriptor is left for the wake pipe).
    static std::unique_ptr<X11ClipboardWorker> create(Callbacks callbacks);
    ~X11ClipboardWorker();
    X11ClipboardWorker(const X11ClipboardWorker &) = delete;
    X11ClipboardWorker &operator=(const X11ClipboardWorker &) = delete;

    // Makes us the owner of CLIPBOARD offering the text, or offering nothing when there is none.
    // `writeNumber` counts the caller's writes; a later write overtakes one not yet made.
    void write(quint64 writeNumber, const std::optional<QByteArray> &text);
    // Makes us the owner of PRIMARY offering the text. Not a change of CLIPBOARD.
    void writePrimary(const QByteArray &text);

private:
    struct Write
    {
        quint64 number;
        std::optional<QByteArray> text; // UTF-8
    };

    // A pipe that wakes the worker for a write or to stop; its ends close with it, on every path.
    class WakePipe
    {
    public:
        // Both ends -1 when no pipe could be made.
        WakePipe();
        WakePipe(WakePipe &&other) noexcept;
        ~WakePipe();
        WakePipe(const WakePipe &) = delete;
        WakePipe &operator=(const WakePipe &) = delete;
        WakePipe &operator=(WakePipe &&) = delete;

        explicit operator bool() const { return m_read >= 0; }
        int readEnd() const { return m_read; }
        int writeEnd() const { return m_write; }

    private:
        int m_read = -1;
        int m_write = -1;
    };

    X11ClipboardWorker(std::unique_ptr<X11Display> connection, WakePipe wake, Callbacks callbacks);
    void run();
    void make(const Write &write);
    void makePrimary(const QByteArray &text);
    void dispatch(const XEvent &event);
    void ownerChanged(const XFixesSelectionNotifyEvent &event);
    void startRead(Time time, bool isChange);
    void finishRead();
    void expire();
    int pollTimeout() const;
    Time serverTime();
    void wake();

    std::unique_ptr<X11Display> m_connection;
    Display *m_display;
    // Held for the connection's life: requests to other clients' windows fail whenever those
    // windows vanish, which is no fault of ours.
    std::unique_ptr<X11ErrorTrap> m_errorTrap;
    Window m_window;
    X11ClipboardAtoms m_atoms;
    Callbacks m_callbacks;
    X11SelectionOwner m_owner;
    int m_fixesEventBase = -1;
    std::unique_ptr<X11SelectionReader> m_read;
    bool m_readIsChange = false;
    size_t m_reads = 0;
    quint64 m_writesApplied = 0;
    WakePipe m_wake;

    std::mutex m_mutex;
    // Guarded by m_mutex: what the caller asked for since the worker last looked.
    bool m_stopping = false;
    std::optional<Write> m_pendingWrite;
    std::optional<QByteArray> m_pendingPrimary;

    std::thread m_thread;
};
