// The synthesized paste into a real window, with held modifiers, from a hot key, and its fallback.
// Keys are held through xdotool (the XTEST device, which our synthesized keys come from too) and
// on the server's own keyboard device, as a real keyboard holds them: the server keeps key state
// per device.
#include "E2eMain.h"
#include "E2ePrograms.h"
#include "KeyboardInput.h"
#include "TargetWindow.h"
#include "platform/x11/X11PasteSynthesizer.h"
#include "platform/x11/X11PermissionCheck.h"
#include "platform/x11/X11ShortcutService.h"
#include "store/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

// These declarations let the types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(PasteSynthesizer::PasteKey)
Q_DECLARE_METATYPE(KeyboardInput::Device)

namespace {
// The program run by heldModifiers with "modifiers". Its output is compared with keysym names.
const QString kPeer = QStringLiteral(TALLYCLIP_X11_PEER);
// The text holds characters outside Latin-1 and a line break, so the exact comparisons with the
// target's text catch a paste that lost either.
const QString kText = QStringLiteral("Grüße, 東京 ✓\nsecond line");

// One paste, and its report once it comes.
std::optional<PasteSynthesizer::Result> pasteWith(X11PasteSynthesizer &paste, PasteSynthesizer::PasteKey key)
{
    // The callback writes into this local. qWaitFor runs the event loop for up to 5 s so the
    // report can arrive. On timeout the result is nullopt, so a comparison with Posted fails
    // instead of hanging.
    std::optional<PasteSynthesizer::Result> result;
    paste.simulatePaste(key, [&result](PasteSynthesizer::Result reported) { result = reported; });
    return QTest::qWaitFor([&result] { return result.has_value(); }, 5000) ? result : std::nullopt;
}

// Starts the fallback with an xdotool in bin that runs the script; false when it cannot be written.
bool fallbackThrough(X11PasteSynthesizer &paste, const QTemporaryDir &bin, const QByteArray &script,
                     PasteSynthesizer::FallbackDone done)
{
    // The script becomes a file named xdotool in bin. A short write counts as failure, the same as
    // a failed open.
    QFile xdotool(bin.filePath(QStringLiteral("xdotool")));
    if (!xdotool.open(QIODevice::WriteOnly) || xdotool.write(script) != script.size())
        return false;
    xdotool.close();
    if (!xdotool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // bin goes first in PATH only while fallbackPaste is being called, so the stub shadows any
    // installed xdotool for that call. Later commands in the test see the old PATH again.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    paste.fallbackPaste(PasteSynthesizer::PasteKey::ControlV, std::move(done));
    qputenv("PATH", path);
    return true;
}

// The fallback's error, once it reports.
std::optional<QString> fallbackWith(X11PasteSynthesizer &paste)
{
    // The outer optional says whether a report came at all. The inner one is the reported error,
    // where nullopt means success.
    std::optional<std::optional<QString>> report;
    paste.fallbackPaste(PasteSynthesizer::PasteKey::ControlV,
                        [&report](const std::optional<QString> &error) { report = error; });
    // On a timeout a string comes back, so a comparison with nullopt or with an expected message
    // fails and shows "(no report)".
    if (!QTest::qWaitFor([&report] { return report.has_value(); }, 10000))
        return QStringLiteral("(no report)");
    return *report;
}
}

class X11PasteSynthesizerTest : public QObject
{
    Q_OBJECT
public:
    // The session is borrowed and must outlive the test object.
    explicit X11PasteSynthesizerTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void serverWithXTestIsTrusted();
    void pastesTheClipboardIntoTheFocusedWindow();
    void heldModifiersAreGivenBackAfterThePaste_data();
    void heldModifiersAreGivenBackAfterThePaste();
    void pasteKeysAlternateWhileModifiersStayHeld();
    void modifiersLetGoAroundThePasteStayUp_data();
    void modifiersLetGoAroundThePasteStayUp();
    void pasteFromAHotKeyStillHeldDown_data();
    void pasteFromAHotKeyStillHeldDown();
    void fallbackThroughXdotool();
    void fallbackWithoutXdotool();
    void fallbackOutcomes_data();
    void fallbackOutcomes();
    void slowFallbackIsStoppedAtItsLimit();

private:
    QString heldModifiers();

    XSession &m_session;
    // Each test gets a fresh target: init creates it and cleanup destroys it.
    std::unique_ptr<TargetWindow> m_target;
};

// Every test pastes this one clipboard content. A failure here aborts the whole run before any
// test starts.
void X11PasteSynthesizerTest::initTestCase()
{
    // xclip stays behind as the clipboard's owner.
    QCOMPARE(m_session.run(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")},
                           kText.toUtf8())
                 .exitCode,
             0);
}

void X11PasteSynthesizerTest::init()
{
    m_target = std::make_unique<TargetWindow>(m_session, QStringLiteral("Paste target"));
    // Synthesized keys go to the focused window, so no test may start before the target is active.
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void X11PasteSynthesizerTest::cleanup()
{
    // The target is ended and awaited before the key checks, so it is gone before the next test's
    // window is created.
    m_target->process().terminate();
    QVERIFY(m_target->process().waitForFinished(5000));
    m_target.reset();
    // A failed test leaves no key held for the next one.
    const QString held = heldModifiers();
    const QStringList keys = {QStringLiteral("Super_L"), QStringLiteral("Control_L"), QStringLiteral("Alt_L"),
                              QStringLiteral("Shift_L"), QStringLiteral("v")};
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::XTest, QStringLiteral("up"), keys));
    // The release runs on both devices because a key held on one is not released by an up on the
    // other.
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("up"), keys));
    QCOMPARE(held, QString());
}

// The peer lists held modifier keys in the order of the server's modifier map, not the order they
// were pressed. That is why Control, Shift and Alt pressed in that order read "Shift_L Control_L
// Alt_L". An empty string means none are held, and "(peer failed)" never equals an expected value.
QString X11PasteSynthesizerTest::heldModifiers()
{
    const XSession::Result result = m_session.run(kPeer, {QStringLiteral("modifiers")});
    return result.exitCode == 0 ? QString::fromLatin1(result.output.trimmed()) : QStringLiteral("(peer failed)");
}



void X11PasteSynthesizerTest::serverWithXTestIsTrusted()
{
    QVERIFY(X11PermissionCheck().isTrusted());
}

void X11PasteSynthesizerTest::pastesTheClipboardIntoTheFocusedWindow()
{
    // {} gives the synthesizer no grab-release hook. Only the hot-key test passes one.
    X11PasteSynthesizer paste({});
    QCOMPARE(pasteWith(paste, PasteSynthesizer::PasteKey::ControlV), std::optional(PasteSynthesizer::Result::Posted));
    // The paste is reported before the target has the text, so the text is polled.
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(heldModifiers(), QString());
}

void X11PasteSynthesizerTest::heldModifiersAreGivenBackAfterThePaste_data()
{
    QTest::addColumn<KeyboardInput::Device>("device");
    QTest::addColumn<PasteSynthesizer::PasteKey>("key");
    // The name under which the target records the combination it received.
    QTest::addColumn<QString>("pasteKeyName");

    // The target pastes the clipboard on both; a held Control or Shift serves for the paste.
    QTest::newRow("xdotool, Ctrl+V") << KeyboardInput::Device::XTest << PasteSynthesizer::PasteKey::ControlV << "Ctrl+V";
    // The rows cross each device with each paste key, giving four cases.
    QTest::newRow("keyboard, Ctrl+V") << KeyboardInput::Device::Keyboard << PasteSynthesizer::PasteKey::ControlV << "Ctrl+V";
    QTest::newRow("xdotool, Shift+Insert") << KeyboardInput::Device::XTest << PasteSynthesizer::PasteKey::ShiftInsert << "Shift+Ins";
    QTest::newRow("keyboard, Shift+Insert") << KeyboardInput::Device::Keyboard << PasteSynthesizer::PasteKey::ShiftInsert << "Shift+Ins";
}

void X11PasteSynthesizerTest::heldModifiersAreGivenBackAfterThePaste()
{
    QFETCH(KeyboardInput::Device, device);
    QFETCH(PasteSynthesizer::PasteKey, key);
    QFETCH(QString, pasteKeyName);
    const QStringList held = {QStringLiteral("Control_L"), QStringLiteral("Shift_L"), QStringLiteral("Alt_L")};
    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("down"), held));
    // This confirms that the server sees all three held before the paste starts.
    QCOMPARE(heldModifiers(), QStringLiteral("Shift_L Control_L Alt_L"));

    X11PasteSynthesizer paste({});
    QCOMPARE(pasteWith(paste, key), std::optional(PasteSynthesizer::Result::Posted));
    // Exactly the text and the one combination: with Alt still down the target would not have pasted.
    QTRY_COMPARE(m_target->text(), kText);
    // A single entry means the synthesizer sent no stray combination while it let go of and
    // restored the held modifiers.
    QCOMPARE(m_target->keys(), QStringList{pasteKeyName});
    // The user still holds them, so they count as held.
    QCOMPARE(heldModifiers(), QStringLiteral("Shift_L Control_L Alt_L"));

    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("up"), held));
    QCOMPARE(heldModifiers(), QString());
    // heldKeys is polled because the up events may reach the server after send returns.
    QTRY_COMPARE(KeyboardInput::heldKeys(m_session), QString());
}

// A terminal and another window in turn, Ctrl+Shift held on the keyboard all along: Control,
// held again for the user after the Shift+Insert, serves for the Ctrl+V, and nothing is left down.
void X11PasteSynthesizerTest::pasteKeysAlternateWhileModifiersStayHeld()
{
    const QStringList held = {QStringLiteral("Control_L"), QStringLiteral("Shift_L")};
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("down"), held));
    X11PasteSynthesizer paste({});
    // Each paste appends to the target's text. The growing comparisons show that every paste
    // landed exactly once.
    QCOMPARE(pasteWith(paste, PasteSynthesizer::PasteKey::ShiftInsert), std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(pasteWith(paste, PasteSynthesizer::PasteKey::ControlV), std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText + kText);
    QCOMPARE(pasteWith(paste, PasteSynthesizer::PasteKey::ShiftInsert), std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText + kText + kText);
    // The list also shows that the target saw no extra combination between the pastes.
    QCOMPARE(m_target->keys(), (QStringList{QStringLiteral("Shift+Ins"), QStringLiteral("Ctrl+V"), QStringLiteral("Shift+Ins")}));
    QCOMPARE(heldModifiers(), QStringLiteral("Shift_L Control_L"));

    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("up"), held));
    QTRY_COMPARE(KeyboardInput::heldKeys(m_session), QString());
    QCOMPARE(heldModifiers(), QString());
}

void X11PasteSynthesizerTest::modifiersLetGoAroundThePasteStayUp_data()
{
    QTest::addColumn<KeyboardInput::Device>("device");
    QTest::addColumn<QString>("delay");
    // Before, during or after the paste's 20 ms: no moment leaves a key down.
    for (const char *delay : {"0", "0.005", "0.01", "0.015", "0.02", "0.03", "0.06"}) {
        // Every delay runs on both devices, giving fourteen rows.
        QTest::addRow("keyboard, %s s", delay) << KeyboardInput::Device::Keyboard << QString::fromLatin1(delay);
        QTest::addRow("xdotool, %s s", delay) << KeyboardInput::Device::XTest << QString::fromLatin1(delay);
    }
}

void X11PasteSynthesizerTest::modifiersLetGoAroundThePasteStayUp()
{
    QFETCH(KeyboardInput::Device, device);
    QFETCH(QString, delay);
    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("down"), {QStringLiteral("Shift_L"), QStringLiteral("Super_L")}));
    // For the keyboard device, "$0" is the program passed as sh's next argument,
    // E2ePrograms::deviceKeys(). For XTest, xdotool itself sends the key-ups.
    const QString letGo = device == KeyboardInput::Device::Keyboard ? QStringLiteral("exec \"$0\" up Shift_L Super_L")
                                                                    : QStringLiteral("exec xdotool keyup Shift_L+Super_L");
    // The release is started before the paste, so the sleep puts the user's key-up before, inside
    // or after the paste's window.
    QProcess *user = m_session.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep %1; ").arg(delay) + letGo,
                                                            E2ePrograms::deviceKeys()});
    // Waiting for the start keeps the sleep from beginning only after the paste has finished.
    QVERIFY(user->waitForStarted());

    X11PasteSynthesizer paste({});
    QCOMPARE(pasteWith(paste, PasteSynthesizer::PasteKey::ControlV), std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText);
    // The releasing process must have finished and succeeded before the final checks mean
    // anything.
    QTRY_COMPARE(user->state(), QProcess::NotRunning);
    QCOMPARE(user->exitCode(), 0);
    // The synthesizer must not press back a modifier that the user let go of while the paste ran.
    QTRY_COMPARE(heldModifiers(), QString());
    QTRY_COMPARE(KeyboardInput::heldKeys(m_session), QString());
}

void X11PasteSynthesizerTest::pasteFromAHotKeyStillHeldDown_data()
{
    QTest::addColumn<Shortcut>("shortcut");
    // xdotool's spelling of the same combination as shortcut.
    QTest::addColumn<QString>("keys");

    // Its grab must be let go of, or the synthesized keys come back to us.
    QTest::newRow("quick paste") << Shortcut{Keycode::Digit1, Shortcut::Ctrl | Shortcut::Shift} << "ctrl+shift+1";
    // Its V is down already: a second press of it would be dropped.
    QTest::newRow("paste and delete") << Shortcut{Keycode::V, Shortcut::Super | Shortcut::Shift} << "super+shift+v";
}

void X11PasteSynthesizerTest::pasteFromAHotKeyStillHeldDown()
{
    QFETCH(Shortcut, shortcut);
    QFETCH(QString, keys);

    SettingsStore settings(m_session.configHome() + QStringLiteral("/tallyclip/paste-settings.json"));
    X11ShortcutService shortcuts(settings);
    // The synthesizer is handed a hook that drops the shortcut service's keyboard grab, as the
    // comment on the data rows requires.
    X11PasteSynthesizer paste([&shortcuts] { shortcuts.releaseKeyboardGrab(); });
    // This counts how often the hot key's handler ran. A synthesized key that came back through
    // the grab would raise it.
    int presses = 0;
    std::optional<PasteSynthesizer::Result> result;
    const QString name = QStringLiteral("hot_key");
    shortcuts.registerName(name, shortcut);
    // As the paste engine does: the keystroke a moment after the press.
    shortcuts.setKeyDownHandler(name, [&] {
        ++presses;
        // The timer is tied to shortcuts, so it cannot fire after the service is destroyed.
        QTimer::singleShot(100, &shortcuts, [&] {
            paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV, [&](PasteSynthesizer::Result reported) { result = reported; });
        });
    });
    shortcuts.enableShortcuts({name});

    // keydown leaves the combination held while the delayed paste runs, as a user still holding
    // the hot key would.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keys}).exitCode, 0);
    QTRY_COMPARE(result, std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keys}).exitCode, 0);
    // One press: the paste did not trigger the hot key again, even though the combination was down
    // throughout.
    QCOMPARE(presses, 1);
    QCOMPARE(heldModifiers(), QString());

    // The hot key works again afterwards.
    result.reset();
    // A full press and release. A second handler call shows the grab works again after it was
    // released for the first paste.
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode, 0);
    QTRY_COMPARE(presses, 2);
    QTRY_COMPARE(result, std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText + kText);
}

void X11PasteSynthesizerTest::fallbackThroughXdotool()
{
    X11PasteSynthesizer paste({});
    // nullopt is a success, reached here through the xdotool installed in the session.
    QCOMPARE(fallbackWith(paste), std::nullopt);
    QTRY_COMPARE(m_target->text(), kText);
}

void X11PasteSynthesizerTest::fallbackWithoutXdotool()
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    // PATH names only an empty directory, so no xdotool can be found.
    qputenv("PATH", empty.path().toUtf8());
    X11PasteSynthesizer paste({});
    const std::optional<QString> error = fallbackWith(paste);
    // PATH is restored before the comparison, since a failing QCOMPARE would return and leave it
    // changed for later tests.
    qputenv("PATH", path);
    QCOMPARE(error, std::optional<QString>(QStringLiteral("xdotool not found")));
}

void X11PasteSynthesizerTest::fallbackOutcomes_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("success") << QByteArray("#!/bin/sh\nexit 0\n") << QString();
    QTest::newRow("failure with a message") << QByteArray("#!/bin/sh\necho '  Can not   open display ' >&2\nexit 1\n")
                                            << "Can not open display";
    QTest::newRow("failure without one") << QByteArray("#!/bin/sh\nexit 4\n") << "xdotool exited with status 4";
    // The shell sends SIGSEGV to itself, so the process ends by a signal rather than an exit
    // status.
    QTest::newRow("crash") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << "xdotool crashed";
    // The interpreter does not exist, so the process fails to start. The message continues with a
    // reason, and the rows are therefore compared by prefix.
    QTest::newRow("cannot start") << QByteArray("#!/nonexistent/interpreter\n") << "xdotool could not be started: ";
}

// Each way an xdotool run can end gives its own report.
void X11PasteSynthesizerTest::fallbackOutcomes()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, error);
    QTemporaryDir bin;
    X11PasteSynthesizer paste({});
    // This counts the callbacks so that one report per run can be checked.
    int reports = 0;
    std::optional<QString> reported;
    QVERIFY(fallbackThrough(paste, bin, script, [&](const std::optional<QString> &result) {
        ++reports;
        reported = result;
    }));
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, 5000);
    // An empty expected error marks the success row, which must report nullopt.
    if (error.isEmpty())
        QCOMPARE(reported, std::nullopt);
    else
        QVERIFY2(reported && reported->startsWith(error), qPrintable(reported.value_or(QStringLiteral("(none)"))));
}

// An xdotool that hangs holds up nothing: the event loop turns while it runs, and at the limit it
// is killed and reported.
void X11PasteSynthesizerTest::slowFallbackIsStoppedAtItsLimit()
{
    QTemporaryDir bin;
    // The script writes its own PID to this file in bin, then execs sleep under that same PID.
    const QString pidFile = bin.filePath(QStringLiteral("pid"));
    X11PasteSynthesizer paste({});
    std::optional<std::optional<QString>> report;
    int ticksWhileRunning = 0;
    QTimer ticker;
    // Every 20 ms the ticker counts a tick while the script has started and no report has come
    // yet. Any tick shows that the event loop kept turning during the run.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!report && QFile::exists(pidFile))
            ++ticksWhileRunning;
    });
    ticker.start(20);
    QVERIFY(fallbackThrough(paste, bin, "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 60\n",
                            [&report](const std::optional<QString> &error) { report = error; }));
    // fallbackThrough has already returned, yet no report has come, so the call did not wait for
    // xdotool.
    QVERIFY(!report);
    // Ten seconds leaves room for the 2 s limit named in the expected report.
    QTRY_VERIFY_WITH_TIMEOUT(report.has_value(), 10000);
    QCOMPARE(*report, std::optional(QStringLiteral("xdotool did not finish within 2 s")));
    QVERIFY(ticksWhileRunning > 0);

    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    const QString proc = QStringLiteral("/proc/") + QString::fromLatin1(pid.readAll().trimmed());
    // The /proc entry vanishing shows the sleep was killed at the limit, not left running for its
    // 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(proc), 5000);
}

TALLYCLIP_E2E_MAIN(X11PasteSynthesizerTest)
#include "X11PasteSynthesizerTest.moc"
