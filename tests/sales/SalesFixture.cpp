/*
 * Builds the shop every SalesTest starts from and supplies helpers that read it back: three priced
 * parts and two queries on the discount and skltovar tables. SetUp writes settings, suppliers,
 * groups, clients and one discount row directly through RowWriter, so the tests depend only on
 * these rows.
 */
#include "SalesFixture.h"

#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

void SalesTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    Store &s = store();
    // The header's caps are each group's discount less this limit, floored at 0: 30 − 5 = 25, 27 −
    // 5 = 22, 20 − 5 = 15, and 3 − 5 gives 0.
    s.execute(QStringLiteral("UPDATE settings SET DISCOUNTLIMIT = 5, ID = 'DTX', NAMESHORT = 'Деталикс'"));
    for (auto [code, name] : {std::pair{"AVT", "Автотехника"}, std::pair{"ELT", "Электра"}})
        RowWriter::insert(s, QStringLiteral("supplier"),
                          {{QStringLiteral("SUPPLIER"), QString::fromUtf8(code)}, {QStringLiteral("NAME"), QString::fromUtf8(name)}});
    struct G { const char *code, *supplier, *name; int discount; };
    // Groups are keyed by code and supplier, so FILTERS exists under both suppliers with different
    // discounts.
    for (const G &g : {G{"FILTERS", "AVT", "Фильтры", 30}, G{"BRAKES", "AVT", "Тормоза", 27},
                       G{"LAMPS", "AVT", "Лампы", 3}, G{"FILTERS", "ELT", "Фильтры ELT", 20}})
        RowWriter::insert(s, QStringLiteral("groups"),
                          {{QStringLiteral("CODE"), QString::fromUtf8(g.code)}, {QStringLiteral("SUPPLIER"), QString::fromUtf8(g.supplier)},
                           {QStringLiteral("NAME"), QString::fromUtf8(g.name)}, {QStringLiteral("DISCOUNT"), g.discount}});
    // Returns the generated ID, which the tests keep as the client number.
    auto client = [&](const char *name, const char *type) {
        return RowWriter::insertReturning(s, QStringLiteral("clients"),
                                          {{QStringLiteral("NAME"), QString::fromUtf8(name)},
                                           {QStringLiteral("TYPE"), QString::fromUtf8(type)}},
                                          QStringLiteral("ID"));
    };
    motor = client("Мотор", "СТО");
    partner = client("Магистраль", "Партнер");
    person = client("Иванов", "Частное лицо");
    // The only discount row: 10 % for motor on AVT filters; partner and person have none.
    RowWriter::insert(s, QStringLiteral("discount"),
                      {{QStringLiteral("CLIENT"), motor}, {QStringLiteral("CODE"), QStringLiteral("FILTERS")},
                       {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}, {QStringLiteral("NAME"), QStringLiteral("Фильтры")},
                       {QStringLiteral("DISCOUNT"), 10}});
}

PriceLine SalesTest::oilFilter()
{
    // The retail price has a third decimal, which the basket rounds to 120.35.
    return {QStringLiteral("AVT"), QStringLiteral("W712"), QStringLiteral("FILTERS"), QStringLiteral("Автотехника"),
            QStringLiteral("Фильтр масляный"), Money::parse(QStringLiteral("120.345"))};
}

PriceLine SalesTest::brakePads()
{
    return {QStringLiteral("AVT"), QStringLiteral("GDB1330"), QStringLiteral("BRAKES"), QStringLiteral("Автотехника"),
            QStringLiteral("Колодки тормозные"), Money::parse(QStringLiteral("800"))};
}

PriceLine SalesTest::lamp()
{
    return {QStringLiteral("AVT"), QStringLiteral("H7"), QStringLiteral("LAMPS"), QStringLiteral("Автотехника"),
            QStringLiteral("Лампа H7"), Money::parse(QStringLiteral("15.50"))};
}

int SalesTest::storedDiscount(qint64 client, const char *code, const char *supplier)
{
    SqlQuery q(store(), QStringLiteral("SELECT DISCOUNT FROM discount WHERE CLIENT = :c AND CODE = :g AND SUPPLIER = :s"));
    q.bind(QStringLiteral("c"), client).bind(QStringLiteral("g"), QString::fromUtf8(code)).bind(QStringLiteral("s"), QString::fromUtf8(supplier)).exec();
    // -1 stands for no row, distinct from a stored 0.
    return q.next() ? int(q.integer(QStringLiteral("DISCOUNT"))) : -1;
}

QString SalesTest::states(qint64 client)
{
    // Concatenates the STATE letters of the client's units in RECNO order, e.g. NNKN for four
    // units, so one string comparison checks every unit.
    SqlQuery q(store(), QStringLiteral("SELECT STATE FROM skltovar WHERE CLIENT_NR = :c ORDER BY RECNO"));
    q.bind(QStringLiteral("c"), client).exec();
    QString s;
    while (q.next())
        s += q.text(QStringLiteral("STATE"));
    return s;
}
