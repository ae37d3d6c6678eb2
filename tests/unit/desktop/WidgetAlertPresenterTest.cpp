/*
 * Drives the real widget alert dialog from a timer that fires once the dialog's modal loop is
 * running. The timer reads the dialog's buttons and labels, then answers it by key, click or
 * close. The answer rows check that run returns the index of the chosen button in the given label
 * order, and -1 for Escape or a closed window. They also check that the first label is the default
 * button, which Return triggers. The plain-text test checks that markup in the message and
 * informative text is shown literally.
 */
#include "platform/x11/WidgetAlertPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {
// Sorts by x position so the list follows on-screen order rather than findChildren's order; for
// the labels Delete All, Cancel, Later the index then matches the answer run should return.
QList<QPushButton *> buttonsLeftToRight(QWidget *dialog)
{
    QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    return buttons;
}
}

class WidgetAlertPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    void answer_data();
    void answer();
    void showsTextAsPlainText();
};

void WidgetAlertPresenterTest::answer_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    QTest::newRow("Return takes the first button") << "return" << 0;
    QTest::newRow("second button") << "click 1" << 1;
    QTest::newRow("third button") << "click 2" << 2;
    QTest::newRow("Escape") << "escape" << -1;
    QTest::newRow("closed") << "close" << -1;
}

void WidgetAlertPresenterTest::answer()
{
    QFETCH(QString, action);
    QFETCH(int, expected);

    const QStringList labels{QStringLiteral("Delete All"), QStringLiteral("Cancel"), QStringLiteral("Later")};
    QStringList shown;
    bool firstIsDefault = false;
    // A zero-delay single shot runs only after control returns to an event loop, which happens
    // inside run's modal loop, so the dialog already exists when the lambda looks for it; QVERIFY
    // here returns only from the lambda.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        const QList<QPushButton *> buttons = buttonsLeftToRight(dialog);
        for (QPushButton *button : buttons)
            shown.append(button->text());
        firstIsDefault = !buttons.isEmpty() && buttons.first()->isDefault();
        // "click N" clicks the N-th button from the left, so "click 2" presses Later and run must
        // return 2.
        if (action == QLatin1String("return"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (action == QLatin1String("close"))
            dialog->close();
        else
            buttons.at(action.section(u' ', 1).toInt())->click();
    });
    WidgetAlertPresenter presenter;
    // run blocks in the dialog's modal loop until the timer's lambda has answered it.
    QCOMPARE(presenter.run(Alert{QStringLiteral("Delete All Items?"), QString(), labels, true}), expected);
    QCOMPARE(shown, labels);
    QVERIFY(firstIsDefault);
}

void WidgetAlertPresenterTest::showsTextAsPlainText()
{
    const QString message = QStringLiteral("<b>Not bold</b>");
    const QString informative = QStringLiteral("a <i>name</i> & more");
    QStringList texts;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Labels with empty text are skipped, so only the message and the informative text are
        // collected, in that order.
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty()) {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                texts.append(label->text());
            }
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    WidgetAlertPresenter presenter;
    // Escape on a one-button alert still yields -1, not the index of OK.
    QCOMPARE(presenter.run(Alert{message, informative, {QStringLiteral("OK")}, false}), -1);
    QCOMPARE(texts, (QStringList{message, informative}));
}

QTEST_MAIN(WidgetAlertPresenterTest)
#include "WidgetAlertPresenterTest.moc"
