#pragma once

#include <QByteArray>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

struct X11ClipboardAtoms;

// Serves Tallyclip's own clipboard content: owns CLIPBOARD (and PRIMARY, for a paste into a
// terminal) with our window and answers other clients' conversion requests, in pieces (INCR) when
// the text is larger than one request. Runs on the clipboard worker, which hands it the events.
class X11SelectionOwner
{
public:
    using Clock = std::chrono::steady_clock;

    X11SelectionOwner(Display *display, Window window, const X11ClipboardAtoms &atoms);

    // Takes the selection (CLIPBOARD or PRIMARY) as of server time `time`, offering the text, or
    // nothing at all when there is none. False when the server did not make us the owner.
    bool take(Atom selection, const std::optional<QByteArray> &text, Time time);
    bool owns(Atom selection) const { return offer(selection).owns; }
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

    // What we offer on one selection.
    struct Offer
    {
        bool owns = false;
        Time time = CurrentTime;
        std::optional<QByteArray> text; // UTF-8
    };

    Offer &offer(Atom selection) { return selection == XA_PRIMARY ? m_primary : m_clipboard; }
    const Offer &offer(Atom selection) const { return selection == XA_PRIMARY ? m_primary : m_clipboard; }
    bool isServed(Atom selection) const;
    void answer(const XSelectionRequestEvent &request);
    bool convert(Offer &served, Window requestor, Atom target, Atom property);
    // Writes the next piece; true when it was the closing empty one.
    bool sendPiece(Transfer &transfer);
    void stopWatching(Window requestor);

    Display *m_display;
    Window m_window;
    const X11ClipboardAtoms &m_atoms;
    qsizetype m_pieceSize;
    Offer m_clipboard;
    Offer m_primary;
    std::vector<Transfer> m_transfers;
};
