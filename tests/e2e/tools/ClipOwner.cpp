// tallyclip_clip_owner: owns CLIPBOARD for end-to-end tests, with the content and the behaviour
// chosen on the command line. It prints "ready" once it owns the clipboard and exits when
// another client takes it.
//
//   --text T             offer T as UTF8_STRING, text/plain;charset=utf-8 and STRING
//   --only TARGET        offer the --text T under TARGET alone, in the encoding of the type it is
//                        answered with: Latin-1 for STRING, compound text for COMPOUND_TEXT, UTF-8
//                        for any other
//   --answer-type TYPE   with --only: answer with the type TYPE instead of TARGET
//   --type NAME=VALUE    also offer the target NAME with the string VALUE (repeatable)
//   --image              offer a small image/png
//   --hang               take the clipboard, then never answer a request
//   --die-after-bytes N  serve data in INCR pieces of 4 KiB and exit once N bytes went out
//
// Plain Xlib, unlike the tests themselves: it has to misbehave in ways no toolkit allows.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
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
};

struct Transfer
{
    Window requestor;
    Atom property;
    Atom type;
    QByteArray data;
    qsizetype sent;
};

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
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("Offer an image/png."));
    const QCommandLineOption hangOption(QStringLiteral("hang"), QStringLiteral("Never answer."));
    const QCommandLineOption dieOption(QStringLiteral("die-after-bytes"), QStringLiteral("Exit mid-transfer."),
                                       QStringLiteral("bytes"));
    parser.addOptions({textOption, onlyOption, answerTypeOption, typeOption, imageOption, hangOption, dieOption});
    parser.process(application);
    const qint64 dieAfter = parser.value(dieOption).toLongLong();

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
        offers.push_back({target, data, type});
    } else if (parser.isSet(textOption)) {
        const QString text = parser.value(textOption);
        offers.push_back({atom(QStringLiteral("UTF8_STRING")), text.toUtf8()});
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
        // Requests pile up unread until the test ends us.
        for (;;)
            pause();
    }

    std::vector<Transfer> transfers;
    qint64 sentBytes = 0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear)
            return 0;
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent &request = event.xselectionrequest;
            const Atom property = request.property != None ? request.property : request.target;
            bool converted = true;
            if (request.target == targets) {
                std::vector<Atom> list{targets, timestamp};
                for (const Offer &offer : offers)
                    list.push_back(offer.target);
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(list.data()), int(list.size()));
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
                        transfers.push_back({request.requestor, property, type, offer.data, 0});
                    } else {
                        XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char *>(offer.data.constData()),
                                        int(offer.data.size()));
                    }
                    break;
                }
            }
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = converted ? property : None;
            reply.xselection.time = request.time;
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (auto it = transfers.begin(); it != transfers.end(); ++it) {
                if (it->requestor != event.xproperty.window || it->property != event.xproperty.atom)
                    continue;
                const qsizetype length = std::min(kPiece, it->data.size() - it->sent);
                XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(it->data.constData() + it->sent), int(length));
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
