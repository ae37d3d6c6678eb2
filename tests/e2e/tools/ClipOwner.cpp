// tallyclip_clip_owner: owns CLIPBOARD for end-to-end tests, with the content and the behaviour
// chosen on the command line. It prints "ready" once it owns the clipboard and exits when
// another client takes it.
//
//   --text T             offer T as UTF8_STRING, text/plain;charset=utf-8 and STRING
//   --only TARGET        offer the --text T under TARGET alone, in the encoding of the type it is
//                        answered with: Latin-1 for STRING, compound text for COMPOUND_TEXT, UTF-8
//                        for any other
//   --answer-type TYPE   answer for the text with the type TYPE instead of the target's own: for
//                        the --only TARGET, else for UTF8_STRING (the other targets answer right)
//   --answer-format 32   give that answer as 32-bit items (the text's bytes, four to an item)
//   --targets-type TYPE  answer TARGETS with the type TYPE instead of ATOM
//   --incr-targets       answer TARGETS in INCR pieces of one atom each
//   --refuse-targets     refuse TARGETS, as owners that do not list their targets do
//   --type NAME=VALUE    also offer the target NAME with the string VALUE (repeatable)
//   --image              offer a small image/png
//   --hang               take the clipboard, then never answer a request (printing "held" for
//                        each), not even once another client has taken the clipboard
//   --refuse-late        hold every request unanswered (printing "held" for each) until another
//                        client takes the clipboard, then refuse them all
//   --die-after-bytes N  serve data in INCR pieces of 4 KiB and exit once N bytes went out (of the
//                        type list too, with --incr-targets)
//
// Plain Xlib, unlike the tests themselves: it has to misbehave in ways no toolkit allows.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
    0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
    0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};
// Larger data goes in INCR pieces of this size.
constexpr qsizetype kPiece = 4096;

struct Offer
{
    Atom target;
    QByteArray data;
    Atom type = None; // the target's own when None
    int format = 8;
};

struct Transfer
{
    Window requestor;
    Atom property;
    Atom type;
    int format;
    QByteArray data;
    qsizetype sent;
    qsizetype pieceSize;
};

// Sets a property of 8-bit items, or of 32-bit items made of four bytes each, zero-padded.
void put(Display *display, Window window, Atom property, Atom type, int format, const char *data, qsizetype size)
{
    if (format != 32) {
        XChangeProperty(display, window, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(data), int(size));
        return;
    }
    // Xlib takes 32-bit items as longs, whatever the size of long.
    std::vector<long> items((size + 3) / 4, 0);
    for (size_t i = 0; i < items.size(); ++i) {
        quint32 item = 0;
        std::memcpy(&item, data + i * 4, size_t(std::min<qsizetype>(4, size - qsizetype(i) * 4)));
        items[i] = long(item);
    }
    XChangeProperty(display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(items.data()), int(items.size()));
}

// Answers a request: converted into property, or refused with None.
void notify(Display *display, const XSelectionRequestEvent &request, Atom property)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

Bool isPropertyOf(Display *, XEvent *event, XPointer window)
{
    return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<Window *>(window);
}
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption textOption(QStringLiteral("text"), QStringLiteral("Text to offer."), QStringLiteral("text"));
    const QCommandLineOption typeOption(QStringLiteral("type"), QStringLiteral("Extra target NAME=VALUE."),
                                        QStringLiteral("pair"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Offer the text under one target."),
                                        QStringLiteral("target"));
    const QCommandLineOption answerTypeOption(QStringLiteral("answer-type"),
                                              QStringLiteral("Type of the --only answer."), QStringLiteral("type"));
    const QCommandLineOption answerFormatOption(QStringLiteral("answer-format"),
                                                QStringLiteral("Format (8 or 32) of that answer."), QStringLiteral("bits"));
    const QCommandLineOption targetsTypeOption(QStringLiteral("targets-type"), QStringLiteral("Type of the TARGETS answer."),
                                               QStringLiteral("type"));
    const QCommandLineOption incrTargetsOption(QStringLiteral("incr-targets"), QStringLiteral("Answer TARGETS in pieces."));
    const QCommandLineOption refuseTargetsOption(QStringLiteral("refuse-targets"), QStringLiteral("Refuse TARGETS."));
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("Offer an image/png."));
    const QCommandLineOption hangOption(QStringLiteral("hang"), QStringLiteral("Never answer."));
    const QCommandLineOption refuseLateOption(QStringLiteral("refuse-late"),
                                              QStringLiteral("Refuse requests once the clipboard is taken."));
    const QCommandLineOption dieOption(QStringLiteral("die-after-bytes"), QStringLiteral("Exit mid-transfer."),
                                       QStringLiteral("bytes"));
    parser.addOptions({textOption, onlyOption, answerTypeOption, answerFormatOption, targetsTypeOption,
                       incrTargetsOption, refuseTargetsOption, typeOption, imageOption, hangOption,
                       refuseLateOption, dieOption});
    parser.process(application);
    const qint64 dieAfter = parser.value(dieOption).toLongLong();
    const bool incrTargets = parser.isSet(incrTargetsOption);
    const int answerFormat = parser.isSet(answerFormatOption) ? parser.value(answerFormatOption).toInt() : 8;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tallyclip_clip_owner: cannot open the display\n");
        return 1;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const auto atom = [display](const QString &name) { return XInternAtom(display, name.toUtf8().constData(), False); };
    const Atom clipboard = atom(QStringLiteral("CLIPBOARD"));
    const Atom targets = atom(QStringLiteral("TARGETS"));
    const Atom timestamp = atom(QStringLiteral("TIMESTAMP"));
    const Atom incr = atom(QStringLiteral("INCR"));
    const Atom targetsType = parser.isSet(targetsTypeOption) ? atom(parser.value(targetsTypeOption)) : XA_ATOM;

    std::vector<Offer> offers;
    if (parser.isSet(textOption) && parser.isSet(onlyOption)) {
        const QString text = parser.value(textOption);
        const Atom target = atom(parser.value(onlyOption));
        const Atom type = parser.isSet(answerTypeOption) ? atom(parser.value(answerTypeOption)) : target;
        QByteArray data = text.toUtf8();
        if (type == XA_STRING) {
            data = text.toLatin1();
        } else if (type == atom(QStringLiteral("COMPOUND_TEXT"))) {
            QByteArray utf8 = text.toUtf8();
            char *list[] = {utf8.data()};
            XTextProperty property{};
            if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &property) != Success) {
                std::fprintf(stderr, "tallyclip_clip_owner: cannot make compound text\n");
                return 1;
            }
            data = QByteArray(reinterpret_cast<const char *>(property.value), int(property.nitems));
            XFree(property.value);
        }
        offers.push_back({target, data, type, answerFormat});
    } else if (parser.isSet(textOption)) {
        const QString text = parser.value(textOption);
        const Atom utf8 = atom(QStringLiteral("UTF8_STRING"));
        offers.push_back({utf8, text.toUtf8(), parser.isSet(answerTypeOption) ? atom(parser.value(answerTypeOption)) : utf8,
                          answerFormat});
        offers.push_back({atom(QStringLiteral("text/plain;charset=utf-8")), text.toUtf8()});
        offers.push_back({XA_STRING, text.toLatin1()});
    }
    if (parser.isSet(imageOption))
        offers.push_back({atom(QStringLiteral("image/png")), QByteArray(reinterpret_cast<const char *>(kPng), sizeof kPng)});
    for (const QString &pair : parser.values(typeOption)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        offers.push_back({atom(pair.left(equals)), pair.mid(equals + 1).toUtf8()});
    }

    // Own the clipboard as of a real server time, learnt from a zero-length append.
    XChangeProperty(display, window, timestamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent stamp;
    XIfEvent(display, &stamp, isPropertyOf, reinterpret_cast<XPointer>(&window));
    const Time ownedSince = stamp.xproperty.time;
    XSetSelectionOwner(display, clipboard, window, ownedSince);
    if (XGetSelectionOwner(display, clipboard) != window) {
        std::fprintf(stderr, "tallyclip_clip_owner: could not take the clipboard\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    if (parser.isSet(hangOption)) {
        // Each request is left unanswered until the test ends us; its line tells the test that
        // the reader now waits.
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                std::printf("held\n");
                std::fflush(stdout);
            }
        }
    }

    std::vector<Transfer> transfers;
    std::vector<XSelectionRequestEvent> held;
    qint64 sentBytes = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear) {
            for (const XSelectionRequestEvent &request : held)
                notify(display, request, None);
            return 0;
        }
        if (event.type == SelectionRequest && parser.isSet(refuseLateOption)) {
            held.push_back(event.xselectionrequest);
            std::printf("held\n");
            std::fflush(stdout);
        } else if (event.type == SelectionRequest) {
            const XSelectionRequestEvent &request = event.xselectionrequest;
            const Atom property = request.property != None ? request.property : request.target;
            bool converted = true;
            if (request.target == targets && parser.isSet(refuseTargetsOption)) {
                converted = false;
            } else if (request.target == targets) {
                QByteArray list;
                const auto append = [&list](Atom item) {
                    const quint32 value = quint32(item);
                    list.append(reinterpret_cast<const char *>(&value), sizeof value);
                };
                append(targets);
                append(timestamp);
                for (const Offer &offer : offers)
                    append(offer.target);
                if (incrTargets) {
                    XSelectInput(display, request.requestor, PropertyChangeMask);
                    const long size = long(list.size());
                    XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(&size), 1);
                    transfers.push_back({request.requestor, property, targetsType, 32, list, 0, 4});
                } else {
                    put(display, request.requestor, property, targetsType, 32, list.constData(), list.size());
                }
            } else if (request.target == timestamp) {
                const long time = long(ownedSince);
                XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(&time), 1);
            } else {
                converted = false;
                for (const Offer &offer : offers) {
                    if (offer.target != request.target)
                        continue;
                    converted = true;
                    const Atom type = offer.type != None ? offer.type : offer.target;
                    if (dieAfter > 0 || offer.data.size() > kPiece) {
                        XSelectInput(display, request.requestor, PropertyChangeMask);
                        const long size = long(offer.data.size());
                        XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char *>(&size), 1);
                        transfers.push_back({request.requestor, property, type, offer.format, offer.data, 0, kPiece});
                    } else {
                        put(display, request.requestor, property, type, offer.format, offer.data.constData(),
                            offer.data.size());
                    }
                    break;
                }
            }
            notify(display, request, converted ? property : None);
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (auto it = transfers.begin(); it != transfers.end(); ++it) {
                if (it->requestor != event.xproperty.window || it->property != event.xproperty.atom)
                    continue;
                const qsizetype length = std::min(it->pieceSize, it->data.size() - it->sent);
                put(display, it->requestor, it->property, it->type, it->format, it->data.constData() + it->sent, length);
                XFlush(display);
                it->sent += length;
                sentBytes += length;
                if (dieAfter > 0 && sentBytes >= dieAfter)
                    _exit(0);
                if (length == 0)
                    transfers.erase(it);
                break;
            }
        }
    }
}
