#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

class SqlConsole;

// The console's result grid: rows are fetched from the open result page by page as the view scrolls,
// and no more than a bound is ever held, so a SELECT over millions of rows opens at once.
class SqlConsoleModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageRows = 256;
    static constexpr int MaxRows = 20000;

    explicit SqlConsoleModel(QObject *parent = nullptr);

    // Takes the console's open result (none: an empty grid) and fetches its first page.
    void reset(SqlConsole *console);
    // True when the bound stopped the grid before the result's end.
    bool truncated() const { return m_truncated; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // Rows were read (possibly none: the result's end was found), or the grid was emptied.
    void fetched();
    // A fetch failed half-way (the result is closed); the text is the engine's message.
    void fetchFailed(const QString &message);

private:
    SqlConsole *m_console = nullptr;
    QStringList m_columns;
    QList<QVariantList> m_rows;
    bool m_truncated = false;
};
