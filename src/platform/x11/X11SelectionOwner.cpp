/*
 * Owns CLIPBOARD and PRIMARY for one window and answers other clients' requests for them. take()
 * claims a selection and records the text and time it offers. handle() processes the window's
 * events: SelectionRequest goes through answer() and convert(), SelectionClear drops an offer that
 * was really lost, and PropertyNotify and DestroyNotify drive INCR transfers. Text too large for
 * one request goes out in pieces as the reader deletes the property. Each transfer has a deadline,
 * and the caller must call expire() by the time deadline() gives.
 */
#include "platform/x11/X11SelectionOwner.h"

#include "platform/x11/X11ClipboardAtoms.h"

#include <QString>

#include <X11/Xatom.h>

#include <algorithm>

namespace {
// A reader that takes no piece for this long has given up.
constexpr auto kTransferPatience = std::chrono::seconds(5);
// Room for the request header of XChangeProperty.
constexpr qsizetype kRequestOverhead = 64;
// Pieces never exceed 1 MiB, even where the server would accept larger requests.
constexpr qsizetype kLargestPiece = qsizetype(1) << 20;
}

X11SelectionOwner::X11SelectionOwner(Display *display, Window window, const X11ClipboardAtoms &atoms)
    : m_display(display)
    , m_window(window)
    , m_atoms(atoms)
{
    // Sizes are in 4-byte units, and 0 means the server lacks BIG-REQUESTS. With 65535 units a
    // piece is 262140 - 64 = 262076 bytes.
    long maxRequest = XExtendedMaxRequestSize(display);
    if (maxRequest == 0)
        maxRequest = XMaxRequestSize(display);
    m_pieceSize = std::min(kLargestPiece, qsizetype(maxRequest) * 4 - kRequestOverhead);
}

bool X11SelectionOwner::isServed(Atom selection) const
{
    return selection == m_atoms.clipboard || selection == XA_PRIMARY;
}

bool X11SelectionOwner::take(Atom selection, const std::optional<QByteArray> &text, Time time)
{
    // The server ignores a time older than the last ownership change, so reading the owner back is
    // the only way to learn whether the take worked.
    XSetSelectionOwner(m_display, selection, m_window, time);
    Offer &taken = offer(selection);
    taken.owns = XGetSelectionOwner(m_display, selection) == m_window;
    taken.time = time;
    // Text is kept only for a selection actually owned; on failure the offer holds none.
    taken.text = taken.owns ? text : std::nullopt;
    return taken.owns;
}

bool X11SelectionOwner::handle(const XEvent &event)
{
    switch (event.type) {
    case SelectionRequest:
        // Returning false leaves requests for other windows to other handlers.
        if (event.xselectionrequest.owner != m_window)
            return false;
        answer(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.window != m_window || !isServed(event.xselectionclear.selection))
            return false;
        // A clear sent before a later take of ours is stale: ask the server who owns it now.
        if (XGetSelectionOwner(m_display, event.xselectionclear.selection) != m_window)
            offer(event.xselectionclear.selection) = Offer{};
        return true;
    case PropertyNotify: {
        const XPropertyEvent &change = event.xproperty;
        const auto transfer = std::find_if(m_transfers.begin(), m_transfers.end(), [&change](const Transfer &t) {
            return t.requestor == change.window && t.property == change.atom;
        });
        if (transfer == m_transfers.end())
            return false;
        // The reader deleting the property asks for the next piece.
        if (change.state == PropertyDelete && sendPiece(*transfer)) {
            const Window requestor = transfer->requestor;
            m_transfers.erase(transfer);
            stopWatching(requestor);
        }
        return true;
    }
    case DestroyNotify: {
        // The server hands a dead client's window IDs to the next client: a transfer must not
        // outlive its window, or its pieces would land in a stranger's property. The destruction
        // is reported before the deletions of the window's properties.
        const Window gone = event.xdestroywindow.window;
        // Reports the event as handled only when it ended a transfer.
        return std::erase_if(m_transfers, [gone](const Transfer &t) { return t.requestor == gone; }) > 0;
    }
    default:
        return false;
    }
}

void X11SelectionOwner::expire(Clock::time_point now)
{
    std::vector<Window> stalled;
    // Stalled requestors are gathered first and unwatched only after erasure, because stopWatching
    // looks for transfers that remain.
    std::erase_if(m_transfers, [&](const Transfer &transfer) {
        if (transfer.deadline > now)
            return false;
        stalled.push_back(transfer.requestor);
        return true;
    });
    for (Window requestor : stalled)
        stopWatching(requestor);
}

std::optional<X11SelectionOwner::Clock::time_point> X11SelectionOwner::deadline() const
{
    std::optional<Clock::time_point> earliest;
    for (const Transfer &transfer : m_transfers) {
        if (!earliest || transfer.deadline < *earliest)
            earliest = transfer.deadline;
    }
    return earliest;
}

void X11SelectionOwner::answer(const XSelectionRequestEvent &request)
{
    // Obsolete requestors name no property; the target then serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    Offer &asked = offer(request.selection);
    // A request stamped before our take belongs to an earlier ownership and is refused.
    // CurrentTime is accepted.
    const bool current = asked.owns && isServed(request.selection)
        && (request.time == CurrentTime || request.time >= asked.time);
    const bool converted = current && convert(asked, request.requestor, request.target, property);

    // A SelectionNotify goes back on every request; property None tells the requestor it was
    // refused.
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = converted ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
}

bool X11SelectionOwner::convert(Offer &served, Window requestor, Atom target, Atom property)
{
    if (target == m_atoms.targets) {
        // TARGETS and TIMESTAMP are always listed; the text targets are listed only while text is
        // offered.
        std::vector<Atom> offered{m_atoms.targets, m_atoms.timestamp};
        if (served.text)
            offered.insert(offered.end(), m_atoms.textTargets.begin(), m_atoms.textTargets.end());
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(offered.data()), int(offered.size()));
        return true;
    }
    if (target == m_atoms.timestamp) {
        // Xlib takes 32-bit items as longs, so the time is widened to long before it is passed.
        const long time = long(served.time);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&time), 1);
        return true;
    }
    const auto &texts = m_atoms.textTargets;
    if (!served.text || std::find(texts.begin(), texts.end(), target) == texts.end())
        return false;

    // STRING data is Latin-1, so the UTF-8 text is converted, and toLatin1 replaces characters
    // Latin-1 cannot hold.
    const QByteArray data = target == XA_STRING ? QString::fromUtf8(*served.text).toLatin1() : *served.text;
    // A request for TEXT is answered as UTF8_STRING; every other text target is typed as itself.
    const Atom type = target == m_atoms.text() ? m_atoms.utf8String() : target;

    if (data.size() <= m_pieceSize) {
        XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
        return true;
    }
    // Too large for one request: announce INCR and hand out pieces as the reader deletes them.
    XSelectInput(m_display, requestor, PropertyChangeMask | StructureNotifyMask);
    const long size = long(data.size());
    // The INCR property carries the total byte count; the data follows in the pieces.
    XChangeProperty(m_display, requestor, property, m_atoms.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&size), 1);
    // A new request to the same window and property replaces any transfer already running there.
    std::erase_if(m_transfers, [&](const Transfer &t) { return t.requestor == requestor && t.property == property; });
    // Nothing is sent yet; the first piece goes out when the reader deletes the INCR property.
    m_transfers.push_back({requestor, property, type, data, 0, Clock::now() + kTransferPatience});
    return true;
}

bool X11SelectionOwner::sendPiece(Transfer &transfer)
{
    // With 600000 bytes and 262076-byte pieces, the writes are 262076, 262076, 75848 and then 0.
    const qsizetype length = std::min(m_pieceSize, transfer.data.size() - transfer.sent);
    XChangeProperty(m_display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(transfer.data.constData() + transfer.sent), int(length));
    transfer.sent += length;
    // Each piece renews the reader's patience.
    transfer.deadline = Clock::now() + kTransferPatience;
    // The empty piece just written ends the transfer.
    return length == 0;
}

void X11SelectionOwner::stopWatching(Window requestor)
{
    // One requestor may have transfers on several properties, so its input stays selected until
    // the last of them ends.
    const bool stillNeeded = std::any_of(m_transfers.begin(), m_transfers.end(),
                                         [requestor](const Transfer &t) { return t.requestor == requestor; });
    if (!stillNeeded)
        XSelectInput(m_display, requestor, NoEventMask);
}
