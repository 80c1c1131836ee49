#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ReportProject;
class Store;

// Prepares a printed document the way the window that prints it does: opens the report's queries
// (DocumentQueries) for the document named by the keys, computes the totals (net, VAT at the firm's
// rate rounded half up to kopecks, gross, the gross in words) and sets every parameter of the report's
// group. Parameters given in `overrides` replace the computed ones.
namespace DocumentPrint {

struct Result
{
    // One text per query that failed to open. The report still runs; the window shows them as warnings.
    QStringList warnings;
};

QStringList reportNames();

// Throws UserError for an unknown report or missing keys (nothing is set then).
Result prepare(Store &store, ReportProject &project, const QString &report, const QVariantMap &keys,
               const QHash<QString, QString> &overrides = {});

// "ВН", the last two characters of the date text, "-", the number as four digits: ВН26-0001.
QString documentNumber(const QString &prefix, const QDate &date, const QString &number);

} // namespace DocumentPrint
