#pragma once

#include <QDate>
#include <QString>

// Dates at the edges of the system: "dd.MM.yyyy" on screens, in files and messages; dates in the store.
namespace StoreDates {

// The date an operation writes into a date column it clears: 01.01.1900 means "no date".
inline QDate cleared() { return QDate(1900, 1, 1); }
// True for a real date (not blank, not the cleared date).
inline bool isSet(const QDate &d) { return d.isValid() && d != cleared(); }
inline QString format(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }
inline QDate parse(const QString &text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy")); }

} // namespace StoreDates
