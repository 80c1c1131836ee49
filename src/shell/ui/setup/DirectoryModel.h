#pragma once

#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QStringList>

class Store;

// A directory table edited in a grid of the settings dialog: captions from the schema, money shown in
// hryvnias, numbers right-aligned, logical columns as check boxes, empty text stored as NULL, chosen columns upper-cased.
// Changes are kept until submitAll() (the navigator's "save").
class DirectoryModel : public QSqlRelationalTableModel
{
    Q_OBJECT
public:
    DirectoryModel(Store &store, const QString &table, QObject *parent = nullptr);

    const QString &tableName() const { return m_table; }
    // The column index of a schema column name (letter case ignored), or -1.
    int column(const QString &name) const;
    // The store's spelling of a column or table name, for relations.
    QString storeName(const QString &name) const;
    void setUpperCaseColumns(const QStringList &columns) { m_upper = columns; }
    // The row's values as the store holds them (money as ten-thousandths), without display formatting.
    QSqlRecord storeRecord(int row) const;
    // The columns of names and free text (and of names a relation shows), which share a grid's width.
    QList<int> textColumns() const;
    // The message of the last failed submit, as the store describes it.
    QString errorText() const;

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
    bool setStoreData(const QModelIndex &index, const QVariant &value, int role);
    Store &m_store;
    QString m_table;
    QStringList m_upper;
    // Set while the base model reads rows as the store holds them (no display forms).
    mutable bool m_raw = false;
};
