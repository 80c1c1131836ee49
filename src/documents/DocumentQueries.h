#pragma once

#include "documents/ReportData.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Store;

// The data-module queries the printed documents read, with the statements the printing windows open
// them with. Each query is chosen among its variants by the keys given (the bound values named as the
// windows name them: iClientID, sRashNaklNum, dOplCl, ...); values are always bound, never pasted.
namespace DocumentQueries {

enum class KeyType { Integer, Text, Date };

QStringList keyNames();
bool isKey(const QString &name);
// Converts a typed value ("12", "0001", "02.12.2026" or "2026-12-02") to the key's type; throws UserError.
QVariant parseKey(const QString &name, const QString &text);

// Opens the query with the variant whose keys are all present. Throws UserError when no variant's keys
// are complete and StoreError when the engine refuses the statement.
ReportData open(Store &store, const QString &queryName, const QVariantMap &keys);

} // namespace DocumentQueries
