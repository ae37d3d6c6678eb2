#include "ActionFixture.h"

#include "store/SettingsKeys.h"
#include "ui/actions/ActionItemsDataSource.h"
#include "ui/actions/ActionPanelModel.h"

#include <QTest>

// The action list is built once per process, so this test has a process of
// its own: the first panel built here is the first use of the list.
class ActionItemsFrozenTest : public QObject
{
    Q_OBJECT

private slots:
    void initialStatesAreReadOnceForTheProcess();
};

void ActionItemsFrozenTest::initialStatesAreReadOnceForTheProcess()
{
    ActionFixture world;
    world.settings.setBool(SettingsKey::sortAsc, true);
    world.settings.setBool(SettingsKey::sortDesc, true);
    world.settings.setBool(SettingsKey::sequentialPasteNewline, true);
    world.settings.setBool(SettingsKey::allowDuplicates, true);
    world.settings.setBool(SettingsKey::deleteConfirmation, true);
    world.settings.setBool(SettingsKey::appendMode, true);

    const auto states = [](const QList<ActionItem> &items) {
        QList<bool> result;
        for (const ActionItem &item : items)
            result.append(item.enabled);
        return result;
    };
    {
        ActionPanelModel panel(*world.history);
        // Order: asc, desc, sequential newline, append, duplicates, confirmation, all, items, settings.
        // Append Mode is built off; the panel shows its live state.
        QCOMPARE(states(ActionItemsDataSource::staticActions()),
                 (QList<bool>{true, true, true, false, true, true, false, false, false}));
        QCOMPARE(states(panel.liveActions()),
                 (QList<bool>{true, true, true, true, true, true, false, false, false}));
    }

    for (const QString &key : {SettingsKey::sortAsc, SettingsKey::sortDesc, SettingsKey::sequentialPasteNewline,
                               SettingsKey::allowDuplicates, SettingsKey::deleteConfirmation,
                               SettingsKey::appendMode})
        world.settings.setBool(key, false);

    // A later panel: the order entries keep the states of the first use,
    // even after Order Descending ran; the toggles follow the settings.
    ActionPanelModel panel(*world.history);
    panel.performAction(panel.liveActions().at(1));
    QCOMPARE(world.settings.object(SettingsKey::sortAsc).toBool(), false);
    QCOMPARE(states(panel.liveActions()),
             (QList<bool>{true, true, false, false, false, false, false, false, false}));
}

QTEST_MAIN(ActionItemsFrozenTest)
#include "ActionItemsFrozenTest.moc"
