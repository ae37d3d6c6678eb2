#pragma once

#include <QStringList>

#include <X11/Xlib.h>

#include <array>

// The atoms the clipboard worker speaks in, interned once.
struct X11ClipboardAtoms
{
    explicit X11ClipboardAtoms(Display *display);

    // The type whose string names the application that wrote the clipboard.
    static constexpr const char *kSourceMarkerName = "org.nspasteboard.source";

    // The text targets Tallyclip offers for its own writes, in order of preference.
    static QStringList textTargetNames();

    // Targets that describe the selection protocol rather than content.
    bool isProtocolTarget(Atom atom) const;

    Atom clipboard = None;
    Atom targets = None;
    Atom multiple = None;
    Atom timestamp = None;
    Atom saveTargets = None;
    Atom deleteTarget = None;
    Atom incr = None;
    Atom sourceMarker = None;
    // The ICCCM's encoding of old owners, which may answer TEXT with it.
    Atom compoundText = None;
    // Touched by a zero-length append to learn the server's time.
    Atom timestampProperty = None;
    // Owners answer conversions into these properties of our window; each read takes the next one,
    // so a late answer to an abandoned read never lands in the property of the current one.
    std::array<Atom, 4> transferProperties{};
    // textTargetNames() as atoms: UTF8_STRING, text/plain;charset=utf-8, text/plain, STRING, TEXT.
    std::array<Atom, 5> textTargets{};
    Atom utf8String() const { return textTargets[0]; }
    Atom text() const { return textTargets[4]; }
};
