// tallyclip_e2e_target: a window with one focused text field, for end-to-end tests to type and
// paste into.
//
//   tallyclip_e2e_target <title> [--app-id ID] [--wm-class CLASS] [--out FILE]
//
// --app-id sets the desktop file name and WM_CLASS (instance and class) to ID; --wm-class
// overrides the class. On standard output it reports, one JSON object per line,
// {"active":true|false} when the window gains or loses the X input focus, {"key":"Ctrl+V"} for every
// press of a key other than a modifier that reaches the text field, and {"text":"..."} with the
// whole text after every change. With --out the text goes to FILE instead (written whole).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

#include <xcb/xproto.h>

namespace {
void report(const QJsonObject &object)
{
    static QFile out;
    if (!out.isOpen())
        out.open(stdout, QIODevice::WriteOnly);
    out.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    out.flush();
}

// Reports the keys that reach the text field, to tell a paste key from a stray combination.
class KeyReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<QKeyEvent *>(event);
            const int key = press->key();
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta
                && key != Qt::Key_Super_L && key != Qt::Key_Super_R && key != Qt::Key_AltGr)
                report({{QStringLiteral("key"),
                         QKeySequence(press->keyCombination()).toString(QKeySequence::PortableText)}});
        }
        return QObject::eventFilter(watched, event);
    }
};

// Reports the window's X input focus, which is where typed keys go. Qt's own activation is no
// proof of it: Qt counts the window active when the window manager offers it the focus, and
// the server may move the focus there only later, so keys typed in between go elsewhere.
class FocusReporter : public QAbstractNativeEventFilter
{
public:
    explicit FocusReporter(xcb_window_t window)
        : m_window(window)
    {
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const int type = event->response_type & 0x7f;
        if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
            return false;
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        // A keyboard grab (a hot key held) lends the keys for a moment; a pointer or inferior
        // detail is not a change of the window's own focus.
        if (focus->event != m_window || focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB
            || focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR)
            return false;
        report({{QStringLiteral("active"), type == XCB_FOCUS_IN}});
        return false;
    }

private:
    const xcb_window_t m_window;
};
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption appId(QStringLiteral("app-id"), QStringLiteral("Desktop file name and WM_CLASS."),
                                   QStringLiteral("id"));
    const QCommandLineOption wmClass(QStringLiteral("wm-class"), QStringLiteral("WM_CLASS class."),
                                     QStringLiteral("class"));
    const QCommandLineOption outFile(QStringLiteral("out"), QStringLiteral("Write the text to this file."),
                                     QStringLiteral("file"));
    parser.addOptions({appId, wmClass, outFile});
    parser.addPositionalArgument(QStringLiteral("title"), QStringLiteral("Window title."));
    parser.process(application);

    if (parser.isSet(appId)) {
        const QString id = parser.value(appId);
        // Read by the xcb platform when the first window is made.
        qputenv("RESOURCE_NAME", id.toUtf8());
        QGuiApplication::setDesktopFileName(id);
        QCoreApplication::setApplicationName(id);
    }
    if (parser.isSet(wmClass))
        QCoreApplication::setApplicationName(parser.value(wmClass));

    QWidget window;
    window.setWindowTitle(parser.positionalArguments().value(0, QStringLiteral("Tallyclip test target")));
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QPlainTextEdit(&window);
    layout->addWidget(edit);
    KeyReporter keys;
    edit->installEventFilter(&keys);
    window.resize(480, 320);

    const QString outPath = parser.value(outFile);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, outPath] {
        const QString text = edit->toPlainText();
        if (outPath.isEmpty()) {
            report({{QStringLiteral("text"), text}});
            return;
        }
        QSaveFile file(outPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.commit();
        }
    });
    FocusReporter focus(xcb_window_t(window.winId()));
    application.installNativeEventFilter(&focus);

    window.show();
    edit->setFocus();
    window.activateWindow();
    return application.exec();
}
