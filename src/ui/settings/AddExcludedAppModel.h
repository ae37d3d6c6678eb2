#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <optional>

class ApplicationCatalog;
class ExcludedAppsModel;
template<typename T> class QFutureWatcher;

// The add-application sheet's state: the installed applications not yet
// excluded, listed on a worker thread, and the names the user picked. As a
// list model it gives the sheet's list one row per application, so a view
// draws only the rows in sight however many there are.
class AddExcludedAppModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class State { Empty, Loading, Listed };
    enum Role { PickedRole = Qt::UserRole };

    // excludedApps is read when a listing starts and extended by Add.
    explicit AddExcludedAppModel(ExcludedAppsModel &excludedApps, QObject *parent = nullptr);
    ~AddExcludedAppModel() override;

    // The listing job: one name per distinct application name that excluded
    // does not hold, sorted by code points. None when no applications folder
    // can be read; error then says why.
    static std::optional<QStringList> listApplications(const ApplicationCatalog &catalog, const QStringList &excluded,
                                                       QString *error);
    // The stored list is joined with "," without escaping, so a name holding
    // a comma would come back as other names: such a name cannot be picked.
    static bool canBePicked(const QString &name);
    // Why a row cannot be picked; its accessible description.
    static const QString commaReason;
    // A name as its tooltip shows it: whole up to a length a screen can show,
    // with a line break in every long run without a blank.
    static QString toolTipText(const QString &name);

    State state() const;
    QStringList availableApps() const { return m_availableApps; }
    QStringList selectedApps() const { return m_selectedApps; }
    bool isSelected(const QString &name) const { return m_selectedApps.contains(name); }
    // The row of a listed name, or an invalid index.
    QModelIndex indexOf(const QString &name) const;
    // "2 apps selected"; empty while nothing is picked.
    QString selectionText() const;
    // "Add 2 Apps"
    QString addButtonText() const;
    bool canAdd() const { return !m_selectedApps.isEmpty() && !m_availableApps.isEmpty(); }

    void loadApplications();
    void toggleSelection(const QString &name);
    // Appends the picked names the list does not hold yet and writes it once.
    void addSelectedApps();

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display and accessible text: the whole name; tooltip: toolTipText();
    // PickedRole: whether the name is picked.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A name that cannot be picked is neither enabled nor selectable.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Any of the state above changed.
    void changed();

private:
    struct Listing;
    void finishLoading(const Listing &listing);

    ExcludedAppsModel &m_excludedApps;
    QStringList m_availableApps;
    QHash<QString, int> m_rows; // name to row of m_availableApps
    QStringList m_selectedApps; // in picking order
    bool m_isLoadingApps = false;
    // A child: when the model goes, so does the watcher, and a listing that
    // ends later reaches nothing.
    QFutureWatcher<Listing> *m_listing;
};
