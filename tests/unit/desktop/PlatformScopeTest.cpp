// Installing platforms: the one made last is current, and each one ending puts back the one before.
#include "TestHome.h"

#include "platform/Platform.h"
#include "platform/PlatformScope.h"
#include "platform/fake/FakePlatform.h"
#include "store/SettingsStore.h"

#include <QTest>

class PlatformScopeTest : public QObject
{
    Q_OBJECT

private slots:
    void innerPlatformIsCurrentUntilItEnds();
    void oneServiceReplacedForAScope();
};

void PlatformScopeTest::innerPlatformIsCurrentUntilItEnds()
{
    TestHome home;
    SettingsStore settings(home.settingsFile());
    // Making a FakePlatform installs its services as current without a separate call.
    FakePlatform outer(settings);
    QCOMPARE(Platform::current().clipboard, &outer.clipboard);
    {
        FakePlatform inner(settings);
        // The platform made last is current while it lives.
        QCOMPARE(Platform::current().clipboard, &inner.clipboard);
        QCOMPARE(Platform::current().loginItems, &inner.loginItems);
    }
    // When inner is destroyed, outer's services come back.
    QCOMPARE(Platform::current().clipboard, &outer.clipboard);
    QCOMPARE(Platform::current().loginItems, &outer.loginItems);
}

void PlatformScopeTest::oneServiceReplacedForAScope()
{
    TestHome home;
    SettingsStore settings(home.settingsFile());
    FakePlatform fakes(settings);
    FakeLoginItemService other;
    {
        // A copy of the current service pointers; changing it affects nothing until PlatformScope
        // installs it.
        Platform platform = Platform::current();
        platform.loginItems = &other;
        const PlatformScope replaced(platform);
        QCOMPARE(Platform::current().loginItems, &other);
        // Services not replaced keep pointing at the FakePlatform's fakes.
        QCOMPARE(Platform::current().alerts, &fakes.alerts);
    }
    // When replaced ends, fakes's own login items come back.
    QCOMPARE(Platform::current().loginItems, &fakes.loginItems);
}

QTEST_GUILESS_MAIN(PlatformScopeTest)
#include "PlatformScopeTest.moc"
