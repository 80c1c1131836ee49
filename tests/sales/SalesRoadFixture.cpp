/*
 * Builds the shared fixture for the sales-road tests. SetUp writes fixed VAT, transport and
 * counter settings into the store. reserve inserts reserved stock units one row at a time, and
 * stateOf, textOf, dateOf and moneyOf each read one column of one unit back. snapshot turns the
 * unit table, the operation log and the settings counters into text, so a test can show that a
 * refused or failed action changed nothing. Every helper goes through store(), so SalesTest::SetUp
 * must have run and must not have skipped.
 */
#include "SalesRoadFixture.h"

#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"

// Every reservation in these tests is dated 01.12.2026, the same month that day() builds dates in.
const QDate SalesRoadTest::orderDate = QDate(2026, 12, 1);

void SalesRoadTest::SetUp()
{
    SalesTest::SetUp();
    // When the base fixture skips, the store must not be touched, so the settings below are not
    // written.
    if (IsSkipped())
        return;
    // TRANSPRASH_W_NDS 1200000 stands for 120.00 with VAT; at NDS 20 that is 100.00 without VAT.
    // Zeroing RASH_NAKL and CHEQUE makes the first note and the first cheque of a test number
    // 0001.
    store().execute(QStringLiteral("UPDATE settings SET NDS = 20, TRANSPRASH_W_NDS = 1200000, RASH_NAKL = 0, "
                                   "CHEQUE = 0"));
    // Мотор gets a 14-day term, so a note issued on day 5 is due on day 19.
    SqlQuery(store(), QStringLiteral("UPDATE clients SET KREDIT = 14 WHERE ID = :id"))
        .bind(QStringLiteral("id"), motor)
        .exec();
}

// Returns the new RECNOs in insertion order, one per unit. A count of zero or less returns an
// empty list and writes nothing.
QList<qint64> SalesRoadTest::reserve(qint64 client, qint64 order, const QDate &date, const QString &part,
                                     int n, const QString &priceCl, const QString &priceRozn)
{
    QList<qint64> out;
    // Each unit is its own row in state R, carrying the order, the client and a 10 % client
    // discount. The guide delivery date is two days after the order and the receipt note three
    // days before it.
    for (int i = 0; i < n; ++i)
        out << RowWriter::insertReturning(
            store(), QStringLiteral("skltovar"),
            {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
             {QStringLiteral("PARTNUMBER"), part},
             {QStringLiteral("GROUPCODE"), QStringLiteral("FILTERS")},
             {QStringLiteral("PARTNAME"), QStringLiteral("Деталь ") + part},
             {QStringLiteral("STATE"), QStringLiteral("R")},
             {QStringLiteral("SO_SKLADA"), QStringLiteral("WH0")},
             {QStringLiteral("CLIENT_NR"), client},
             {QStringLiteral("CLIENT_DISCOUNT"), 10},
             {QStringLiteral("ORDER_NR"), order},
             {QStringLiteral("ORDER_DATA"), date},
             {QStringLiteral("D_POSTAVKI_ORIENTIR"), date.addDays(2)},
             {QStringLiteral("MANAGER"), QStringLiteral("ivanov")},
             {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(Money::parse(QStringLiteral("50")))},
             {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(Money::parse(priceCl))},
             {QStringLiteral("PRICE_WO_NDS_ROZN"),
              QVariant::fromValue(Money::parse(priceRozn.isEmpty() ? priceCl : priceRozn))},
             {QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")},
             {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0007")},
             {QStringLiteral("PRIH_NAKL_DATA"), date.addDays(-3)},
             {QStringLiteral("PRIH_NAKL_SUPP"), QStringLiteral("A-77")},
             {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000042")}},
            QStringLiteral("RECNO"));
    return out;
}

namespace {
// Binds the RECNO, runs the query and steps onto its row. A missing unit records a test failure
// but still returns the query, so the caller reads from a query that has no current row.
SqlQuery &unitRow(SqlQuery &q, qint64 recno)
{
    q.bind(QStringLiteral("r"), recno).exec();
    EXPECT_TRUE(q.next()) << "unit " << recno;
    return q;
}
} // namespace

QString SalesRoadTest::stateOf(qint64 recno) { return textOf(recno, QStringLiteral("STATE")); }

QString SalesRoadTest::textOf(qint64 recno, const QString &column)
{
    // The column name is spliced into the SQL text, not bound, so it must be a real column of
    // skltovar.
    SqlQuery q(store(), QStringLiteral("SELECT %1 FROM skltovar WHERE RECNO = :r").arg(column));
    return unitRow(q, recno).text(column);
}

QDate SalesRoadTest::dateOf(qint64 recno, const QString &column)
{
    SqlQuery q(store(), QStringLiteral("SELECT %1 FROM skltovar WHERE RECNO = :r").arg(column));
    return unitRow(q, recno).date(column);
}

Money SalesRoadTest::moneyOf(qint64 recno, const QString &column)
{
    SqlQuery q(store(), QStringLiteral("SELECT %1 FROM skltovar WHERE RECNO = :r").arg(column));
    return unitRow(q, recno).money(column);
}

qint64 SalesRoadTest::units(const QString &where)
{
    return count(store(), QStringLiteral("skltovar"), where);
}

// Each row becomes its column values joined with '|', one line per row. The ORDER BY clauses keep
// the text stable, so two snapshots are equal only if no unit, log row or counter changed.
QString SalesRoadTest::snapshot()
{
    QString out;
    auto dump = [&](const QString &sql) {
        SqlQuery q(store(), sql);
        q.exec();
        while (q.next()) {
            for (int i = 0; i < q.columnCount(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    };
    dump(QStringLiteral("SELECT * FROM skltovar ORDER BY RECNO"));
    dump(QStringLiteral("SELECT MANAGER, OPERATION, PART_ID FROM operation ORDER BY PART_ID, OPERATION"));
    // The note and cheque counters are included, so a refused action that still took a number
    // would show up.
    dump(QStringLiteral("SELECT RASH_NAKL, CHEQUE FROM settings"));
    return out;
}
