#pragma once

#include "ConsoleCapture.h"
#include "StandardSettingsScope.h"
#include "TestHome.h"
#include "engine/ClipboardIngest.h"
#include "engine/PasteEngine.h"
#include "engine/PasteboardWatcher.h"
#include "platform/fake/FakePlatform.h"
#include "store/HistoryStore.h"
#include "store/SettingsStore.h"
#include "store/SharedRealm.h"

#include <memory>

class HotKeyHandler;

// One isolated world for an engine test: a throw-away home, its settings file
// as the standard settings, the fake platform, an empty history store as the
// shared store, and the console captured. The engine objects are made on
// request, wired as the application wires them.
class EngineFixture
{
public:
    EngineFixture();

    // Watcher (resolving "excludedApps" now), paste engine and ingest.
    void createEngine();
    // The hot keys as start-up wires them (after createEngine): handlers attached,
    // the in-window monitor installed, the global names enabled, the window observed.
    std::unique_ptr<HotKeyHandler> createHotKeys();

    // An entry with a chosen time; later timestamps are newer.
    ClipboardItem addEntry(const QString &text, qint64 timestamp);
    // Entries "e1" (oldest) … "e<count>" (newest), one second apart, ending an hour ago.
    void addEntries(int count);
    // The stored texts, oldest first, once the writer has carried out what was queued.
    QStringList texts() const;
    // Makes every store change of the given kind fail ("INSERT", "UPDATE" or
    // "DELETE"), as a full disk or a locked file would.
    void failStoreWrites(const QString &kind);

    TestHome home;
    SettingsStore settings;
    StandardSettingsScope standardSettings{settings};
    FakePlatform platform;
    std::unique_ptr<HistoryStore> store;
    SharedRealm sharedStore{*store};
    ConsoleCapture console;

    std::unique_ptr<PasteEngine> pasteEngine;
    std::unique_ptr<PasteboardWatcher> watcher;
    std::unique_ptr<ClipboardIngest> ingest;
};
