// An X server without XTEST: no synthesized input, and the permission check says so.
#include "E2eMain.h"
#include "platform/x11/X11PasteSynthesizer.h"
#include "platform/x11/X11PermissionCheck.h"

class X11WithoutXTestTest : public QObject
{
    Q_OBJECT
public:
    explicit X11WithoutXTestTest(XSession &) {}

private slots:
    void notTrusted()
    {
        X11PermissionCheck check;
        QVERIFY(!check.isTrusted());
        QVERIFY(!check.isTrusted());
    }
    void noEventSource()
    {
        int grabReleases = 0;
        X11PasteSynthesizer paste([&grabReleases] { ++grabReleases; });
        QCOMPARE(paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV), PasteSynthesizer::Result::NoEventSource);
        QCOMPARE(grabReleases, 0);
    }
};

TALLYCLIP_E2E_MAIN_WITHOUT_XTEST(X11WithoutXTestTest)
#include "X11WithoutXTestTest.moc"
