#pragma once

#include "shell/ActingUser.h"
#include "store/Money.h"
#include "support/TestStore.h"

#include <QDate>
#include <QString>

// A small shop for the accounting books: suppliers AVT ("Автодеталь") and ELT ("Электро"), VAT 20 %,
// and stock units built directly in the tests.
class BooksTest : public EngineTest
{
protected:
    void SetUp() override;

    static ActingUser accountant() { return {QStringLiteral("buh"), QStringLiteral("B")}; }
    static ActingUser manager() { return {QStringLiteral("ivanov"), QStringLiteral("M")}; }
    static QDate day(int d, int m = 3) { return QDate(2026, m, d); }

    // A unit of the supplier in the given state, bought at `price` on the supplier's invoice `invoice`.
    qint64 unit(const QString &supplier, const QString &part, const char *price, const char *state = "S",
                const QString &group = QStringLiteral("FILTERS"), const QString &invoice = QStringLiteral("INV-1"));
    QString unitState(qint64 recno);
    QString text(const QString &sql);
};
