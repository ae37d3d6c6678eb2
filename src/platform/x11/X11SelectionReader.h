#pragma once

#include "platform/x11/X11ClipboardSnapshot.h"

#include <X11/Xlib.h>

#include <chrono>
#include <vector>

struct X11ClipboardAtoms;

// Reads what one owner of CLIPBOARD offers: its targets, then its text, then the source marker.
// The owner answers each conversion into a property of our window, whole or in pieces (INCR).
// Nothing here waits: the worker hands it the events and calls expire() at its deadline, so a
// hung owner costs one second of the worker's time and nothing of anyone else's.
class X11SelectionReader
{
public:
    using Clock = std::chrono::steady_clock;
    enum class State { Reading, Done, TimedOut, TooLarge };

    // Largest amount of data one conversion may deliver.
    static constexpr qint64 kMaxBytes = qint64(256) << 20;

    X11SelectionReader(Display *display, Window window, const X11ClipboardAtoms &atoms, Atom property, Time time);

    // Asks the owner for its targets.
    void start();
    // Takes an event that belongs to this read; false when it does not.
    bool handle(const XEvent &event);
    // Gives up when the owner made no progress before the deadline.
    void expire(Clock::time_point now);
    Clock::time_point deadline() const { return m_deadline; }
    State state() const { return m_state; }
    // What was read; it carries text only when the read is Done.
    X11ClipboardSnapshot snapshot() const;

private:
    enum class Step { Targets, Text, Marker };

    void request(Step step, Atom target);
    void received(const XSelectionEvent &event);
    void receivedPiece();
    void receivedTargets(const std::vector<Atom> &targets);
    void receivedData(Atom type, const QByteArray &data);
    void refused();
    void requestNextText();

    Display *m_display;
    Window m_window;
    const X11ClipboardAtoms &m_atoms;
    Atom m_property;
    Time m_time;

    State m_state = State::Reading;
    Step m_step = Step::Targets;
    Atom m_target = None;
    Clock::time_point m_deadline;
    // Text targets still to try, most wanted first.
    std::vector<Atom> m_textCandidates;
    bool m_offersMarker = false;
    // An INCR transfer in progress.
    bool m_incremental = false;
    Atom m_incrementalType = None;
    QByteArray m_incrementalData;

    X11ClipboardSnapshot m_snapshot;
};
