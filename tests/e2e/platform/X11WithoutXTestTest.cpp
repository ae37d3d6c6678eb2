// An X server without XTEST: no synthesized input, and the permission check says so.
#include "E2eMain.h"
#include "platform/x11/X11PasteSynthesizer.h"
#include "platform/x11/X11PermissionCheck.h"

// Keeps nothing of the session; both checks work on the display the test runs against.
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
        // A second call gives the same answer as the first.
        QVERIFY(!check.isTrusted());
    }
    void noXTest()
    {
        int grabReleases = 0;
        // Counts calls of the grab-release callback.
        X11PasteSynthesizer paste([&grabReleases] { ++grabReleases; });
        std::optional<PasteSynthesizer::Result> result;
        paste.simulatePaste(PasteSynthesizer::PasteKey::ControlV, [&result](PasteSynthesizer::Result reported) { result = reported; });
        // QTRY, because the result may be reported later through the callback.
        QTRY_COMPARE(result, std::optional(PasteSynthesizer::Result::NoXTest));
        // A paste that fails for lack of XTEST never calls the release callback.
        QCOMPARE(grabReleases, 0);
    }
};

TALLYCLIP_E2E_MAIN_WITHOUT_XTEST(X11WithoutXTestTest)
#include "X11WithoutXTestTest.moc"
