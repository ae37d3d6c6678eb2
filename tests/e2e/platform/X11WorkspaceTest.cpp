// Which application has the focus, named by its desktop entry, on a real X session.
#include "E2eMain.h"
#include "E2ePrograms.h"
#include "TargetWindow.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/x11/X11Workspace.h"

#include <QFile>
#include <QProcess>

namespace {
// The same helper client as in the shortcut tests, used here to launch programs, map a nameless
// window and close every client.
const QString kPeer = QStringLiteral(TALLYCLIP_X11_PEER);

// Builds the expected value with an empty third field, wrapped in an optional so it compares
// directly with frontmostApplication().
std::optional<ApplicationInfo> app(const QString &id, const QString &name)
{
    return ApplicationInfo{id, name, QString()};
}
}

// Starts real clients on the session and checks which application X11Workspace reports as focused,
// matched against the desktop entries written in initTestCase.
class X11WorkspaceTest : public QObject
{
    Q_OBJECT
public:
    explicit X11WorkspaceTest(XSession &session)
        : m_session(session)
    {
    }

private slots:
    void initTestCase();
    void cleanup();
    void windowOfADesktopEntryByItsWindowClass();
    void windowWithoutAnEntryIsNamedByItsClass();
    void windowStartedFromADesktopEntry();
    void launchVariableInheritedFromAnotherProcessIsIgnored();
    void windowWithoutAnyNameHasAnEmptyName();
    void noFocusedWindowIsNoApplication();

private:
    void writeEntry(const QString &fileName, const QByteArray &content);
    // Starts a client that each test ends at its close.
    QProcess *start(const QString &program, const QStringList &arguments);

    XSession &m_session;
    // The workspace is built on *m_index, and the members are destroyed in reverse order, so the
    // workspace goes before the index.
    std::unique_ptr<DesktopEntryIndex> m_index;
    std::unique_ptr<X11Workspace> m_workspace;
    // Clients that cleanup terminates after each test.
    QList<QProcess *> m_clients;
};

QProcess *X11WorkspaceTest::start(const QString &program, const QStringList &arguments)
{
    m_clients.append(m_session.start(program, arguments));
    return m_clients.last();
}

void X11WorkspaceTest::cleanup()
{
    // Terminates each client and waits up to 5 s for it to exit, so no window of one test keeps
    // the focus in the next.
    for (QProcess *client : std::as_const(m_clients)) {
        client->terminate();
        QVERIFY(client->waitForFinished(5000));
    }
    // Emptied so the next test does not terminate these clients again.
    m_clients.clear();
}

void X11WorkspaceTest::writeEntry(const QString &fileName, const QByteArray &content)
{
    QFile file(m_session.applicationsDir() + u'/' + fileName);
    // A failed QVERIFY here returns only from this helper; initTestCase goes on but is already
    // marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void X11WorkspaceTest::initTestCase()
{
    writeEntry(QStringLiteral("org.example.Editor.desktop"),
               "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nExec=editor\n"
               "StartupWMClass=EditorWindow\n");
    writeEntry(QStringLiteral("org.example.Launched.desktop"),
               "[Desktop Entry]\nType=Application\nName=Launched\nExec=launched\n");
    // Names follow the locale of messages.
    qputenv("LC_ALL", "de_DE.UTF-8");
    m_index = std::make_unique<DesktopEntryIndex>();
    m_workspace = std::make_unique<X11Workspace>(*m_index);
}

void X11WorkspaceTest::windowOfADesktopEntryByItsWindowClass()
{
    TargetWindow window(m_session, QStringLiteral("Editor"),
                        {QStringLiteral("--app-id"), QStringLiteral("editor-instance"), QStringLiteral("--wm-class"),
                         QStringLiteral("EditorWindow")});
    m_clients.append(&window.process());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActive(), 10000);
    // The class EditorWindow matches the entry's StartupWMClass although the app id differs. The
    // entry's id is its file name without ".desktop", and its name is the German one.
    QTRY_COMPARE(m_workspace->frontmostApplication(), app(QStringLiteral("org.example.Editor"), QStringLiteral("Bearbeiter")));
}

void X11WorkspaceTest::windowWithoutAnEntryIsNamedByItsClass()
{
    TargetWindow window(m_session, QStringLiteral("Unlisted"),
                        {QStringLiteral("--app-id"), QStringLiteral("unlisted"), QStringLiteral("--wm-class"),
                         QStringLiteral("Unlisted")});
    m_clients.append(&window.process());
    QTRY_VERIFY_WITH_TIMEOUT(window.isActive(), 10000);
    // With no matching entry, both the id and the name are the window class "Unlisted", not the
    // app id "unlisted".
    QTRY_COMPARE(m_workspace->frontmostApplication(), app(QStringLiteral("Unlisted"), QStringLiteral("Unlisted")));
}

void X11WorkspaceTest::windowStartedFromADesktopEntry()
{
    // Its window class matches no entry; the launcher's variables name the entry.
    start(kPeer, {QStringLiteral("launch"), m_session.applicationsDir() + QStringLiteral("/org.example.Launched.desktop"),
                            QStringLiteral("own"), E2ePrograms::target(), QStringLiteral("Launched"),
                            QStringLiteral("--app-id"), QStringLiteral("something-else")});
    // The entry's id comes from its file name and its name from its Name line.
    QTRY_COMPARE_WITH_TIMEOUT(m_workspace->frontmostApplication(),
                              app(QStringLiteral("org.example.Launched"), QStringLiteral("Launched")), 10000);
}

void X11WorkspaceTest::launchVariableInheritedFromAnotherProcessIsIgnored()
{
    start(kPeer, {QStringLiteral("launch"), m_session.applicationsDir() + QStringLiteral("/org.example.Launched.desktop"),
                            QStringLiteral("other"), E2ePrograms::target(), QStringLiteral("Child"),
                            QStringLiteral("--app-id"), QStringLiteral("child-of-launched")});
    // Both the id and the name are the --app-id value, as for a window with no entry.
    QTRY_COMPARE_WITH_TIMEOUT(m_workspace->frontmostApplication(),
                              app(QStringLiteral("child-of-launched"), QStringLiteral("child-of-launched")), 10000);
}

void X11WorkspaceTest::windowWithoutAnyNameHasAnEmptyName()
{
    QProcess *peer = start(kPeer, {QStringLiteral("window"), QStringLiteral("Nameless")});
    QTRY_VERIFY_WITH_TIMEOUT(peer->canReadLine(), 10000);
    // The peer prints "mapped" once its window is on screen.
    QCOMPARE(peer->readLine(), QByteArray("mapped\n"));
    // A focused window with no name at all is still an application, with an empty id and name, not
    // std::nullopt.
    QTRY_COMPARE(m_workspace->frontmostApplication(), app(QString(), QString()));
}

void X11WorkspaceTest::noFocusedWindowIsNoApplication()
{
    TargetWindow window(m_session, QStringLiteral("Last"), {QStringLiteral("--app-id"), QStringLiteral("last")});
    QTRY_VERIFY_WITH_TIMEOUT(window.isActive(), 10000);
    QTRY_COMPARE(m_workspace->frontmostApplication(), app(QStringLiteral("last"), QStringLiteral("last")));
    // Every client goes (the window manager's own helpers too); the focus falls back to the root.
    QCOMPARE(m_session.run(kPeer, {QStringLiteral("close-all")}).exitCode, 0);
    // Only with no window focused at all is there no application.
    QTRY_COMPARE(m_workspace->frontmostApplication(), std::nullopt);
}

TALLYCLIP_E2E_MAIN(X11WorkspaceTest)
#include "X11WorkspaceTest.moc"
