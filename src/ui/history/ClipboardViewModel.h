#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The state of the history view, apart from its widgets.
// (Being filled in: the members below are what the actions panel relies on.)
class ClipboardViewModel : public QObject
{
    Q_OBJECT
public:
    explicit ClipboardViewModel(QObject *parent = nullptr);

    bool isEditing() const;
    void setEditing(bool editing);
    bool isSelectionMode() const;
    void setSelectionMode(bool selectionMode);
    // The actions panel is shown.
    bool showEditSheet() const;
    void setShowEditSheet(bool show);
    QSet<QString> selectedItems() const;
    void setSelectedItems(const QSet<QString> &ids);
    QString actionSearchText() const;
    void setActionSearchText(const QString &text);

    void clearAllItems();
    void deleteSelectedItems();

signals:
    // Any state change; views redraw from the model.
    void changed();
};
