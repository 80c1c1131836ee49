#pragma once

#include "SalesFixture.h"

#include <QDate>

// The sales shop with warehouses and price rows to order from, at 20 % VAT.
//   WH0 main, priority 1, 1 day; WH1 priority 2, 3 days; WH2 priority 0 (never tried), 7 days
//   price AVT W712/FILTERS 10.00 (WH0 0, WH1 1), AVT GDB1330/BRAKES 800.00 (WH0 5), AVT H7/LAMPS 15.50
class OrdersTest : public SalesTest
{
protected:
    void SetUp() override;

    void priceRow(const PriceLine &line, int wh0, int wh1, const QString &cross);
    qint64 stockUnit(const QString &supplier, const QString &part, const QString &group, const QString &state = QStringLiteral("S"));
    int stock(const QString &part, int warehouse);
    // Every table an order writes, as text: units, price stock, basket, log and the counter.
    QString snapshot();

    static PriceLine filter10() // 10.00 with VAT: 8.33 without, 7.50 for Мотор (10 %)
    {
        PriceLine l = oilFilter();
        l.roznica = Money::parse(QStringLiteral("10"));
        return l;
    }
    const QDate today{2026, 12, 2};
};
