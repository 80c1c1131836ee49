#pragma once

#include "shell/ActingUser.h"
#include "support/TestStore.h"

#include <QDate>

// A shop to order from: suppliers AVT and ELT, warehouses WH0 (main, priority 1, 1 day), WH1 (priority 2,
// 3 days), WH2 (priority 0: never tried), price rows with stock per warehouse.
class PurchasingTest : public EngineTest
{
protected:
    void SetUp() override;

    static ActingUser manager() { return {QStringLiteral("ivanov"), QStringLiteral("M")}; }
    static ActingUser accountant() { return {QStringLiteral("buh"), QStringLiteral("B")}; }

    void priceRow(const QString &supplier, const QString &part, const QString &group, const QString &name,
                  int wh0, int wh1, const QString &cross = QStringLiteral("0000000001"));
    qint64 unit(const QString &supplier, const QString &part, const QString &group, const QString &state,
                qint64 client = 0);
    int stock(const QString &supplier, const QString &part, int warehouse);
    QString unitStates(const QString &where = {});

    const QDate today{2026, 12, 2};
};
