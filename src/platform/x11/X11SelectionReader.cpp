#include "platform/x11/X11SelectionReader.h"

#include "platform/Utf8Text.h"
#include "platform/x11/X11ClipboardAtoms.h"
#include "platform/x11/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace {
// An owner that makes no progress for this long is given up.
constexpr auto kPatience = std::chrono::seconds(1);

// The text in UTF-8, read as the type the owner answered with says: STRING is Latin-1 by
// definition, COMPOUND_TEXT is the ICCCM's own encoding, and the rest we ask for (UTF8_STRING,
// text/plain with or without charset=utf-8, TEXT) is UTF-8, as freedesktop.org programs write
// text/plain. Valid UTF-8, as nearly every copy is, is kept as it came, uncopied. None when
// compound text cannot be converted.
std::optional<QByteArray> decodedText(Display *display, const X11ClipboardAtoms &atoms, Atom type,
                                      const QByteArray &data)
{
    if (type == XA_STRING)
        return Utf8Text::fromLatin1(data);
    if (type != atoms.compoundText)
        return Utf8Text::repaired(data);
    XTextProperty property{reinterpret_cast<unsigned char *>(const_cast<char *>(data.constData())), type, 8,
                           static_cast<unsigned long>(data.size())};
    char **list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) < Success || !list)
        return std::nullopt;
    // Compound text separates the items of a list with NUL; a copied text has one.
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\0';
        text += list[i];
    }
    XFreeStringList(list);
    return Utf8Text::repaired(text);
}
}

X11SelectionReader::X11SelectionReader(Display *display, Window window, const X11ClipboardAtoms &atoms,
                                       Atom property, Time time)
    : m_display(display)
    , m_window(window)
    , m_atoms(atoms)
    , m_property(property)
    , m_time(time)
{
}

void X11SelectionReader::start()
{
    request(Step::Targets, m_atoms.targets);
}

void X11SelectionReader::request(Step step, Atom target)
{
    m_step = step;
    m_target = target;
    m_deadline = Clock::now() + kPatience;
    XConvertSelection(m_display, m_atoms.clipboard, target, m_property, m_window, m_time);
}

bool X11SelectionReader::handle(const XEvent &event)
{
    if (m_state != State::Reading)
        return false;
    if (event.type == SelectionNotify) {
        const XSelectionEvent &notify = event.xselection;
        if (notify.requestor != m_window || notify.selection != m_atoms.clipboard || notify.target != m_target
            || (notify.property != m_property && notify.property != None))
            return false;
        // A refusal names no property: only the time of its request (echoed by owners, or left at
        // CurrentTime by some) tells an earlier owner's late one apart, which would otherwise pass
        // for this owner declining to list its targets.
        if (notify.property == None && notify.time != m_time && notify.time != CurrentTime)
            return false;
        received(notify);
        return true;
    }
    if (event.type == PropertyNotify && m_incremental) {
        const XPropertyEvent &change = event.xproperty;
        if (change.window != m_window || change.atom != m_property)
            return false;
        // Our own deletions come back as PropertyDelete; only a new piece matters.
        if (change.state == PropertyNewValue)
            receivedPiece();
        return true;
    }
    return false;
}

void X11SelectionReader::expire(Clock::time_point now)
{
    if (m_state == State::Reading && now >= m_deadline)
        m_state = State::TimedOut;
}

X11ClipboardSnapshot X11SelectionReader::snapshot() const
{
    X11ClipboardSnapshot result = m_snapshot;
    if (m_state != State::Done)
        result.text.reset();
    return result;
}

void X11SelectionReader::received(const XSelectionEvent &event)
{
    if (event.property == None) {
        refused();
        return;
    }
    const X11Property property(m_display, m_window, m_property, true, kMaxBytes);
    if (property.tooLarge()) {
        m_state = State::TooLarge;
        return;
    }
    if (property.type() == m_atoms.incr) {
        // Deleting the INCR property (done by the read) asks the owner for the first piece; the
        // property's value is only a lower bound of the size.
        const std::vector<Atom> size = property.atoms();
        if (!size.empty() && qint64(size.front()) > kMaxBytes) {
            m_state = State::TooLarge;
            return;
        }
        m_incremental = true;
        m_pieces = Answer();
        m_deadline = Clock::now() + kPatience;
        return;
    }
    answered({property.type(), property.format(), property.bytes(), property.atoms()});
}

void X11SelectionReader::receivedPiece()
{
    // Atoms count as the server sends them, four bytes each.
    const qint64 received = m_pieces.bytes.size() + qint64(m_pieces.atoms.size()) * 4;
    const X11Property piece(m_display, m_window, m_property, true, kMaxBytes - received);
    if (piece.tooLarge()) {
        m_state = State::TooLarge;
        return;
    }
    if (!piece.exists())
        return;
    m_deadline = Clock::now() + kPatience;
    if (m_pieces.type == None) {
        m_pieces.type = piece.type();
        m_pieces.format = piece.format();
    }
    if (piece.isEmpty()) {
        // A piece of length zero ends the transfer.
        m_incremental = false;
        answered(std::exchange(m_pieces, Answer()));
        return;
    }
    if (piece.type() != m_pieces.type || piece.format() != m_pieces.format)
        m_pieces.format = 0;
    m_pieces.bytes.append(piece.bytes());
    const std::vector<Atom> atoms = piece.atoms();
    m_pieces.atoms.insert(m_pieces.atoms.end(), atoms.begin(), atoms.end());
}

void X11SelectionReader::answered(const Answer &answer)
{
    switch (m_step) {
    case Step::Targets:
        // A list of atoms, typed ATOM as the ICCCM says or TARGETS as some older owners do.
        if (answer.format != 32 || (answer.type != XA_ATOM && answer.type != m_atoms.targets)) {
            m_state = State::TargetsUnreadable;
            return;
        }
        receivedTargets(answer.atoms);
        return;
    case Step::Text:
        receivedText(answer);
        return;
    case Step::Marker:
        m_snapshot.strings.insert(QLatin1String(X11ClipboardAtoms::kSourceMarkerName), QString::fromUtf8(answer.bytes));
        m_state = State::Done;
        return;
    }
}

void X11SelectionReader::receivedTargets(const std::vector<Atom> &targets)
{
    std::vector<Atom> offered;
    for (Atom target : targets) {
        if (target != None && !m_atoms.isProtocolTarget(target)
            && std::find(offered.begin(), offered.end(), target) == offered.end())
            offered.push_back(target);
    }
    if (!offered.empty()) {
        std::vector<char *> names(offered.size(), nullptr);
        XGetAtomNames(m_display, offered.data(), int(offered.size()), names.data());
        for (char *name : names) {
            // A name the server could not give (the call failed part way) is left out.
            const std::unique_ptr<char, int (*)(void *)> owned(name, XFree);
            if (name)
                m_snapshot.types.append(QString::fromUtf8(name));
        }
    }
    const auto isOffered = [&offered](Atom target) {
        return std::find(offered.begin(), offered.end(), target) != offered.end();
    };
    // In this order the text stays exact: UTF-8 first, Latin-1 after, TEXT (any encoding) last.
    for (Atom candidate : m_atoms.textTargets) {
        if (isOffered(candidate))
            m_textCandidates.push_back(candidate);
    }
    m_offersMarker = isOffered(m_atoms.sourceMarker);
    requestNextText();
}

void X11SelectionReader::receivedText(const Answer &answer)
{
    // An answer in another type (a number, an image) is no text, as if the target were refused.
    if (isText(answer))
        m_snapshot.text = decodedText(m_display, m_atoms, answer.type, answer.bytes);
    // A text that could not be decoded leaves the next target to try.
    if (m_snapshot.text)
        m_textCandidates.clear();
    requestNextText();
}

bool X11SelectionReader::isText(const Answer &answer) const
{
    if (answer.format != 8)
        return false;
    // TEXT leaves the encoding to the owner, who may choose the ICCCM's compound text.
    if (answer.type == m_atoms.compoundText)
        return m_target == m_atoms.text();
    return std::find(m_atoms.textTargets.begin(), m_atoms.textTargets.end(), answer.type) != m_atoms.textTargets.end();
}

void X11SelectionReader::refused()
{
    if (m_step == Step::Targets) {
        // An owner that does not list its targets may still give text.
        m_textCandidates.assign(m_atoms.textTargets.begin(), m_atoms.textTargets.end());
        m_offersMarker = false;
    }
    if (m_step == Step::Marker) {
        m_state = State::Done;
        return;
    }
    requestNextText();
}

void X11SelectionReader::requestNextText()
{
    if (!m_textCandidates.empty()) {
        const Atom next = m_textCandidates.front();
        m_textCandidates.erase(m_textCandidates.begin());
        request(Step::Text, next);
    } else if (m_offersMarker) {
        m_offersMarker = false;
        request(Step::Marker, m_atoms.sourceMarker);
    } else {
        m_state = State::Done;
    }
}
