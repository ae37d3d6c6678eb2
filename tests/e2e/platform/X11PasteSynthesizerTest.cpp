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

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(PasteSynthesizer::PasteKey)
Q_DECLARE_METATYPE(KeyboardInput::Device)

namespace {
const QString kPeer = QStringLiteral(TALLYCLIP_X11_PEER);
const QString kText = QStringLiteral("Grüße, 東京 ✓\nsecond line");
}

class X11PasteSynthesizerTest : public QObject
{
    Q_OBJECT
public:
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

private:
    QString heldModifiers();

    XSession &m_session;
    std::unique_ptr<TargetWindow> m_target;
};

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
    QTRY_VERIFY_WITH_TIMEOUT(m_target->isActive(), 10000);
}

void X11PasteSynthesizerTest::cleanup()
{
    m_target->process().terminate();
    QVERIFY(m_target->process().waitForFinished(5000));
    m_target.reset();
    // A failed test leaves no key held for the next one.
    const QString held = heldModifiers();
    const QStringList keys = {QStringLiteral("Super_L"), QStringLiteral("Control_L"), QStringLiteral("Alt_L"),
                              QStringLiteral("Shift_L"), QStringLiteral("v")};
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::XTest, QStringLiteral("up"), keys));
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("up"), keys));
    QCOMPARE(held, QString());
}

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
    X11PasteSynthesizer paste({});
    QCOMPARE(paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV), PasteSynthesizer::Result::Posted);
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(heldModifiers(), QString());
}

void X11PasteSynthesizerTest::heldModifiersAreGivenBackAfterThePaste_data()
{
    QTest::addColumn<KeyboardInput::Device>("device");
    QTest::addColumn<PasteSynthesizer::PasteKey>("key");
    QTest::addColumn<QString>("pasteKeyName");

    // The target pastes the clipboard on both; a held Control or Shift serves for the paste.
    QTest::newRow("xdotool, Ctrl+V") << KeyboardInput::Device::XTest << PasteSynthesizer::PasteKey::ControlV << "Ctrl+V";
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
    QCOMPARE(heldModifiers(), QStringLiteral("Shift_L Control_L Alt_L"));

    X11PasteSynthesizer paste({});
    QCOMPARE(paste.simulatePaste(key), PasteSynthesizer::Result::Posted);
    // Exactly the text and the one combination: with Alt still down the target would not have pasted.
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(m_target->keys(), QStringList{pasteKeyName});
    // The user still holds them, so they count as held.
    QCOMPARE(heldModifiers(), QStringLiteral("Shift_L Control_L Alt_L"));

    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("up"), held));
    QCOMPARE(heldModifiers(), QString());
    QTRY_COMPARE(KeyboardInput::heldKeys(m_session), QString());
}

// A terminal and another window in turn, Ctrl+Shift held on the keyboard all along: Control,
// held again for the user after the Shift+Insert, serves for the Ctrl+V, and nothing is left down.
void X11PasteSynthesizerTest::pasteKeysAlternateWhileModifiersStayHeld()
{
    const QStringList held = {QStringLiteral("Control_L"), QStringLiteral("Shift_L")};
    QVERIFY(KeyboardInput::send(m_session, KeyboardInput::Device::Keyboard, QStringLiteral("down"), held));
    X11PasteSynthesizer paste({});
    QCOMPARE(paste.simulatePaste(PasteSynthesizer::PasteKey::ShiftInsert), PasteSynthesizer::Result::Posted);
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV), PasteSynthesizer::Result::Posted);
    QTRY_COMPARE(m_target->text(), kText + kText);
    QCOMPARE(paste.simulatePaste(PasteSynthesizer::PasteKey::ShiftInsert), PasteSynthesizer::Result::Posted);
    QTRY_COMPARE(m_target->text(), kText + kText + kText);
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
        QTest::addRow("keyboard, %s s", delay) << KeyboardInput::Device::Keyboard << QString::fromLatin1(delay);
        QTest::addRow("xdotool, %s s", delay) << KeyboardInput::Device::XTest << QString::fromLatin1(delay);
    }
}

void X11PasteSynthesizerTest::modifiersLetGoAroundThePasteStayUp()
{
    QFETCH(KeyboardInput::Device, device);
    QFETCH(QString, delay);
    QVERIFY(KeyboardInput::send(m_session, device, QStringLiteral("down"), {QStringLiteral("Shift_L"), QStringLiteral("Super_L")}));
    const QString letGo = device == KeyboardInput::Device::Keyboard ? QStringLiteral("exec \"$0\" up Shift_L Super_L")
                                                                    : QStringLiteral("exec xdotool keyup Shift_L+Super_L");
    QProcess *user = m_session.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep %1; ").arg(delay) + letGo,
                                                            E2ePrograms::deviceKeys()});
    QVERIFY(user->waitForStarted());

    X11PasteSynthesizer paste({});
    QCOMPARE(paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV), PasteSynthesizer::Result::Posted);
    QTRY_COMPARE(m_target->text(), kText);
    QTRY_COMPARE(user->state(), QProcess::NotRunning);
    QCOMPARE(user->exitCode(), 0);
    QTRY_COMPARE(heldModifiers(), QString());
    QTRY_COMPARE(KeyboardInput::heldKeys(m_session), QString());
}

void X11PasteSynthesizerTest::pasteFromAHotKeyStillHeldDown_data()
{
    QTest::addColumn<Shortcut>("shortcut");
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
    X11PasteSynthesizer paste([&shortcuts] { shortcuts.releaseKeyboardGrab(); });
    int presses = 0;
    std::optional<PasteSynthesizer::Result> result;
    const QString name = QStringLiteral("hot_key");
    shortcuts.registerName(name, shortcut);
    // As the paste engine does: the keystroke a moment after the press.
    shortcuts.setKeyDownHandler(name, [&] {
        ++presses;
        QTimer::singleShot(100, &shortcuts, [&] { result = paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV); });
    });
    shortcuts.enableShortcuts({name});

    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keys}).exitCode, 0);
    QTRY_COMPARE(result, std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText);
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keys}).exitCode, 0);
    QCOMPARE(presses, 1);
    QCOMPARE(heldModifiers(), QString());

    // The hot key works again afterwards.
    result.reset();
    QCOMPARE(m_session.run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode, 0);
    QTRY_COMPARE(presses, 2);
    QTRY_COMPARE(result, std::optional(PasteSynthesizer::Result::Posted));
    QTRY_COMPARE(m_target->text(), kText + kText);
}

void X11PasteSynthesizerTest::fallbackThroughXdotool()
{
    X11PasteSynthesizer paste({});
    QCOMPARE(paste.fallbackPaste(PasteSynthesizer::PasteKey::ControlV), std::nullopt);
    QTRY_COMPARE(m_target->text(), kText);
}

void X11PasteSynthesizerTest::fallbackWithoutXdotool()
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    X11PasteSynthesizer paste({});
    const std::optional<QString> error = paste.fallbackPaste(PasteSynthesizer::PasteKey::ControlV);
    qputenv("PATH", path);
    QCOMPARE(error, std::optional<QString>(QStringLiteral("xdotool not found")));
}

TALLYCLIP_E2E_MAIN(X11PasteSynthesizerTest)
#include "X11PasteSynthesizerTest.moc"
