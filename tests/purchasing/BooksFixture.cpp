/*
 * Builds the shared books fixture: an NDS setting of 20 and the suppliers AVT and ELT. Its helpers
 * insert stock units straight into skltovar and read single values back by SQL.
 */
#include "BooksFixture.h"

#include "store/RowWriter.h"
#include "store/Store.h"

void BooksTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    // The shown totals rely on this rate; for example, 20,00 of returned goods prints as 24,00.
    store().execute(QStringLiteral("UPDATE settings SET NDS = 20"));
    RowWriter::insert(store(), QStringLiteral("supplier"),
                      {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}, {QStringLiteral("NAME"), QStringLiteral("Автодеталь")}});
    RowWriter::insert(store(), QStringLiteral("supplier"),
                      {{QStringLiteral("SUPPLIER"), QStringLiteral("ELT")}, {QStringLiteral("NAME"), QStringLiteral("Электро")}});
}

qint64 BooksTest::unit(const QString &supplier, const QString &part, const char *price, const char *state,
                       const QString &group, const QString &invoice)
{
    // Returns the RECNO the database assigns. CLIENT_NR is 0, and the price is parsed from text
    // such as "10.00". The part name is "Деталь " plus the part, as the command output shows.
    return RowWriter::insertReturning(
        store(), QStringLiteral("skltovar"),
        {{QStringLiteral("SUPPLIER"), supplier},
         {QStringLiteral("PARTNUMBER"), part},
         {QStringLiteral("GROUPCODE"), group},
         {QStringLiteral("PARTNAME"), QStringLiteral("Деталь ") + part},
         {QStringLiteral("STATE"), QString::fromLatin1(state)},
         {QStringLiteral("CLIENT_NR"), 0},
         {QStringLiteral("PRIH_NAKL_SUPP"), invoice},
         {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(Money::parse(QString::fromLatin1(price)))}},
        QStringLiteral("RECNO"));
}

// The recno is spliced into the SQL as a number, and text() returns the single value of the query.
QString BooksTest::unitState(qint64 recno)
{
    return text(QStringLiteral("SELECT STATE FROM skltovar WHERE RECNO = %1").arg(recno));
}

QString BooksTest::text(const QString &sql) { return scalar(store(), sql); }
