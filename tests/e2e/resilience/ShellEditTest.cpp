// The history file is an ordinary SQLite database: a user deletes and changes entries with the
// sqlite3 program, and the app, started on the result, searches what the file now holds.

#include "AppDriver.h"
#include "E2eMain.h"
#include "HistoryFile.h"
#include "TallyclipProcess.h"
#include "XSession.h"
#include "store/HistoryStore.h"

#include <QTest>

class ShellEditTest : public QObject
{
    Q_OBJECT
public:
    explicit ShellEditTest(XSession &session)
        : m_driver(session)
        , m_session(session)
    {
    }

private slots:
    void shellChangesAreSearchedAfterStart();

private:
    // The rowids the search index holds for a word, as the sqlite3 program reads them.
    QByteArray indexed(const HistoryFile &history, const QString &word)
    {
        bool ok = false;
        const QByteArray rows = history.query(
            QStringLiteral("SELECT group_concat(rowid) FROM ClipboardItem_search WHERE ClipboardItem_search MATCH '\"%1\"'")
                .arg(word),
            &ok);
        return ok ? rows.trimmed() : "error: " + rows;
    }
    QByteArray scalar(const HistoryFile &history, const QString &sql)
    {
        bool ok = false;
        const QByteArray value = history.query(sql, &ok);
        return ok ? value.trimmed() : "error: " + value;
    }

    AppDriver m_driver;
    XSession &m_session;
};

void ShellEditTest::shellChangesAreSearchedAfterStart()
{
    QVERIFY(m_driver.reset());
    const HistoryFile history(m_driver.historyFile());
    // The last two have keys too long for the index, kept in a table of their own.
    const QString filler(20000, QLatin1Char('x'));
    QVERIFY(history.fill({QStringLiteral("apple pie recipe"), QStringLiteral("banana bread notes"),
                          QStringLiteral("cherry tart list"), QStringLiteral("durian ") + filler,
                          QStringLiteral("elderberry ") + filler}));
    QCOMPARE(scalar(history, QStringLiteral("SELECT count(*) FROM ClipboardItem_long_search_key")), QByteArray("2"));
    const QByteArray cherry = scalar(history, QStringLiteral("SELECT rowid FROM ClipboardItem WHERE text = 'cherry tart list'"));

    // What a user would type into the sqlite3 program.
    bool ok = false;
    const QByteArray output = history.edit(QStringLiteral("DELETE FROM ClipboardItem WHERE text = 'banana bread notes'; "
                                                          "UPDATE ClipboardItem SET text = 'Cherry CRUMBLE list' "
                                                          "WHERE text = 'cherry tart list'; "
                                                          "DELETE FROM ClipboardItem WHERE text LIKE 'durian %'; "
                                                          "UPDATE ClipboardItem SET text = replace(text, 'elderberry', "
                                                          "'Fig jam') WHERE text LIKE 'elderberry %';"),
                                           &ok);
    QVERIFY2(ok, output.constData());
    // The deleted entry's long key went with it.
    QCOMPARE(scalar(history, QStringLiteral("SELECT count(*) FROM ClipboardItem_long_search_key")), QByteArray("1"));
    QCOMPARE(indexed(history, QStringLiteral("banana")), QByteArray());
    // The changed text's search form is brought up to date by the app.
    QCOMPARE(indexed(history, QStringLiteral("crumble")), QByteArray());

    TallyclipProcess app(m_session);
    QVERIFY(AppDriver::waitForPolling(app));
    QTRY_COMPARE_WITH_TIMEOUT(scalar(history, QStringLiteral("SELECT count(*) FROM ClipboardItem_rekey")), QByteArray("0"),
                              5000);
    QCOMPARE(indexed(history, QStringLiteral("crumble")), cherry);
    QCOMPARE(indexed(history, QStringLiteral("tart")), QByteArray());
    QCOMPARE(indexed(history, QStringLiteral("apple")), QByteArray("1"));
    app.process().terminate();
    QCOMPARE(app.waitForExit(), 0);
    QCOMPARE(history.integrityCheck(), QStringLiteral("ok"));

    // The app's own search, case and all, on the file as the app left it.
    QString error;
    const std::unique_ptr<HistoryStore> store = HistoryStore::open(m_driver.historyFile(), &error);
    QVERIFY2(store, qPrintable(error));
    const auto texts = [&](const QString &query) {
        QStringList found;
        for (const ClipboardItem &item : store->search(query, SortOrder::Descending, 15))
            found.append(item.text);
        return found;
    };
    QCOMPARE(texts(QStringLiteral("crumble")), QStringList{QStringLiteral("Cherry CRUMBLE list")});
    QCOMPARE(texts(QStringLiteral("bread")), QStringList());
    QCOMPARE(texts(QStringLiteral("tart")), QStringList());
    QCOMPARE(texts(QStringLiteral("pie")), QStringList{QStringLiteral("apple pie recipe")});
    QCOMPARE(texts(QStringLiteral("durian")), QStringList());
    QCOMPARE(texts(QStringLiteral("elderberry")), QStringList());
    QCOMPARE(texts(QStringLiteral("fig JAM")), QStringList{QStringLiteral("Fig jam ") + filler});
}

TALLYCLIP_E2E_MAIN(ShellEditTest)
#include "ShellEditTest.moc"
