/*
 * Gives every purchasing test the same starting shop on each store engine: settings, two suppliers
 * and three warehouses. It also provides helpers that write price rows and stock units and read
 * back stock and unit states. Derived fixtures call SetUp first and stop when the engine test was
 * skipped.
 */
#include "PurchasingFixture.h"

#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

void PurchasingTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    Store &s = store();
    // Fills the settings row the purchasing code reads: a 20 % NDS, a short name and a ZKPO code.
    s.execute(QStringLiteral("UPDATE settings SET NDS = 20, NAMESHORT = 'Деталикс', ZKPO = '12345678'"));
    for (auto [code, name] : {std::pair{"AVT", "Автотехника"}, std::pair{"ELT", "Электра"}})
        RowWriter::insert(s, QStringLiteral("supplier"),
                          {{QStringLiteral("SUPPLIER"), QString::fromUtf8(code)}, {QStringLiteral("NAME"), QString::fromUtf8(name)}});
    struct W { const char *id; int srok, prio; bool main; };
    // SROK is the warehouse's term in days and PRIORITET its priority; WH0 is the main one.
    for (const W &w : {W{"WH0", 1, 1, true}, W{"WH1", 3, 2, false}, W{"WH2", 7, 0, false}})
        RowWriter::insert(s, QStringLiteral("sklady"),
                          {{QStringLiteral("ID"), QString::fromLatin1(w.id)}, {QStringLiteral("SROK"), w.srok},
                           {QStringLiteral("PRIORITET"), w.prio}, {QStringLiteral("MAIN"), w.main}});
}

void PurchasingTest::priceRow(const QString &supplier, const QString &part, const QString &group,
                              const QString &name, int wh0, int wh1, const QString &cross)
{
    // ROZNICA is written as raw Money, 120000 ten-thousandths, which is 12.00. Stock goes into WH0
    // and WH1 only.
    RowWriter::insert(store(), QStringLiteral("price"),
                      {{QStringLiteral("SUPPLIER"), supplier}, {QStringLiteral("PARTNUMBER"), part},
                       {QStringLiteral("GROUPCODE"), group}, {QStringLiteral("PARTNAME"), name},
                       {QStringLiteral("CROSSNUMBER"), cross}, {QStringLiteral("ROZNICA"), qlonglong(120000)},
                       {QStringLiteral("WH0"), wh0}, {QStringLiteral("WH1"), wh1}});
}

qint64 PurchasingTest::unit(const QString &supplier, const QString &part, const QString &group, const QString &state,
                            qint64 client)
{
    // Returns the RECNO the store assigned to the new unit, so tests can address it later.
    return RowWriter::insertReturning(store(), QStringLiteral("skltovar"),
                                      {{QStringLiteral("SUPPLIER"), supplier}, {QStringLiteral("PARTNUMBER"), part},
                                       {QStringLiteral("GROUPCODE"), group}, {QStringLiteral("PARTNAME"), part},
                                       {QStringLiteral("STATE"), state}, {QStringLiteral("CLIENT_NR"), client}},
                                      QStringLiteral("RECNO"));
}

int PurchasingTest::stock(const QString &supplier, const QString &part, int warehouse)
{
    // The column is chosen by number, so warehouse 1 reads WH1. The helper returns -999 when no
    // price row matches.
    SqlQuery q(store(), QStringLiteral("SELECT WH%1 FROM price WHERE SUPPLIER = :s AND PARTNUMBER = :p").arg(warehouse));
    q.bind(QStringLiteral("s"), supplier).bind(QStringLiteral("p"), part).exec();
    return q.next() ? int(q.value(0).toLongLong()) : -999;
}

QString PurchasingTest::unitStates(const QString &where)
{
    // Joins the STATE letters in RECNO order, so "ZZW" means the first two units are in Z. A
    // non-empty where is appended as a WHERE clause.
    SqlQuery q(store(), QStringLiteral("SELECT STATE FROM skltovar%1 ORDER BY RECNO")
                            .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    q.exec();
    QString s;
    while (q.next())
        s += q.text(QStringLiteral("STATE"));
    return s;
}
