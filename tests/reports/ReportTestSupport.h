#pragma once

#include "reporting/ReportRun.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class Store;

namespace ReportTest {

// The moment every test report is written at, so that files compare byte for byte.
inline QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5)); }

inline ReportEnvironment environment(Store &store, const QString &reportsDir, int vatPercent)
{
    ReportEnvironment env;
    env.store = &store;
    env.reportsDir = reportsDir;
    env.vat = Vat(vatPercent);
    env.clock = [] { return fixedNow(); };
    return env;
}

QByteArray readFile(const QString &path);
// An expected file kept beside the tests (tests/reports/expected/NAME).
QByteArray expectedFile(const QString &name);
// Readable text of a Windows-1251 file for failure messages.
QString decoded(const QByteArray &bytes);

} // namespace ReportTest
