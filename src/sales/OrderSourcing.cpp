#include "sales/OrderSourcing.h"

#include "store/ChangeFeed.h"
#include "store/OperationLog.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/UnitState.h"

#include <QMap>
#include <algorithm>

namespace {

// The mark of a retired price row: such rows are gone for every reader.

} // namespace

QString OrderSourcing::noMainText() { return QStringLiteral("Не задан главный склад поставщика!"); }

QString OrderSourcing::badWarehouseText(const QString &id)
{
    return QStringLiteral("Неверный код склада поставщика \"%1\": допустимы WH0 ... WH8.").arg(id);
}

int OrderSourcing::columnOf(const QString &id)
{
    if (id.size() != 3 || !id.startsWith(QLatin1String("WH")) || id[2] < QLatin1Char('0') || id[2] > QLatin1Char('8'))
        return -1;
    return id[2].digitValue();
}

OrderSourcing::OrderSourcing(Store &store, qint64 orderNr, const QDate &today, QString logManager)
    : m_store(store)
    , m_orderNr(orderNr)
    , m_today(today)
    , m_logManager(std::move(logManager))
{
    SqlQuery q(store, QStringLiteral("SELECT ID, SROK, PRIORITET, MAIN FROM sklady ORDER BY PRIORITET, ID"));
    q.exec();
    while (q.next()) {
        SupplierWarehouse w;
        w.id = q.text(QStringLiteral("ID")).trimmed();
        w.srok = int(q.integer(QStringLiteral("SROK")));
        w.prioritet = int(q.integer(QStringLiteral("PRIORITET")));
        w.main = q.logical(QStringLiteral("MAIN"));
        if (w.prioritet < 1 && !w.main)
            continue;
        // The ID names a price column in statements below, so only the nine known names pass.
        w.column = columnOf(w.id);
        if (w.column < 0)
            throw UserError(badWarehouseText(w.id));
        if (w.prioritet >= 1)
            m_byPriority << w;
        // Several marked main: the first by priority, then ID, which is the order read.
        if (w.main && !m_main)
            m_main = w;
    }
}

OrderSourcing::~OrderSourcing() = default;

std::optional<SourcePriceRow> OrderSourcing::priceRow(Store &store, const QString &supplier,
                                                      const QString &partNumber, const QString &groupCode)
{
    SqlQuery q(store, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, ROZNICA, "
                                     "WH0, WH1, WH2, WH3, WH4, WH5, WH6, WH7, WH8 FROM price "
                                     "WHERE SUPPLIER = :cSupplier AND PARTNUMBER = :sPart AND GROUPCODE = :sGroup "
                                     "AND (CROSSNUMBER IS NULL OR CROSSNUMBER <> :sRetired)"));
    q.bind(QStringLiteral("cSupplier"), supplier)
        .bind(QStringLiteral("sPart"), partNumber)
        .bind(QStringLiteral("sGroup"), groupCode)
        .bind(QStringLiteral("sRetired"), RetiredCross::number())
        .exec();
    if (!q.next())
        return std::nullopt;
    SourcePriceRow r;
    r.supplier = q.text(QStringLiteral("SUPPLIER"));
    r.partNumber = q.text(QStringLiteral("PARTNUMBER"));
    r.groupCode = q.text(QStringLiteral("GROUPCODE"));
    r.partName = q.text(QStringLiteral("PARTNAME"));
    r.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
    r.roznica = q.money(QStringLiteral("ROZNICA"));
    for (int i = 0; i < 9; ++i)
        r.stock[std::size_t(i)] = int(q.integer(QStringLiteral("WH%1").arg(i)));
    return r;
}

const SupplierWarehouse &OrderSourcing::choose(const std::array<int, 9> &stock) const
{
    for (const SupplierWarehouse &w : m_byPriority)
        if (stock[std::size_t(w.column)] > 0)
            return w;
    if (!m_main)
        throw UserError(noMainText());
    return *m_main;
}

QList<SourcedUnit> OrderSourcing::order(SourcePriceRow &row, const QString &partName, int count,
                                        const UnitOrderTerms &terms)
{
    if (!m_insert)
        m_insert = std::make_unique<SqlQuery>(
            m_store, QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, "
                                    "SO_SKLADA, PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_NR, CLIENT_DISCOUNT, "
                                    "ORDER_NR, ORDER_DATA, D_POSTAVKI_ORIENTIR, CROSSNUMBER, MANAGER) VALUES "
                                    "(:cSupplier, :sPart, :sGroup, :sName, :sState, :sSklad, :mRozn, :mCl, "
                                    ":iClient, :iDiscount, :iOrderNr, :dOrder, :dPostavki, :sCross, :sManager) "
                                    "RETURNING RECNO"));
    QList<SourcedUnit> units;
    QMap<int, int> taken; // price column -> units taken from it
    for (int i = 0; i < count; ++i) {
        const SupplierWarehouse &w = choose(row.stock);
        --row.stock[std::size_t(w.column)];
        ++taken[w.column];
        SourcedUnit u;
        u.warehouse = w.id;
        u.delivery = m_today.addDays(w.srok);
        SqlQuery &q = *m_insert;
        q.bind(QStringLiteral("cSupplier"), row.supplier)
            .bind(QStringLiteral("sPart"), row.partNumber)
            .bind(QStringLiteral("sGroup"), row.groupCode)
            .bind(QStringLiteral("sName"), partName)
            .bind(QStringLiteral("sState"), UnitState::letter(UnitState::State::ToOrder))
            .bind(QStringLiteral("sSklad"), w.id)
            .bind(QStringLiteral("mRozn"), terms.retailPrice)
            .bind(QStringLiteral("mCl"), terms.clientPrice)
            .bind(QStringLiteral("iClient"), terms.client)
            .bind(QStringLiteral("iDiscount"), terms.discount)
            .bind(QStringLiteral("iOrderNr"), m_orderNr)
            .bind(QStringLiteral("dOrder"), m_today)
            .bind(QStringLiteral("dPostavki"), u.delivery)
            .bind(QStringLiteral("sCross"), row.crossNumber)
            .bind(QStringLiteral("sManager"), terms.manager)
            .exec();
        if (!q.next())
            throw StoreError(QStringLiteral("Не получен номер новой единицы товара (skltovar.RECNO)"));
        u.recno = q.value(0).toLongLong();
        q.next();
        OperationLog::append(m_store, m_logManager, OperationLog::addOrder(m_orderNr, terms.client), u.recno);
        units << u;
    }
    if (!units.isEmpty())
        m_store.announce(ChangeTopic::client(terms.client));
    // One statement per warehouse: the stock column is decremented where it stands, never read and
    // written back, so a price import or another order in between loses nothing.
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        SqlQuery dec(m_store, QStringLiteral("UPDATE price SET WH%1 = COALESCE(WH%1, 0) - :iCount "
                                             "WHERE SUPPLIER = :cSupplier AND PARTNUMBER = :sPart "
                                             "AND GROUPCODE = :sGroup")
                                  .arg(it.key()));
        dec.bind(QStringLiteral("iCount"), it.value())
            .bind(QStringLiteral("cSupplier"), row.supplier)
            .bind(QStringLiteral("sPart"), row.partNumber)
            .bind(QStringLiteral("sGroup"), row.groupCode)
            .exec();
    }
    return units;
}
