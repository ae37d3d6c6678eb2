// The real clipboard against real X clients: xclip, xsel, a Qt owner and owners that misbehave.
#include "ConsoleCapture.h"
#include "E2eMain.h"
#include "E2ePrograms.h"
#include "platform/x11/X11Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QAbstractNativeEventFilter>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <xcb/xproto.h>

namespace {
const QStringList kProtocolTargets{QStringLiteral("TARGETS"),      QStringLiteral("MULTIPLE"),
                                   QStringLiteral("TIMESTAMP"),    QStringLiteral("SAVE_TARGETS"),
                                   QStringLiteral("DELETE"),       QStringLiteral("INCR")};
const QString kTimeoutLine = QStringLiteral("⚠️ Clipboard owner did not answer in time; change ignored");
const QString kUnreadableTypesLine = QStringLiteral("⚠️ Clipboard owner's list of types could not be read; change ignored");

// About 10 MB of text with multi-byte characters and line breaks.
QString largeText()
{
    QString text;
    for (int line = 0; text.size() < 10'000'000 / 2; ++line)
        text += QStringLiteral("Line %1: Grüße aus Köln, 東京, ☕ — done.\n").arg(line);
    return text;
}

QByteArray checksum(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Notices when Qt takes in a property change on one of its windows.
class PropertyChangeSeen : public QAbstractNativeEventFilter
{
public:
    explicit PropertyChangeSeen(xcb_window_t window)
        : m_window(window)
    {
    }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->window == m_window)
            seen = true;
        return false;
    }
    bool seen = false;

private:
    const xcb_window_t m_window;
};

// Qt claims the clipboard with the time of the last event it took in. When another client took
// it later than that, Qt's claim is refused ("Cannot set X11 selection owner"). A property change
// on a window of Qt's, taken in, brings Qt's time up to now.
bool bringQtTimeUpToNow()
{
    QWindow window;
    window.create();
    PropertyChangeSeen filter(xcb_window_t(window.winId()));
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    window.setTitle(QStringLiteral("now"));
    // The filter sees the event just before Qt takes it in, in the same turn of the loop.
    const bool seen = QTest::qWaitFor([&filter] { return filter.seen; }, 5000);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    return seen;
}

// How long this thread has waited for a processor since it began (the kernel's schedstat), or -1.
qint64 processorWaitNs()
{
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    const QList<QByteArray> fields = schedstat.open(QIODevice::ReadOnly) ? schedstat.readAll().split(' ') : QList<QByteArray>();
    return fields.size() >= 2 ? fields.at(1).toLongLong() : -1;
}

// Measures the longest stretch the main thread's event loop went without turning, and keeps
// reading the clipboard while doing so, as the poll tick does: the UTF-8 text as it is held, since
// a conversion here would be the probe's own work, growing with the text. Time the thread waited
// for a processor is left out: on a busy machine that is other programs' turn, not a stall of ours.
class MainThreadProbe
{
public:
    explicit MainThreadProbe(Clipboard &clipboard)
    {
        m_sinceTick.start();
        m_waitedNs = processorWaitNs();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &clipboard] {
            const qint64 gapNs = m_sinceTick.nsecsElapsed();
            m_sinceTick.restart();
            const qint64 waitedNs = processorWaitNs();
            const qint64 ownNs = waitedNs >= 0 && m_waitedNs >= 0 ? gapNs - (waitedNs - m_waitedNs) : gapNs;
            m_waitedNs = waitedNs;
            m_longestGapMs = std::max(m_longestGapMs, ownNs / 1'000'000);
            clipboard.changeCount();
            clipboard.utf8Text();
            clipboard.types();
        });
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_waitedNs = -1;
    qint64 m_longestGapMs = 0;
};

// Writes to the clipboard when the worker's next report reaches the main thread, just before the
// clipboard takes it in: the report is then of an owner the write has replaced.
class WriteOnNextReport : public QObject
{
public:
    WriteOnNextReport(Clipboard &clipboard, const QString &text)
        : m_clipboard(clipboard)
        , m_text(text)
    {
        clipboard.installEventFilter(this);
    }
    bool wrote() const { return m_wrote; }

protected:
    // The worker's reports come as queued calls.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall && !m_wrote) {
            m_wrote = true;
            m_clipboard.setText(m_text);
        }
        return false;
    }

private:
    Clipboard &m_clipboard;
    QString m_text;
    bool m_wrote = false;
};
}

class X11ClipboardTest : public QObject
{
    Q_OBJECT
public:
    explicit X11ClipboardTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void init();
    void cleanup();

    void foreignCopyRaisesCounterOnceAndYieldsText_data();
    void foreignCopyRaisesCounterOnceAndYieldsText();
    void ownerOfferingOneTextTargetIsRead_data();
    void ownerOfferingOneTextTargetIsRead();
    void answerOfAnotherTypeIsNoText_data();
    void answerOfAnotherTypeIsNoText();
    void largeCopyArrivesWhole();
    void imageCopyYieldsNoText_data();
    void imageCopyYieldsNoText();
    void markerTypesAreOffered_data();
    void markerTypesAreOffered();
    void unreadableTypeListGivesNoText();
    void ownerWithoutTypeListIsRead();
    void lateRefusalOfEarlierOwnerIsIgnored();
    void qtOwnerShowsNoProtocolTargets();
    void contentFoundAtStartIsNoChange();
    void ownTextIsServedExactly_data();
    void ownTextIsServedExactly();
    void clearOffersNothing();
    void primarySelectionIsServedWithoutAChange();
    void readerVanishingMidTransferIsHarmless();
    void hungOwnerNeverBlocks();
    void ownWriteOvertakesHungOwner();
    void ownWriteOvertakesUndeliveredChange();
    void ownerDyingMidTransferYieldsNoText();
    void withoutDisplayStaysEmpty();

private:
    void copy(const QString &program, const QStringList &arguments, const QByteArray &data);
    QProcess *startOwner(const QStringList &arguments);
    void verifyNoProtocolTargets();

    XSession &m_session;
    std::unique_ptr<X11Clipboard> m_clipboard;
};

void X11ClipboardTest::init()
{
    m_clipboard = std::make_unique<X11Clipboard>();
}

void X11ClipboardTest::cleanup()
{
    m_clipboard.reset();
}

void X11ClipboardTest::copy(const QString &program, const QStringList &arguments, const QByteArray &data)
{
    QCOMPARE(m_session.run(program, arguments, data).exitCode, 0);
}

QProcess *X11ClipboardTest::startOwner(const QStringList &arguments)
{
    QProcess *owner = m_session.start(E2ePrograms::clipOwner(), arguments);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(owner->canReadLine(), 10000); }();
    if (owner->readLine() != "ready\n")
        return nullptr;
    return owner;
}

void X11ClipboardTest::verifyNoProtocolTargets()
{
    for (const QString &target : kProtocolTargets)
        QVERIFY2(!m_clipboard->types().contains(target), qPrintable(target));
}

void X11ClipboardTest::foreignCopyRaisesCounterOnceAndYieldsText_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("copied");
    QTest::addColumn<QString>("expected");

    const QStringList xclip{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")};
    const QStringList xsel{QStringLiteral("--clipboard"), QStringLiteral("--input")};
    const QString unicode = QStringLiteral("Grüße, 世界 🎉");
    QTest::newRow("xclip ascii") << "xclip" << xclip << QByteArray("hello world") << QStringLiteral("hello world");
    QTest::newRow("xclip unicode") << "xclip" << xclip << unicode.toUtf8() << unicode;
    QTest::newRow("xclip trailing newline") << "xclip" << xclip << QByteArray("one\ntwo\n") << QStringLiteral("one\ntwo\n");
    QTest::newRow("xclip invalid utf-8") << "xclip" << xclip << QByteArray("a\xff" "b") << QStringLiteral("a\uFFFDb");
    QTest::newRow("xclip nul kept") << "xclip" << xclip << QByteArray("a\0b", 3) << QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
    QTest::newRow("xsel unicode") << "xsel" << xsel << unicode.toUtf8() << unicode;
    QTest::newRow("xsel trailing newline") << "xsel" << xsel << QByteArray("last line\n") << QStringLiteral("last line\n");
}

void X11ClipboardTest::foreignCopyRaisesCounterOnceAndYieldsText()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, copied);
    QFETCH(QString, expected);

    const quint64 before = m_clipboard->changeCount();
    copy(program, arguments, copied);
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(expected));
    QVERIFY(m_clipboard->types().contains(QStringLiteral("UTF8_STRING")));
    QCOMPARE(m_clipboard->stringForType(QStringLiteral("UTF8_STRING")), std::optional<QString>(expected));
    QCOMPARE(m_clipboard->stringForType(QStringLiteral("org.nspasteboard.source")), std::nullopt);
    verifyNoProtocolTargets();
    // One copy is one change, however long we look.
    QTest::qWait(300);
    QCOMPARE(m_clipboard->changeCount(), before + 1);
}

void X11ClipboardTest::ownerOfferingOneTextTargetIsRead_data()
{
    QTest::addColumn<QString>("only");
    QTest::addColumn<QString>("answerType");
    QTest::addColumn<QString>("copied");

    const QString unicode = QStringLiteral("Grüße, 世界 🎉");
    const QString latin1 = QStringLiteral("Grüße, café");
    QTest::newRow("UTF8_STRING") << "UTF8_STRING" << "" << unicode;
    QTest::newRow("text/plain;charset=utf-8") << "text/plain;charset=utf-8" << "" << unicode;
    // UTF-8, as freedesktop.org programs write it.
    QTest::newRow("text/plain") << "text/plain" << "" << unicode;
    QTest::newRow("STRING (Latin-1)") << "STRING" << "" << latin1;
    // TEXT is answered in an encoding of the owner's choice, named by the type it answers with.
    QTest::newRow("TEXT as UTF8_STRING") << "TEXT" << "UTF8_STRING" << unicode;
    QTest::newRow("TEXT as STRING") << "TEXT" << "STRING" << latin1;
    QTest::newRow("TEXT as COMPOUND_TEXT") << "TEXT" << "COMPOUND_TEXT" << QStringLiteral("Grüße, 世界");
}

void X11ClipboardTest::ownerOfferingOneTextTargetIsRead()
{
    QFETCH(QString, only);
    QFETCH(QString, answerType);
    QFETCH(QString, copied);

    QStringList arguments{QStringLiteral("--text"), copied, QStringLiteral("--only"), only};
    if (!answerType.isEmpty())
        arguments << QStringLiteral("--answer-type") << answerType;
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(startOwner(arguments));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(copied));
    QCOMPARE(m_clipboard->types(), QStringList{only});
}

void X11ClipboardTest::answerOfAnotherTypeIsNoText_data()
{
    QTest::addColumn<QStringList>("offer");
    // The text read from the next offered target; null when there is none.
    QTest::addColumn<QString>("expected");

    const QString copied = QStringLiteral("Grüße");
    const QStringList asNumber{QStringLiteral("--answer-type"), QStringLiteral("INTEGER"), QStringLiteral("--answer-format"),
                               QStringLiteral("32")};
    QTest::newRow("only target answered as INTEGER")
        << (QStringList{QStringLiteral("--only"), QStringLiteral("UTF8_STRING")} + asNumber) << QString();
    QTest::newRow("only target answered as image/png")
        << QStringList{QStringLiteral("--only"), QStringLiteral("text/plain"), QStringLiteral("--answer-type"),
                       QStringLiteral("image/png")}
        << QString();
    QTest::newRow("UTF8_STRING answered as INTEGER, the others right") << asNumber << copied;
}

void X11ClipboardTest::answerOfAnotherTypeIsNoText()
{
    QFETCH(QStringList, offer);
    QFETCH(QString, expected);

    ConsoleCapture console;
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(startOwner(QStringList{QStringLiteral("--text"), QStringLiteral("Grüße")} + offer));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), expected.isNull() ? std::nullopt : std::optional<QString>(expected));
    QCOMPARE(console.lines(), QStringList());
}

void X11ClipboardTest::largeCopyArrivesWhole()
{
    const QByteArray copied = largeText().toUtf8();
    const quint64 before = m_clipboard->changeCount();
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, copied);
    const MainThreadProbe probe(*m_clipboard);
    QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->changeCount(), before + 1, 20000);
    const QByteArray received = m_clipboard->text().value_or(QString()).toUtf8();
    QCOMPARE(received.size(), copied.size());
    QCOMPARE(checksum(received), checksum(copied));
    QVERIFY2(probe.longestGapMs() < 100, qPrintable(QString::number(probe.longestGapMs())));
}

void X11ClipboardTest::imageCopyYieldsNoText_data()
{
    QTest::addColumn<bool>("withXclip");
    QTest::newRow("xclip -t image/png") << true;
    QTest::newRow("owner offering image/png") << false;
}

void X11ClipboardTest::imageCopyYieldsNoText()
{
    QFETCH(bool, withXclip);
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "text before");
    QTRY_COMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("text before")));

    const quint64 before = m_clipboard->changeCount();
    if (withXclip) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        copy(QStringLiteral("xclip"),
             {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
              QStringLiteral("-i")},
             png.data());
    } else {
        QVERIFY(startOwner({QStringLiteral("--image")}));
    }
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::nullopt);
    QVERIFY(m_clipboard->types().contains(QStringLiteral("image/png")));
    QCOMPARE(m_clipboard->stringForType(QStringLiteral("image/png")), std::nullopt);
    verifyNoProtocolTargets();
}

void X11ClipboardTest::markerTypesAreOffered_data()
{
    QTest::addColumn<QStringList>("typeList");
    QTest::newRow("type list whole") << QStringList();
    // Each atom of the list in a piece of its own.
    QTest::newRow("type list in INCR pieces") << QStringList{QStringLiteral("--incr-targets")};
}

void X11ClipboardTest::markerTypesAreOffered()
{
    QFETCH(QStringList, typeList);
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(startOwner(QStringList{QStringLiteral("--text"), QStringLiteral("hunter2"), QStringLiteral("--type"),
                                   QStringLiteral("x-kde-passwordManagerHint=secret"), QStringLiteral("--type"),
                                   QStringLiteral("org.nspasteboard.source=org.keepassxc.KeePassXC")}
                       + typeList));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    const QStringList types = m_clipboard->types();
    QVERIFY2(types.contains(QStringLiteral("x-kde-passwordManagerHint")), qPrintable(types.join(u',')));
    QVERIFY(types.contains(QStringLiteral("org.nspasteboard.source")));
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("hunter2")));
    QCOMPARE(m_clipboard->stringForType(QStringLiteral("org.nspasteboard.source")),
             std::optional<QString>(QStringLiteral("org.keepassxc.KeePassXC")));
    verifyNoProtocolTargets();
}

// A list that is not one of atoms may hide a password marker: no text rather than a stored secret.
void X11ClipboardTest::unreadableTypeListGivesNoText()
{
    ConsoleCapture console;
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(startOwner({QStringLiteral("--text"), QStringLiteral("hunter2"), QStringLiteral("--type"),
                        QStringLiteral("x-kde-passwordManagerHint=secret"), QStringLiteral("--targets-type"),
                        QStringLiteral("INTEGER")}));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::nullopt);
    QCOMPARE(m_clipboard->types(), QStringList());
    QCOMPARE(console.lines(), QStringList{kUnreadableTypesLine});

    // The next owner is read as usual.
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "after the list");
    QTRY_COMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("after the list")));
}

// Refusing TARGETS says nothing about the content: the text targets are tried one by one.
void X11ClipboardTest::ownerWithoutTypeListIsRead()
{
    ConsoleCapture console;
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(startOwner({QStringLiteral("--text"), QStringLiteral("Grüße"), QStringLiteral("--refuse-targets")}));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("Grüße")));
    QCOMPARE(m_clipboard->types(), QStringList());
    QCOMPARE(console.lines(), QStringList());
}

// The earlier owner refuses our request for its targets only once the next owner has been asked
// for its own: that refusal must not pass for the next owner's, whose list marks a secret.
void X11ClipboardTest::lateRefusalOfEarlierOwnerIsIgnored()
{
    QProcess *earlier = startOwner({QStringLiteral("--text"), QStringLiteral("earlier"), QStringLiteral("--refuse-late")});
    QVERIFY(earlier);
    QTRY_VERIFY(earlier->canReadLine());
    QCOMPARE(earlier->readLine(), QByteArray("held\n"));

    const quint64 before = m_clipboard->changeCount();
    auto *data = new QMimeData;
    data->setText(QStringLiteral("hunter2"));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QVERIFY(bringQtTimeUpToNow());
    QGuiApplication::clipboard()->setMimeData(data);
    // Qt answers only when this thread's event loop turns, which waiting for a process does not do:
    // the earlier owner's refusal comes first.
    QVERIFY(earlier->waitForFinished(5000));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("hunter2")));
    QVERIFY2(m_clipboard->types().contains(QStringLiteral("x-kde-passwordManagerHint")),
             qPrintable(m_clipboard->types().join(u',')));
}

void X11ClipboardTest::qtOwnerShowsNoProtocolTargets()
{
    // Qt's own clipboard (this process, its own connection) offers MULTIPLE and SAVE_TARGETS too.
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(bringQtTimeUpToNow());
    QGuiApplication::clipboard()->setText(QStringLiteral("from a Qt application"));
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("from a Qt application")));
    QVERIFY(!m_clipboard->types().isEmpty());
    verifyNoProtocolTargets();
}

void X11ClipboardTest::contentFoundAtStartIsNoChange()
{
    m_clipboard.reset();
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "there before us");
    QTRY_COMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}).output,
                 QByteArray("there before us"));

    m_clipboard = std::make_unique<X11Clipboard>();
    QTRY_COMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("there before us")));
    QCOMPARE(m_clipboard->changeCount(), quint64(0));
}

void X11ClipboardTest::ownTextIsServedExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    const QStringList xclip{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    const QStringList xsel{QStringLiteral("--clipboard"), QStringLiteral("--output")};
    const QString unicode = QStringLiteral("Grüße, 世界 🎉");
    const QString large = largeText();
    QTest::newRow("xclip short") << QStringLiteral("hello") << "xclip" << xclip << QByteArray("hello");
    QTest::newRow("xclip unicode") << unicode << "xclip" << xclip << unicode.toUtf8();
    QTest::newRow("xclip trailing newline") << QStringLiteral("pasted\n") << "xclip" << xclip << QByteArray("pasted\n");
    QTest::newRow("xclip text/plain;charset=utf-8")
        << unicode << "xclip" << (xclip + QStringList{QStringLiteral("-t"), QStringLiteral("text/plain;charset=utf-8")})
        << unicode.toUtf8();
    QTest::newRow("xclip STRING is Latin-1")
        << QStringLiteral("Grüße") << "xclip" << (xclip + QStringList{QStringLiteral("-t"), QStringLiteral("STRING")})
        << QByteArray("Gr\xfc\xdf" "e");
    QTest::newRow("xclip 10 MB") << large << "xclip" << xclip << large.toUtf8();
    QTest::newRow("xsel unicode") << unicode << "xsel" << xsel << unicode.toUtf8();
    QTest::newRow("xsel trailing newline") << QStringLiteral("pasted\n") << "xsel" << xsel << QByteArray("pasted\n");
    QTest::newRow("xsel 10 MB") << large << "xsel" << xsel << large.toUtf8();
}

void X11ClipboardTest::ownTextIsServedExactly()
{
    QFETCH(QString, text);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    const quint64 before = m_clipboard->changeCount();
    QSignalSpy written(m_clipboard.get(), &Clipboard::written);
    m_clipboard->setText(text);
    // Seen at once, before any X traffic: the paste engine records the counter right after writing.
    QCOMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(text));
    QVERIFY(m_clipboard->types().contains(QStringLiteral("UTF8_STRING")));
    verifyNoProtocolTargets();

    // Once the write is reported made, every reader gets it (and not the owner before us).
    QVERIFY(written.wait(5000));
    const XSession::Result read = m_session.run(program, arguments);
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.output.size(), expected.size());
    QVERIFY(read.output == expected);
    // Our own ownership, seen by the worker, is no second change.
    QTest::qWait(300);
    QCOMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(text));
}

void X11ClipboardTest::clearOffersNothing()
{
    const quint64 before = m_clipboard->changeCount();
    m_clipboard->setText(QStringLiteral("soon gone"));
    m_clipboard->clear();
    QCOMPARE(m_clipboard->changeCount(), before + 2);
    QCOMPARE(m_clipboard->text(), std::nullopt);
    QCOMPARE(m_clipboard->types(), QStringList());

    const QStringList read{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    QVERIFY(m_session.run(QStringLiteral("xclip"), read).exitCode != 0);
    const QByteArray targets = m_session.run(QStringLiteral("xclip"), read + QStringList{QStringLiteral("-t"), QStringLiteral("TARGETS")}).output;
    QCOMPARE(targets.trimmed().split('\n'), QList<QByteArray>({"TARGETS", "TIMESTAMP"}));
    QTest::qWait(300);
    QCOMPARE(m_clipboard->changeCount(), before + 2);
}

// What a paste into a terminal offers besides the clipboard: the same text on PRIMARY.
void X11ClipboardTest::primarySelectionIsServedWithoutAChange()
{
    const QString unicode = QStringLiteral("Grüße, 世界 🎉");
    m_clipboard->setText(QStringLiteral("on the clipboard"));
    const quint64 before = m_clipboard->changeCount();
    m_clipboard->setPrimaryText(unicode);
    const QStringList primary{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")};
    QTRY_COMPARE(QString::fromUtf8(m_session.run(QStringLiteral("xclip"), primary).output), unicode);
    const QByteArray clipboard =
        m_session.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}).output;
    QCOMPARE(clipboard, QByteArray("on the clipboard"));
    QTest::qWait(300);
    QCOMPARE(m_clipboard->changeCount(), before);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("on the clipboard")));

    // Another client selecting text takes PRIMARY; the clipboard stays ours.
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("primary")}, QByteArray("selected elsewhere"));
    QTRY_COMPARE(m_session.run(QStringLiteral("xclip"), primary).output, QByteArray("selected elsewhere"));
    QTest::qWait(300);
    QCOMPARE(m_clipboard->changeCount(), before);
}

void X11ClipboardTest::readerVanishingMidTransferIsHarmless()
{
    // Large enough to be read in many pieces.
    const QByteArray large(16 << 20, 'x');
    QSignalSpy written(m_clipboard.get(), &Clipboard::written);
    m_clipboard->setText(QString::fromLatin1(large));
    QVERIFY(written.wait(5000));
    const QStringList read{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    QCOMPARE(m_session.run(QStringLiteral("xclip"), read).output.size(), large.size());

    // A reader that has taken the first piece, and goes.
    QProcess *reader = m_session.start(QStringLiteral(TALLYCLIP_X11_PEER), {QStringLiteral("read-part")});
    QTRY_VERIFY_WITH_TIMEOUT(reader->canReadLine(), 10000);
    QCOMPARE(reader->readLine(), QByteArray("reading\n"));
    reader->kill();
    QVERIFY(reader->waitForFinished());

    // The next reader gets the dead one's window ID from the server: no piece meant for the
    // dead one may reach it.
    QCOMPARE(m_session.run(QStringLiteral("xclip"), read).output.size(), large.size());
}

void X11ClipboardTest::hungOwnerNeverBlocks()
{
    ConsoleCapture console;
    const quint64 before = m_clipboard->changeCount();
    QVERIFY(startOwner({QStringLiteral("--hang"), QStringLiteral("--text"), QStringLiteral("never served")}));
    const MainThreadProbe probe(*m_clipboard);
    QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->changeCount(), before + 1, 5000);
    QCOMPARE(m_clipboard->text(), std::nullopt);
    QCOMPARE(console.lines(), QStringList{kTimeoutLine});
    QVERIFY2(probe.longestGapMs() < 100, qPrintable(QString::number(probe.longestGapMs())));

    // The worker is free again for the next owner.
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "after the hang");
    QTRY_COMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("after the hang")));
}

void X11ClipboardTest::ownWriteOvertakesHungOwner()
{
    ConsoleCapture console;
    QSignalSpy written(m_clipboard.get(), &Clipboard::written);
    const quint64 before = m_clipboard->changeCount();
    QProcess *owner = startOwner({QStringLiteral("--hang"), QStringLiteral("--text"), QStringLiteral("never served")});
    QVERIFY(owner);
    // The owner holds the worker's request for its offer: the worker waits on it. Write now.
    QTRY_VERIFY_WITH_TIMEOUT(owner->canReadLine(), 10000);
    QCOMPARE(owner->readLine(), QByteArray("held\n"));
    m_clipboard->setText(QStringLiteral("ours"));
    QCOMPARE(m_clipboard->changeCount(), before + 1);

    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 5000);
    const XSession::Result read = m_session.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QCOMPARE(read.output, QByteArray("ours"));
    // Past the point where the abandoned read would have given up (a second after it began).
    QTest::qWait(1500);
    QCOMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("ours")));
    // The worker has gone round its loop since, where it gives up on late reads: the next copy
    // is the only change, and nothing was said.
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "after ours");
    QTRY_COMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("after ours")));
    QCOMPARE(m_clipboard->changeCount(), before + 2);
    QCOMPARE(console.lines(), QStringList());
}

void X11ClipboardTest::ownWriteOvertakesUndeliveredChange()
{
    // A write of ours first, made: no report from before it is still on its way.
    QSignalSpy written(m_clipboard.get(), &Clipboard::written);
    m_clipboard->setText(QStringLiteral("first write"));
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 5000);
    const quint64 before = m_clipboard->changeCount();

    // The worker reads xclip's offer and hands it to the main thread, which writes before it
    // takes the report in.
    const WriteOnNextReport writer(*m_clipboard, QStringLiteral("newer write"));
    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "older copy");
    QTRY_VERIFY_WITH_TIMEOUT(writer.wrote(), 5000);
    QCOMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("newer write")));
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 2, 5000);
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}).output,
             QByteArray("newer write"));
    QCOMPARE(m_clipboard->changeCount(), before + 1);
}

void X11ClipboardTest::ownerDyingMidTransferYieldsNoText()
{
    ConsoleCapture console;
    const quint64 before = m_clipboard->changeCount();
    QProcess *owner = startOwner({QStringLiteral("--text"), QString(60000, QLatin1Char('x')),
                                  QStringLiteral("--die-after-bytes"), QStringLiteral("16384")});
    QVERIFY(owner);
    QTRY_COMPARE(owner->state(), QProcess::NotRunning);
    QTRY_COMPARE(m_clipboard->changeCount(), before + 1);
    QCOMPARE(m_clipboard->text(), std::nullopt);
    QCOMPARE(m_clipboard->types(), QStringList());

    copy(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, "after the death");
    QTRY_COMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("after the death")));
    QCOMPARE(m_clipboard->changeCount(), before + 2);
    QCOMPARE(console.lines(),
             QStringList{QStringLiteral("⚠️ Clipboard owner went away during the transfer; change ignored")});
}

void X11ClipboardTest::withoutDisplayStaysEmpty()
{
    m_clipboard.reset();
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    ConsoleCapture console;
    m_clipboard = std::make_unique<X11Clipboard>();
    qputenv("DISPLAY", display);

    QCOMPARE(console.lines(), QStringList{QStringLiteral("⚠️ Cannot open the X display; the clipboard stays empty")});
    QCOMPARE(m_clipboard->changeCount(), quint64(0));
    QCOMPARE(m_clipboard->text(), std::nullopt);
    QCOMPARE(m_clipboard->types(), QStringList());
    m_clipboard->setText(QStringLiteral("kept in the process"));
    QCOMPARE(m_clipboard->changeCount(), quint64(1));
    QCOMPARE(m_clipboard->text(), std::optional<QString>(QStringLiteral("kept in the process")));
}

TALLYCLIP_E2E_MAIN(X11ClipboardTest)
#include "X11ClipboardTest.moc"
