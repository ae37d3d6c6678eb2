/*
 * Runs copied text through each path that might log it, using a unique marker, then scans every
 * console line for MARKER. The copy half covers a new entry, a duplicate, an append, an excluded
 * frontmost app and a copy carrying a password-manager hint, leaving exactly one stored entry. The
 * paste half turns on the newline after paste, presses the quick-paste and paste-and-delete
 * shortcuts and feeds a copy while a paste is in flight. It ends with an empty history and
 * requires the deleted-after-paste line to be present.
 */
#include "EngineFixture.h"
#include "FakeWindowControl.h"

#include "engine/HotKeyHandler.h"
#include "store/SettingsKeys.h"

#include <QTest>

// Copied and pasted text never reaches the console, on any road it takes.
class ConsolePrivacyTest : public QObject
{
    Q_OBJECT

private slots:
    void markerNeverPrinted()
    {
        const QString marker = QStringLiteral("MARKER-7f3c9b1e-copied-text");
        EngineFixture world;
        // Vault is excluded and listed among the fake applications before createEngine, since the
        // watcher resolves excludedApps when it is made.
        world.settings.setString(SettingsKey::excludedApps, QStringLiteral("Vault"));
        world.platform.applications.applications = {{QStringLiteral("org.example.Vault"), QStringLiteral("Vault"), {}}};
        world.createEngine();
        // Registers itself as the shared window control while the handler runs.
        FakeWindowControl windows;
        HotKeyHandler handler(*world.pasteEngine);
        handler.registerGlobalShortcuts();
        handler.enableGlobalShortcuts();
        FakeClipboard &clipboard = world.platform.clipboard;
        PasteboardWatcher &watcher = *world.watcher;

        // Copied: new entry, duplicate, appended, from an excluded app, sensitive.
        clipboard.simulateCopy(marker);
        watcher.checkForChangesInPasteboard();
        // Two copies before a single check, the second equal to the stored text, so the check
        // meets a duplicate.
        clipboard.simulateCopy(marker + QStringLiteral(" "));
        clipboard.simulateCopy(marker);
        watcher.checkForChangesInPasteboard();
        world.settings.setBool(SettingsKey::appendMode, true);
        clipboard.simulateCopy(marker + QStringLiteral(" appended"));
        watcher.checkForChangesInPasteboard();
        world.settings.setBool(SettingsKey::appendMode, false);
        world.platform.workspace.frontmost = ApplicationInfo{QStringLiteral("org.example.Vault"), QStringLiteral("Vault"), {}};
        clipboard.simulateCopy(marker + QStringLiteral(" from the vault"));
        watcher.checkForChangesInPasteboard();
        // The extra x-kde-passwordManagerHint type marks the copy as sensitive, so it is not
        // stored.
        clipboard.simulateCopy(marker + QStringLiteral(" password"),
                               {{QStringLiteral("x-kde-passwordManagerHint"), QStringLiteral("secret")}});
        watcher.checkForChangesInPasteboard();
        // Only the first copy is stored; the duplicate, excluded and sensitive copies are dropped
        // and the append joins that entry.
        QCOMPARE(world.texts().size(), 1);
        QVERIFY(world.texts().first().contains(marker));

        // Pasted: quick paste with a newline, paste and delete, and a copy while in flight.
        world.settings.setBool(SettingsKey::sequentialPasteNewline, true);
        world.platform.workspace.frontmost = ApplicationInfo{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {}};
        // Ctrl+Shift+1 pastes into the Editor, and the copy fed in right after arrives during that
        // paste.
        world.platform.shortcuts.press(Keycode::Digit1, Shortcut::Ctrl | Shortcut::Shift);
        world.ingest->handleClipboardText(marker.toUtf8());
        QTRY_COMPARE(world.pasteEngine->pasteOperationCount(), 0);
        // Super+Shift+V pastes and deletes, which leaves the history empty.
        world.platform.shortcuts.press(Keycode::V, Shortcut::Super | Shortcut::Shift);
        QTRY_COMPARE(world.pasteEngine->pasteOperationCount(), 0);
        QCOMPARE(world.texts(), QStringList());

        const QStringList lines = world.console.lines();
        QVERIFY(lines.contains(QStringLiteral("✓ Item deleted after paste")));
        // The failing line is attached to the failure so the path that logged it can be found.
        for (const QString &line : lines)
            QVERIFY2(!line.contains(QStringLiteral("MARKER")), qPrintable(line));
    }
};

QTEST_MAIN(ConsolePrivacyTest)
#include "ConsolePrivacyTest.moc"
