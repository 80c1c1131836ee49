#pragma once

#include "store/Money.h"
#include "store/SqlQuery.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class BulkStatement;
class Store;
struct ReportParams;
namespace UnitState { class StateSet; }

// A report query, built line by line as a report's text reads, then opened forward-only. Values are always
// bound, never pasted into the text. The report's own parameters bind themselves wherever the text names
// them: :dBegin and :dEnd (the period), :dToday (the run's date), :cSupplier (the chosen supplier) and
// :sClientType (the chosen client type). Optional filters are appended only when they apply.
class ReportQuery
{
public:
    ReportQuery(Store &store, const ReportParams &params, QDate today);
    ~ReportQuery();
    ReportQuery(ReportQuery &&) noexcept;

    ReportQuery &add(const QString &text);
    // Appends "column IN (:prefix0, ...)" for a named set of states and binds its letters.
    ReportQuery &addStates(const QString &column, const UnitState::StateSet &states,
                           const QString &prefix = QStringLiteral("st"));
    // Appends `text` + ":cSupplier" when a supplier is chosen (e.g. " AND t.SUPPLIER=").
    ReportQuery &addSupplierFilter(const QString &text);
    // Appends `text` + ":sClientType" when a client type other than "Все клиенты" is chosen.
    ReportQuery &addClientTypeFilter(const QString &text);
    // " GROUP BY a, b" and " ORDER BY a NULLS FIRST, b NULLS FIRST" for columns given as "a, b": neither
    // engine promises that grouping sorts, and blank keys sort first on both only when asked to.
    ReportQuery &groupBy(const QString &columns);
    ReportQuery &orderBy(const QString &columns);
    // Both over the same columns: the rows come in the order of their grouping.
    ReportQuery &groupAndOrderBy(const QString &columns) { return groupBy(columns).orderBy(columns); }
    ReportQuery &bind(const QString &name, const QVariant &value);
    ReportQuery &bind(const QString &name, const QDate &value);
    ReportQuery &bind(const QString &name, Money value);

    const QString &text() const { return m_text; }

    // Prepares and runs the statement. Throws StoreError with the engine's message.
    ReportQuery &open();
    bool next();

    // Result columns are looked up by name without regard to letter case (PostgreSQL returns lower case).
    QVariant value(const QString &column) const { return value(columnIndex(column)); }
    QString text(const QString &column) const { return text(columnIndex(column)); }
    qlonglong integer(const QString &column) const { return integer(columnIndex(column)); }
    Money money(const QString &column) const { return money(columnIndex(column)); }
    QDate date(const QString &column) const { return dateFromStore(value(column)); }
    bool isNull(const QString &column) const { return value(column).isNull(); }

    // The same by position, for the loops of long reports: the position is looked up once, after open().
    int column(const QString &name) const { return columnIndex(name); }
    QVariant value(int column) const;
    QString text(int column) const;
    qlonglong integer(int column) const;
    Money money(int column) const;
    QDate date(int column) const { return dateFromStore(value(column)); }

private:
    BulkStatement &q() const;
    int columnIndex(const QString &column) const;
    bool mentions(const QString &name) const;
    Store &m_store;
    const ReportParams &m_params;
    QDate m_today;
    QString m_text;
    QList<QPair<QString, QVariant>> m_values;
    QList<QPair<QString, QDate>> m_dates;
    std::unique_ptr<BulkStatement> m_query;
    // The result's column names, read once: asking the driver for them on every value costs more than the
    // rest of a report's row.
    QStringList m_columns;
};
