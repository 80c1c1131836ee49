/*
 * Builds the order-test shop on top of the sales fixture: 20 % VAT, three warehouses with delivery
 * days and priorities, and price rows for three parts with stock per warehouse. Helpers add a
 * stock unit and return its RECNO, read one warehouse's stock column for a part, and dump every
 * table an order writes as text. Tests compare two such dumps to prove that a refused operation
 * changed nothing.
 */
#include "OrdersFixture.h"

#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

void OrdersTest::SetUp()
{
    SalesTest::SetUp();
    if (IsSkipped())
        return;
    store().execute(QStringLiteral("UPDATE settings SET NDS = 20"));
    struct W { const char *id; int srok, prio; bool main; };
    // Each warehouse row carries delivery days (SROK), a priority and a main flag. WH0 is 1 day,
    // priority 1, main; WH1 is 3 days, priority 2; WH2 is 7 days, priority 0.
    for (const W &w : {W{"WH0", 1, 1, true}, W{"WH1", 3, 2, false}, W{"WH2", 7, 0, false}})
        RowWriter::insert(store(), QStringLiteral("sklady"),
                          {{QStringLiteral("ID"), QString::fromLatin1(w.id)}, {QStringLiteral("SROK"), w.srok},
                           {QStringLiteral("PRIORITET"), w.prio}, {QStringLiteral("MAIN"), w.main}});
    // The filter has nothing in WH0 and one unit in WH1, the brake pads have 5 in WH0, and the
    // lamp has none; each row gets its own cross number.
    priceRow(filter10(), 0, 1, QStringLiteral("0000000101"));
    priceRow(brakePads(), 5, 0, QStringLiteral("0000000102"));
    priceRow(lamp(), 0, 0, QStringLiteral("0000000103"));
}

void OrdersTest::priceRow(const PriceLine &l, int wh0, int wh1, const QString &cross)
{
    // Only WH0 and WH1 are written; the retail price is stored through Money::toStore.
    RowWriter::insert(store(), QStringLiteral("price"),
                      {{QStringLiteral("SUPPLIER"), l.supplier}, {QStringLiteral("PARTNUMBER"), l.partNumber},
                       {QStringLiteral("GROUPCODE"), l.groupCode}, {QStringLiteral("PARTNAME"), l.partName},
                       {QStringLiteral("SUPNAME"), l.supName}, {QStringLiteral("CROSSNUMBER"), cross},
                       {QStringLiteral("ROZNICA"), l.roznica.toStore()}, {QStringLiteral("WH0"), wh0},
                       {QStringLiteral("WH1"), wh1}});
}

qint64 OrdersTest::stockUnit(const QString &supplier, const QString &part, const QString &group, const QString &state)
{
    // The unit is placed in WH2 with the given state, and the new row's RECNO is returned to the
    // caller.
    return RowWriter::insertReturning(store(), QStringLiteral("skltovar"),
                                      {{QStringLiteral("SUPPLIER"), supplier}, {QStringLiteral("PARTNUMBER"), part},
                                       {QStringLiteral("GROUPCODE"), group}, {QStringLiteral("PARTNAME"), QStringLiteral("на складе")},
                                       {QStringLiteral("STATE"), state}, {QStringLiteral("SO_SKLADA"), QStringLiteral("WH2")}},
                                      QStringLiteral("RECNO"));
}

int OrdersTest::stock(const QString &part, int warehouse)
{
    // The warehouse number picks the column WH<n>, and the part is inlined into the SQL text.
    return scalar(store(), QStringLiteral("SELECT WH%1 FROM price WHERE PARTNUMBER = '%2'").arg(warehouse).arg(part)).toInt();
}

QString OrdersTest::snapshot()
{
    QString out;
    // Each query sorts on stable keys, so the same data gives the same text on every engine. The
    // settings column ORDER goes through the dialect's ident because ORDER is an SQL keyword.
    const QStringList queries{
        QStringLiteral("SELECT * FROM skltovar ORDER BY RECNO"),
        QStringLiteral("SELECT SUPPLIER, PARTNUMBER, WH0, WH1, WH2 FROM price ORDER BY SUPPLIER, PARTNUMBER"),
        QStringLiteral("SELECT * FROM preorder ORDER BY SALESMAN, PARTNUMBER"),
        QStringLiteral("SELECT COUNT(*) FROM operation"),
        QStringLiteral("SELECT %1 FROM settings").arg(store().dialect().ident(QStringLiteral("ORDER")))};
    for (const QString &sql : queries) {
        SqlQuery q(store(), sql);
        q.exec();
        // Each row becomes its values, each followed by '|', and then a newline.
        while (q.next()) {
            for (int i = 0; i < q.columnCount(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}
