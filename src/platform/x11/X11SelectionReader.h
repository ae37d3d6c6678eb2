#pragma once

#include "platform/x11/X11ClipboardSnapshot.h"

#include <X11/Xlib.h>

#include <chrono>
#include <vector>

struct X11ClipboardAtoms;

// Reads what one owner of CLIPBOARD offers: its targets, then its text, then the source marker.
// The owner answers each conversion into a property of our window, whole or in pieces (INCR).
// An owner that answers TARGETS with something other than a whole list of atoms gives no text:
// the part not read might have marked the copy as a secret.
// Nothing here waits: the worker hands it the events and calls expire() at its deadline, so a
// hung owner costs one second of the worker's time and nothing of anyone else's.
class X11SelectionReader
{
public:
    using Clock = std::chrono::steady_clock;
    enum class State { Reading, Done, TimedOut, TooLarge, TargetsUnreadable };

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

    // One answer of the owner, whole: read at once or put together from INCR pieces.
    struct Answer
    {
        Atom type = None;
        // 0 when pieces disagreed on type or format.
        int format = 0;
        QByteArray bytes;        // of an 8-bit answer
        std::vector<Atom> atoms; // of a 32-bit answer
    };

    void request(Step step, Atom target);
    void received(const XSelectionEvent &event);
    void receivedPiece();
    void answered(const Answer &answer);
    void receivedTargets(const std::vector<Atom> &targets);
    void receivedText(const Answer &answer);
    bool isText(const Answer &answer) const;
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
    // An INCR transfer in progress, and what its pieces brought so far.
    bool m_incremental = false;
    Answer m_pieces;

    X11ClipboardSnapshot m_snapshot;
};
