/*
 * Builders for catalogue fixtures, each inserting one row through RowWriter into the supplier,
 * cross, price or skltovar table. crossNr makes the group number that cross, price and skltovar
 * rows share. price adds a supplier offer with stock per warehouse. unit adds one stock item in a
 * given state.
 */
#pragma once

#include "store/Money.h"
#include "store/RowWriter.h"
#include "store/Store.h"

#include <array>

// Small builders for catalogue rows; every value not given is left blank.
namespace Fixture {

// Pads to ten digits with zeros: crossNr(1) is "0000000001".
inline QString crossNr(int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }

inline void supplier(Store &s, const QString &code, const QString &name)
{
    RowWriter::insert(s, QStringLiteral("supplier"), {{QStringLiteral("SUPPLIER"), code}, {QStringLiteral("NAME"), name}});
}

// Puts partNumber and its short form into group cross; rows given the same group are linked as one
// group.
inline void cross(Store &s, const QString &partNumber, const QString &shortNumber, const QString &cross)
{
    RowWriter::insert(s, QStringLiteral("cross"),
                      {{QStringLiteral("PARTNUMBER"), partNumber}, {QStringLiteral("SHORTPARTNUMBER"), shortNumber},
                       {QStringLiteral("CROSSNUMBER"), cross}});
}

// PRICE is the parsed purchase and ROZNICA twice it, so "50" gives 50 and 100; PARTNAME is "Деталь
// " plus the part number.
inline void price(Store &s, const QString &supplier, const QString &partNumber, const QString &group,
                  const QString &cross, const char *purchase, std::array<int, 9> wh = {})
{
    Row r = {{QStringLiteral("SUPPLIER"), supplier}, {QStringLiteral("PARTNUMBER"), partNumber},
             {QStringLiteral("GROUPCODE"), group}, {QStringLiteral("PARTNAME"), QStringLiteral("Деталь ") + partNumber},
             {QStringLiteral("CROSSNUMBER"), cross},
             {QStringLiteral("PRICE"), QVariant::fromValue(Money::parse(QString::fromLatin1(purchase)))},
             {QStringLiteral("ROZNICA"), QVariant::fromValue(Money::parse(QString::fromLatin1(purchase)) * 2)}};
    // Writes WH0 to WH8 from wh, all zero by default; {0, 3} sets WH1 to 3.
    for (int i = 0; i < 9; ++i)
        r.append({QStringLiteral("WH%1").arg(i), wh[size_t(i)]});
    RowWriter::insert(s, QStringLiteral("price"), r);
}

// STATE is written as given; CLIENT_NR defaults to 0.
inline void unit(Store &s, const QString &supplier, const QString &partNumber, const QString &group,
                 const QString &cross, const QString &state, qint64 client = 0)
{
    RowWriter::insert(s, QStringLiteral("skltovar"),
                      {{QStringLiteral("SUPPLIER"), supplier}, {QStringLiteral("PARTNUMBER"), partNumber},
                       {QStringLiteral("GROUPCODE"), group}, {QStringLiteral("PARTNAME"), QStringLiteral("Деталь")},
                       {QStringLiteral("STATE"), state}, {QStringLiteral("CROSSNUMBER"), cross},
                       {QStringLiteral("CLIENT_NR"), client}});
}

} // namespace Fixture
