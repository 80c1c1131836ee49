#pragma once

#include "ReportTestSupport.h"
#include "support/TestStore.h"

#include <QString>

// The hand-made shop the stock, debt and turnover reports are checked against: units in every state, two
// clients of the same name, two invoices of one supplier sharing the supplier's number and date, one part
// in same-named groups of two suppliers, a refund and a transport line. The run's day is
// ReportTest::fixedNow() (05.03.2026); sales fall in March except one in February.
class ReportFixtureTest : public EngineTest
{
protected:
    void SetUp() override;

    // Runs a report of the catalogue with the values its dialog starts with (first of the month to
    // today for the turnover reports), VAT 20 %, optionally a supplier; returns the file's text.
    QString run(const char *action, const QString &supplier = {}, const QString &clientType = {});
    QByteArray runBytes(const char *action, const QString &supplier = {}, const QString &clientType = {});
    // Runs with an explicit period.
    QString runPeriod(const char *action, const QDate &begin, const QDate &end);
    void expectFile(const QByteArray &actual, const char *expectedName);

    qint64 ivanov1 = 0;  // "Иванов И.И.", Частное лицо, manager sidorov
    qint64 ivanov2 = 0;  // "Иванов И.И.", Частное лицо, a manager login no user has
    qint64 motor = 0;    // "СТО Мотор", СТО, manager petrov
    qint64 partner = 0;  // "Партнер Плюс", Партнер
};
