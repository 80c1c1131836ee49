/*
 * Maps the key names a printing window binds to their types, and holds one or more statement
 * variants for each data-module query, each variant needing a fixed set of keys. parseKey turns
 * typed text into the key's type. open picks the first variant of the named query, in table order,
 * whose keys are all in the map, binds only those keys and reads the rows into ReportData. Keys
 * beyond a variant's set are ignored, so a caller can pass every key it has.
 */
#include "documents/DocumentQueries.h"

#include "store/SqlQuery.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QDate>

namespace {

using DocumentQueries::KeyType;

// One entry of the key table: the name as bound in the statements, and the type that parseKey
// converts its text to.
struct Key
{
    const char *name;
    KeyType type;
};

// Note and cheque numbers are text columns, whatever the prefix of the name the window binds them by.
constexpr Key keys[] = {
    {"iClientID", KeyType::Integer},  {"iOrderNr", KeyType::Integer},     {"iOrderDt", KeyType::Date},
    {"sRashNaklNum", KeyType::Text},  {"iRashNaklNum", KeyType::Text},    {"dRashNaklData", KeyType::Date},
    {"sState", KeyType::Text},        {"sRashNakl", KeyType::Text},       {"dOplCl", KeyType::Date},
    {"sChequeNr", KeyType::Text},     {"cSupplier", KeyType::Text},       {"sPrihNaklType", KeyType::Text},
    {"sPrihNaklNum", KeyType::Text},  {"dPrihNaklData", KeyType::Date},   {"cType", KeyType::Text},
    {"cNum", KeyType::Text},          {"dDate", KeyType::Date},           {"cDocType", KeyType::Text},
    {"cDocNum", KeyType::Text},       {"dDocData", KeyType::Date},
};

// Linear scan with an exact, case-sensitive comparison. Returns a pointer into the static table,
// or null for a name not listed.
const Key *findKey(const QString &name)
{
    for (const Key &k : keys)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// One statement for a query name. Several entries can share a name, and open tries them in the
// order the table lists them. Every name in keys must be present in the given map for the
// statement to run.
struct Variant
{
    const char *query;
    QStringList keys;
    const char *sql;
};

// The lines of a sales document: one per part and price, with the count of its units.
#define SALES_COLUMNS                                                                                        \
    "PARTNUMBER, PARTNAME, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_DISCOUNT, "                            \
    "PRICE_WO_NDS_CL * COUNT(*) AS SUMMA, COUNT(*) AS PARTCOUNT FROM skltovar "
// Grouping by every non-aggregate column turns the units of one part at one price and discount
// into a single line, so a part sold at two prices gives two lines.
#define SALES_GROUP_BY " GROUP BY PARTNUMBER, PARTNAME, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_DISCOUNT"
#define BY_PART " ORDER BY PARTNUMBER, PARTNAME"
#define TAX_LINES                                                                                            \
    "SELECT PARTNUMBER, PARTNAME, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, "                                      \
    "PRICE_WO_NDS_ROZN * COUNT(*) AS SUM_WO_NDS, PRICE_WO_NDS_CL * COUNT(*) AS CL_SUM_WO_NDS, "              \
    "COUNT(*) AS PARTCOUNT FROM skltovar "
// Tax lines group without the discount column, so units that differ only in discount merge into
// one line.
#define TAX_GROUP " GROUP BY PARTNUMBER, PARTNAME, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL" BY_PART
// Expects the preceding text to end with the FROM clause and a trailing space, as TAX_LINES and
// SALES_COLUMNS do.
#define BY_NOTE "WHERE RASH_NAKL_NUM = :sRashNaklNum AND D_POLUCHENIA_CL = :dRashNaklData AND STATE = :sState"

// Builds a QStringList from Latin-1 literals for the key lists in the variant table.
QStringList list(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// Built once on first call and kept for the program's life. Order matters: when queryInvoice1 is
// given both an order number and a note, the order variant comes first and is the one used.
const QList<Variant> &variants()
{
    static const QList<Variant> v = {
        {"queryInvoice", list({"iClientID"}),
         "SELECT s.*, c.ID AS CL_ID, c.NAME AS CL_NAME, c.TYPE AS CL_TYPE, c.CONTACTER AS CL_CONTACTER, "
         "c.ADDRESS AS CL_ADDRESS, c.PHONES AS CL_PHONES, c.FAX AS CL_FAX, c.COD_NDS AS CL_COD_NDS, "
         "c.COD_SVID AS CL_COD_SVID, c.KREDIT AS CL_KREDIT "
         "FROM settings s, clients c WHERE c.ID = :iClientID"},
        {"queryInvoice1", list({"iOrderNr", "iOrderDt"}),
         "SELECT " SALES_COLUMNS
         "WHERE ORDER_NR = :iOrderNr AND ORDER_DATA = :iOrderDt AND STATE IN ('W', 'Z', 'R')"
         SALES_GROUP_BY BY_PART},
        {"queryInvoice1", list({"sRashNaklNum", "dRashNaklData", "sState"}),
         "SELECT " SALES_COLUMNS BY_NOTE SALES_GROUP_BY BY_PART},
        {"queryRashNakl", list({"iRashNaklNum", "dRashNaklData", "sState"}),
         "SELECT RASH_NAKL_NUM, " SALES_COLUMNS
         "WHERE RASH_NAKL_NUM = :iRashNaklNum AND D_POLUCHENIA_CL = :dRashNaklData AND STATE = :sState"
         SALES_GROUP_BY ", RASH_NAKL_NUM" BY_PART},
        {"queryNalogNakl", list({"sRashNaklNum", "dRashNaklData", "sState"}), TAX_LINES BY_NOTE TAX_GROUP},
        {"queryNalogNakl", list({"sRashNakl", "dOplCl"}),
         TAX_LINES "WHERE RASH_NAKL_NUM = :sRashNakl AND D_OPLATY_CL = :dOplCl AND STATE = 'O'" TAX_GROUP},
        {"queryNalogNakl", list({"sChequeNr", "dOplCl"}),
         TAX_LINES "WHERE CHEQUE_NR = :sChequeNr AND D_OPLATY_CL = :dOplCl AND STATE = 'N'" TAX_GROUP},
        {"queryCheque", list({"sChequeNr", "dOplCl"}),
         "SELECT CHEQUE_NR, " SALES_COLUMNS
         "WHERE CHEQUE_NR = :sChequeNr AND D_OPLATY_CL = :dOplCl AND STATE = 'N'"
         SALES_GROUP_BY ", CHEQUE_NR" BY_PART},
        {"queryPrihNaklHead", list({"cSupplier"}),
         "SELECT s.*, c.NAME AS CL_NAME, c.ADDRESS AS CL_ADDRESS, "
         "'(' || COALESCE(c.PREFIX, '') || ') ' || COALESCE(c.PHONE, '') || ', ' || COALESCE(c.FAX, '') "
         "AS CL_PHONES, c.IPN AS CL_COD_NDS, c.SVIDOCTVO AS CL_COD_SVID "
         "FROM settings s, supplier c WHERE c.SUPPLIER = :cSupplier"},
        {"queryPrihNaklBody", list({"sPrihNaklType", "sPrihNaklNum", "dPrihNaklData"}),
         "SELECT PARTNUMBER, PARTNAME, PRICE_WO_NDS, PRICE_WO_NDS * PARTCOUNT AS SUMMA, PARTCOUNT "
         "FROM prihtovar WHERE PRIH_NAKL_TYPE = :sPrihNaklType AND PRIH_NAKL_NUM = :sPrihNaklNum "
         "AND PRIH_NAKL_DATA = :dPrihNaklData ORDER BY PARTNUMBER, GROUPCODE"},
        {"queryVozvNaklBody", list({"cType", "cNum", "dDate"}),
         "SELECT PARTNUMBER, PARTNAME, PRICE_WO_NDS_VHOD, PRIH_NAKL_SUPP, "
         "PRICE_WO_NDS_VHOD * COUNT(*) AS SUMMA, COUNT(*) AS PARTCOUNT FROM skltovar "
         "WHERE VOZV_NAKL_TYPE = :cType AND VOZV_NAKL_NUM = :cNum AND VOZV_NAKL_DATA = :dDate "
         "GROUP BY PARTNUMBER, PARTNAME, PRICE_WO_NDS_VHOD, PRIH_NAKL_SUPP"
         // The export file lists these lines too: the order is total, so both engines write the same bytes.
         " ORDER BY PARTNUMBER, PARTNAME, PRICE_WO_NDS_VHOD, PRIH_NAKL_SUPP"},
    };
    return v;
}

} // namespace

// Names in the order of the key table.
QStringList DocumentQueries::keyNames()
{
    QStringList out;
    for (const Key &k : keys)
        out << QString::fromLatin1(k.name);
    return out;
}

bool DocumentQueries::isKey(const QString &name) { return findKey(name) != nullptr; }

// Unknown names fail before any conversion. Integers are trimmed and parsed as 64-bit, so "0001"
// becomes 1, while text keys come back as typed and keep their leading zeros. A date is tried in
// the store's own format first, then as ISO on the trimmed text.
QVariant DocumentQueries::parseKey(const QString &name, const QString &text)
{
    const Key *key = findKey(name);
    if (!key)
        throw UserError(QStringLiteral("Неизвестный параметр запроса: %1").arg(name));
    switch (key->type) {
    case KeyType::Integer: {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw UserError(QStringLiteral("%1: ожидается целое число, получено \"%2\"").arg(name, text));
        return v;
    }
    case KeyType::Date: {
        QDate d = StoreDates::parse(text);
        if (!d.isValid())
            d = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!d.isValid())
            throw UserError(QStringLiteral("%1: ожидается дата дд.мм.гггг, получено \"%2\"").arg(name, text));
        return d;
    }
    case KeyType::Text:
        break;
    }
    // Text keys reach here untouched, surrounding spaces included.
    return text;
}

ReportData DocumentQueries::open(Store &store, const QString &queryName, const QVariantMap &given)
{
    // Collects the key list of each variant of this name that lacked a key. It becomes the error
    // text if no variant runs.
    QStringList wanted;
    for (const Variant &v : variants()) {
        if (queryName != QLatin1String(v.query))
            continue;
        // Example: queryNalogNakl with only dOplCl given fails all three of its variants, and the
        // error lists all three key sets as alternatives.
        bool complete = true;
        for (const QString &k : v.keys)
            complete = complete && given.contains(k);
        if (!complete) {
            wanted << v.keys.join(QStringLiteral(", "));
            continue;
        }
        SqlQuery q(store, QString::fromUtf8(v.sql));
        for (const QString &k : v.keys) {
            const QVariant value = given.value(k);
            // Dates go through the QDate overload of bind rather than the generic QVariant one.
            if (value.metaType().id() == QMetaType::QDate)
                q.bind(k, value.toDate());
            else
                q.bind(k, value);
        }
        // An error raised by exec leaves this function before any rows are read.
        q.exec();
        return ReportData::fromQuery(q);
    }
    // Empty only when no variant carries this name at all, as opposed to one whose keys were
    // incomplete.
    if (wanted.isEmpty())
        throw UserError(QStringLiteral("Неизвестный запрос %1").arg(queryName));
    throw UserError(QStringLiteral("Для запроса %1 задайте параметры: %2")
                        .arg(queryName, wanted.join(QStringLiteral(" или "))));
}
