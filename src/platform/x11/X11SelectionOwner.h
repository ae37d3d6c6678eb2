#pragma once

#include <QByteArray>
#include <QString>

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

struct X11ClipboardAtoms;

// Serves Tallyclip's own clipboard content: owns CLIPBOARD with our window and answers other
// clients' conversion requests, in pieces (INCR) when the text is larger than one request.
// Runs on the clipboard worker, which hands it the events.
class X11SelectionOwner
{
public:
    using Clock = std::chrono::steady_clock;

    X11SelectionOwner(Display *display, Window window, const X11ClipboardAtoms &atoms);

    // Takes CLIPBOARD as of server time `time`, offering the text, or nothing at all when there is
    // none. False when the server did not make us the owner.
    bool take(const std::optional<QString> &text, Time time);
    bool owns() const { return m_owns; }
    // Takes an event that belongs to serving; false when it does not.
    bool handle(const XEvent &event);
    // Drops transfers whose reader stopped taking pieces.
    void expire(Clock::time_point now);
    // The earliest deadline of a transfer in progress, if any.
    std::optional<Clock::time_point> deadline() const;

private:
    struct Transfer
    {
        Window requestor;
        Atom property;
        Atom type;
        QByteArray data;
        qsizetype sent;
        Clock::time_point deadline;
    };

    void answer(const XSelectionRequestEvent &request);
    bool convert(Window requestor, Atom target, Atom property);
    QByteArray utf8();
    // Writes the next piece; true when it was the closing empty one.
    bool sendPiece(Transfer &transfer);
    void stopWatching(Window requestor);

    Display *m_display;
    Window m_window;
    const X11ClipboardAtoms &m_atoms;
    qsizetype m_pieceSize;
    bool m_owns = false;
    Time m_time = CurrentTime;
    std::optional<QString> m_text;
    // Encoded on the first request, so that taking the clipboard never waits for a large text.
    std::optional<QByteArray> m_utf8;
    std::vector<Transfer> m_transfers;
};
