/*
 * Interns the clipboard atoms in two round trips: the text targets into textTargets, then the
 * names in kNames, handed out to the fields in that order. textTargetNames() gives the text
 * targets as strings, and isProtocolTarget() tells protocol atoms from content.
 */
#include "platform/x11/X11ClipboardAtoms.h"

namespace {
const char *const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"};
// Order must match the field list in the constructor: ten single fields first, then four transfer
// properties.
const char *const kNames[] = {
    "CLIPBOARD", "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "INCR",
    X11ClipboardAtoms::kSourceMarkerName, "COMPOUND_TEXT", "TALLYCLIP_TIMESTAMP",
    "TALLYCLIP_TRANSFER_0", "TALLYCLIP_TRANSFER_1", "TALLYCLIP_TRANSFER_2", "TALLYCLIP_TRANSFER_3",
};
}

X11ClipboardAtoms::X11ClipboardAtoms(Display *display)
{
    static_assert(std::size(kTextTargets) == std::tuple_size_v<decltype(textTargets)>);
    XInternAtoms(display, const_cast<char **>(kTextTargets), int(std::size(kTextTargets)), False, textTargets.data());

    Atom atoms[std::size(kNames)];
    XInternAtoms(display, const_cast<char **>(kNames), int(std::size(kNames)), False, atoms);
    int i = 0;
    // Both lists follow the same order, so each field takes the next atom.
    for (Atom *field : {&clipboard, &targets, &multiple, &timestamp, &saveTargets, &deleteTarget, &incr,
                        &sourceMarker, &compoundText, &timestampProperty})
        *field = atoms[i++];
    // The last four atoms fill the four transfer properties.
    for (Atom &property : transferProperties)
        property = atoms[i++];
}

QStringList X11ClipboardAtoms::textTargetNames()
{
    QStringList names;
    for (const char *name : kTextTargets)
        names.append(QLatin1String(name));
    return names;
}

bool X11ClipboardAtoms::isProtocolTarget(Atom atom) const
{
    // The source marker, COMPOUND_TEXT and the text targets name content, so they are left out
    // here.
    return atom == targets || atom == multiple || atom == timestamp || atom == saveTargets
        || atom == deleteTarget || atom == incr;
}
