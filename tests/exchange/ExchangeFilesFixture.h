/*
 * Seed helpers for the exchange file tests, each writing rows for the firm settings, warehouses,
 * suppliers, price list or stock units through RowWriter or SqlQuery. Two file helpers sit beside
 * them: cp1251Lines builds the bytes of a CR LF text file. loadUni runs a price import with the
 * options read from the file's own header.
 */
#pragma once

#include "ExchangeFixture.h"

#include "exchange/PriceImport.h"
#include "store/SqlQuery.h"

#include <QDir>

// The firm, warehouses, suppliers, groups, price rows and units the exchange file tests share.
namespace ExchangeFiles {

// No WHERE clause: every settings row gets the code, short name and own warehouse.
inline void setFirm(Store &s, const QString &code, const QString &name, const QString &ownWarehouse)
{
    SqlQuery(s, QStringLiteral("UPDATE settings SET ID = :id, NAMESHORT = :name, SKLAD = :sklad"))
        .bind(QStringLiteral("id"), code)
        .bind(QStringLiteral("name"), name)
        .bind(QStringLiteral("sklad"), ownWarehouse)
        .exec();
}

inline void addWarehouse(Store &s, const QString &id, const QString &city)
{
    RowWriter::insert(s, QStringLiteral("sklady"), {{QStringLiteral("ID"), id}, {QStringLiteral("GORODID"), city}});
}

inline void addSupplier(Store &s, const QString &code, bool show, const QString &name = QStringLiteral("Поставщик"))
{
    RowWriter::insert(s, QStringLiteral("supplier"),
                      {{QStringLiteral("SUPPLIER"), code}, {QStringLiteral("NAME"), name}, {QStringLiteral("SHOW"), show}});
}

// Plain C strings let tests list rows as brace initialisers; stock holds the quantities for WH0 to
// WH8, and a shorter list such as {0, 1} leaves the rest zero.
struct PriceRow
{
    const char *supplier, *part, *group, *name, *cross;
    const char *roznica;
    std::array<int, 9> stock;
};

inline void addPrice(Store &s, const PriceRow &p)
{
    // ROZNICA and PRICE both get the same parsed value.
    Row r{{QStringLiteral("SUPPLIER"), QString::fromUtf8(p.supplier)},
          {QStringLiteral("PARTNUMBER"), QString::fromUtf8(p.part)},
          {QStringLiteral("GROUPCODE"), QString::fromUtf8(p.group)},
          {QStringLiteral("PARTNAME"), QString::fromUtf8(p.name)},
          {QStringLiteral("CROSSNUMBER"), QString::fromUtf8(p.cross)},
          {QStringLiteral("ROZNICA"), QVariant::fromValue(Money::parse(QString::fromLatin1(p.roznica)))},
          {QStringLiteral("PRICE"), QVariant::fromValue(Money::parse(QString::fromLatin1(p.roznica)))}};
    // Column WH<n> gets stock[n].
    for (int n = 0; n < 9; ++n)
        r.append({QStringLiteral("WH%1").arg(n), p.stock[size_t(n)]});
    RowWriter::insert(s, QStringLiteral("price"), r);
}

inline void addUnit(Store &s, const char *supplier, const char *part, const char *group, const char *name,
                    const char *state)
{
    RowWriter::insert(s, QStringLiteral("skltovar"),
                      {{QStringLiteral("SUPPLIER"), QString::fromUtf8(supplier)},
                       {QStringLiteral("PARTNUMBER"), QString::fromUtf8(part)},
                       {QStringLiteral("GROUPCODE"), QString::fromUtf8(group)},
                       {QStringLiteral("PARTNAME"), QString::fromUtf8(name)},
                       {QStringLiteral("STATE"), QString::fromLatin1(state)}});
}

// Text given in UTF-8, lines ended by CR LF, as the Windows-1251 bytes a file must hold.
inline QByteArray cp1251Lines(const QStringList &lines)
{
    // Every line, the last included, ends with CR LF; an empty list gives empty bytes.
    QByteArray out;
    for (const QString &l : lines)
        out += cp1251(l) + "\r\n";
    return out;
}

// Loads a UNI file as the price import window does with the file's own values.
inline PriceImportResult loadUni(Store &s, const QString &file, const QString &errorLog,
                                 int sliceLines = PriceImportOptions().sliceLines)
{
    // The base listener with no overrides, so its own answers are used for any question.
    PriceImportListener listener;
    PriceImport import(s, listener);
    // inspect reads the header so the options below carry the file's supplier name, coefficient
    // and price date.
    const UniFileInfo info = PriceImport::inspect(s, file);
    PriceImportOptions o;
    o.file = file;
    o.supplierName = info.header.name;
    o.coefficient = info.coefficient;
    o.priceDate = info.priceDate;
    o.errorLog = errorLog;
    // sliceLines defaults to a default PriceImportOptions' value, so only callers that pass it
    // differ from a default import.
    o.sliceLines = sliceLines;
    return import.run(o);
}

} // namespace ExchangeFiles
