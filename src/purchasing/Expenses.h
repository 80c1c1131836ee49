#pragma once

#include "purchasing/DocumentBook.h"

#include <optional>

class ReportRun;

// An item of the expense chart: a group (ID "00") or an item within it.
struct ExpenseItem
{
    QString node;
    QString id;
    QString name;
    bool isGroup() const { return id == groupId(); }
    static QString groupId() { return QStringLiteral("00"); }
    bool operator==(const ExpenseItem &) const = default;
};

// A top entry of the chart's tree with the rows that follow it.
struct ExpenseBranch
{
    ExpenseItem top;
    QList<ExpenseItem> items;
};

// The shop's business expenses: documents "РР" and "РН", numbered from the counter of their own type,
// each booked under one item of the two-level expense chart. The item is named by its node and id,
// never by its name: two items may be named alike.
class Expenses
{
public:
    static const DocumentBook &book();
    static QStringList types(); // "РР", "РН"

    static QList<ExpenseItem> chart(Store &store); // in NODE, ID order
    // One top entry per group row ("00") with the rows after it up to the next group row; rows before
    // the first group row stand on their own.
    static QList<ExpenseBranch> tree(Store &store);
    static std::optional<ExpenseItem> findItem(Store &store, const QString &node, const QString &id);
    // "NODE/ID" as the command line names an item; throws UserError for an unknown one.
    static ExpenseItem requireItem(Store &store, const QString &nodeSlashId);

    static QList<BookDocument> list(Store &store, const std::optional<ExpenseItem> &item, const QString &type = {});
    static BookDocument require(Store &store, const QString &displayed);
    // Without an item the add is refused with noItemText().
    static BookDocument add(Store &store, const ActingUser &user, const std::optional<ExpenseItem> &item,
                            const QString &type, const QDate &date, Money amount, const QString &note = {});
    static BookDocument edit(Store &store, const ActingUser &user, const BookDocument &shown, const QDate &date,
                             Money amount, const QString &note);
    static bool remove(Store &store, const ActingUser &user, const BookDocument &shown, const Confirm &confirm);

    static QString noItemText();
    // The register of all expense documents of a period ("buhrashod.txt").
    static void registerReport(ReportRun &run);
};
