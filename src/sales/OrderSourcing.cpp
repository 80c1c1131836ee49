/*
 * Orders units for clients or for stock from the supplier warehouses listed in `sklady`, writing
 * them to `skltovar`, logging each one and lowering the stock of the price row. The constructor
 * reads the warehouses once into a list in priority order and an optional main warehouse. choose()
 * walks that list against a row's stock array, and orderAll() calls it for every unit, then runs
 * one INSERT ... RETURNING, one log append and one UPDATE of `price`. order() is orderAll() with a
 * single request, and priceRow() and readPriceRow() build the SourcePriceRow whose stock
 * orderAll() lowers in memory while it plans.
 */
#include "sales/OrderSourcing.h"

#include "store/ChangeFeed.h"
#include "store/OperationLog.h"
#include "store/RecnoChunks.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/UnitState.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

// The mark of a retired price row: such rows are gone for every reader.

} // namespace

QString OrderSourcing::noMainText() { return QStringLiteral("Не задан главный склад поставщика!"); }

QString OrderSourcing::badWarehouseText(const QString &id)
{
    return QStringLiteral("Неверный код склада поставщика \"%1\": допустимы WH0 ... WH8.").arg(id);
}

// Only exactly three characters pass: "WH" and a digit from 0 to 8. So "WH3" gives 3, while "WH9",
// "wh3" or "WH03" give -1, and the digit is the index of the price column WH0 ... WH8.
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
    // The ORDER BY fixes the order of m_byPriority, which choose() depends on, and decides which
    // of several main warehouses is taken.
    SqlQuery q(store, QStringLiteral("SELECT ID, SROK, PRIORITET, MAIN FROM sklady ORDER BY PRIORITET, ID"));
    q.exec();
    while (q.next()) {
        SupplierWarehouse w;
        w.id = q.text(QStringLiteral("ID")).trimmed();
        w.srok = int(q.integer(QStringLiteral("SROK")));
        w.prioritet = int(q.integer(QStringLiteral("PRIORITET")));
        w.main = q.logical(QStringLiteral("MAIN"));
        // Such rows are skipped before their ID is checked, so a bad ID on a warehouse that takes
        // no part is not refused.
        if (w.prioritet < 1 && !w.main)
            continue;
        // The ID names a price column in statements below, so only the nine known names pass.
        w.column = columnOf(w.id);
        if (w.column < 0)
            throw UserError(badWarehouseText(w.id));
        // A main warehouse with priority 0 lands only in m_main. For example, WH1 with priority 1
        // and WH2 with priority 0 and main give a list of [WH1] and a fallback of WH2.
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
    // A NULL CROSSNUMBER has to be allowed on its own because `<>` against NULL would drop the
    // row. Only the first matching row is returned, and std::nullopt is returned when there is
    // none.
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
    return readPriceRow(q);
}

SourcePriceRow OrderSourcing::readPriceRow(const SqlQuery &q)
{
    SourcePriceRow r;
    r.supplier = q.text(QStringLiteral("SUPPLIER"));
    r.partNumber = q.text(QStringLiteral("PARTNUMBER"));
    r.groupCode = q.text(QStringLiteral("GROUPCODE"));
    r.partName = q.text(QStringLiteral("PARTNAME"));
    r.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
    r.roznica = q.money(QStringLiteral("ROZNICA"));
    // Index i is filled from column WH<i>, so an index into the array equals the column number
    // that columnOf() gives for a warehouse.
    for (int i = 0; i < 9; ++i)
        r.stock[std::size_t(i)] = int(q.integer(QStringLiteral("WH%1").arg(i)));
    return r;
}

const SupplierWarehouse &OrderSourcing::choose(const std::array<int, 9> &stock) const
{
    // Stock is read at the moment of the call. With stock WH1 = 0 and WH3 = 2 and a list of [WH1,
    // WH3], this returns WH3.
    for (const SupplierWarehouse &w : m_byPriority)
        if (stock[std::size_t(w.column)] > 0)
            return w;
    // If no listed warehouse has stock, the main one is returned even when its own stock is zero
    // or below. That is how stock goes negative there.
    if (!m_main)
        throw UserError(noMainText());
    return *m_main;
}

QList<SourcedUnit> OrderSourcing::order(SourcePriceRow &row, const QString &partName, int count,
                                        const UnitOrderTerms &terms)
{
    // result is sized to the number of requests, so there is always one list here, holding this
    // request's units.
    return orderAll({Request{&row, partName, count, terms}}).value(0);
}

QList<QList<SourcedUnit>> OrderSourcing::orderAll(const QList<Request> &requests)
{
    using C = BoundRows::Column;
    using T = ColumnType;
    BoundRows units(m_store,
                    {C{QStringLiteral("SUPPLIER"), T::Text}, C{QStringLiteral("PARTNUMBER"), T::Text},
                     C{QStringLiteral("GROUPCODE"), T::Text}, C{QStringLiteral("PARTNAME"), T::Text},
                     C{QStringLiteral("STATE"), T::Text}, C{QStringLiteral("SO_SKLADA"), T::Text},
                     C{QStringLiteral("PRICE_WO_NDS_ROZN"), T::Money},
                     C{QStringLiteral("PRICE_WO_NDS_CL"), T::Money}, C{QStringLiteral("CLIENT_NR"), T::Long},
                     C{QStringLiteral("CLIENT_DISCOUNT"), T::Long}, C{QStringLiteral("ORDER_NR"), T::Long},
                     C{QStringLiteral("ORDER_DATA"), T::Date},
                     C{QStringLiteral("D_POSTAVKI_ORIENTIR"), T::Date},
                     C{QStringLiteral("CROSSNUMBER"), T::Text}, C{QStringLiteral("MANAGER"), T::Text}});
    // Units of one request and warehouse are alike; the inserted rows come back keyed by what tells them
    // apart, as neither engine promises RETURNING rows in the order of the SELECT.
    auto keyOf = [](const QString &supplier, const QString &part, const QString &group, const QString &sklad,
                    qint64 client, qint64 price, qint64 discount, const QString &manager) {
        return QStringList{supplier,
                           part,
                           group,
                           sklad,
                           QString::number(client),
                           QString::number(price),
                           QString::number(discount),
                           manager}
            .join(QChar(0x1f));
    };
    // Units that share a key are interchangeable, so each returned RECNO is handed to the first
    // unit of that key still waiting.
    QHash<QString, QList<QPair<int, int>>> pending; // key -> (request, unit) waiting for a RECNO
    QList<QList<SourcedUnit>> result(requests.size());
    // Stock decrements per price row and warehouse column, summed over requests that share a row.
    QMap<QStringList, std::array<int, 9>> taken;
    QSet<qint64> clients;
    for (int r = 0; r < requests.size(); ++r) {
        const Request &q = requests[r];
        SourcePriceRow &row = *q.row;
        // Two requests with the same supplier, part and group add into one array, which becomes
        // one row of the stock update.
        std::array<int, 9> &dec = taken[{row.supplier, row.partNumber, row.groupCode}];
        for (int i = 0; i < q.count; ++i) {
            // choose() sees the stock already lowered by earlier units, including units of other
            // requests that point to the same SourcePriceRow. With WH1 at 2 and a count of 3, two
            // units come from WH1 and the third from the next warehouse in the list or from main.
            const SupplierWarehouse &w = choose(row.stock);
            --row.stock[std::size_t(w.column)];
            ++dec[std::size_t(w.column)];
            SourcedUnit u;
            u.warehouse = w.id;
            // The delivery date is today plus the SROK of the chosen warehouse.
            u.delivery = m_today.addDays(w.srok);
            units.append({row.supplier, row.partNumber, row.groupCode, q.partName,
                          UnitState::letter(UnitState::State::ToOrder), w.id,
                          QVariant::fromValue(q.terms.retailPrice), QVariant::fromValue(q.terms.clientPrice),
                          q.terms.client, q.terms.discount, m_orderNr, m_today, u.delivery, row.crossNumber,
                          q.terms.manager});
            // The price enters the key as its stored integer form, and after RETURNING it is read
            // back the same way so both keys match.
            pending[keyOf(row.supplier, row.partNumber, row.groupCode, w.id, q.terms.client,
                          q.terms.clientPrice.toStore().toLongLong(), q.terms.discount, q.terms.manager)]
                .append({r, int(result[r].size())});
            result[r] << u;
        }
        // Only clients who actually got units are announced later.
        if (q.count > 0)
            clients.insert(q.terms.client);
    }
    // With no units no statement runs, and each request keeps an empty list.
    if (units.isEmpty())
        return result;

    const QString columns = QStringLiteral("SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, SO_SKLADA, "
                                           "PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_NR, CLIENT_DISCOUNT, "
                                           "ORDER_NR, ORDER_DATA, D_POSTAVKI_ORIENTIR, CROSSNUMBER, MANAGER");
    SqlQuery insert(m_store,
                    QStringLiteral("INSERT INTO skltovar (%1) SELECT %1 FROM (%2) v "
                                   "RETURNING RECNO, SUPPLIER, PARTNUMBER, GROUPCODE, SO_SKLADA, "
                                   "CLIENT_NR, PRICE_WO_NDS_CL, CLIENT_DISCOUNT, MANAGER")
                        .arg(columns, units.select()));
    units.bind(insert);
    insert.exec();
    QList<QPair<qint64, QString>> logged;
    while (insert.next()) {
        const QString key =
            keyOf(insert.text(QStringLiteral("SUPPLIER")), insert.text(QStringLiteral("PARTNUMBER")),
                  insert.text(QStringLiteral("GROUPCODE")), insert.text(QStringLiteral("SO_SKLADA")),
                  insert.integer(QStringLiteral("CLIENT_NR")),
                  insert.money(QStringLiteral("PRICE_WO_NDS_CL")).toStore().toLongLong(),
                  insert.integer(QStringLiteral("CLIENT_DISCOUNT")), insert.text(QStringLiteral("MANAGER")));
        // An unknown key creates an empty list here, so both an unknown key and a key whose units
        // are all used end in the error.
        QList<QPair<int, int>> &waiting = pending[key];
        if (waiting.isEmpty())
            throw StoreError(QStringLiteral("Не получен номер новой единицы товара (skltovar.RECNO)"));
        const auto [r, i] = waiting.takeFirst();
        const qint64 recno = insert.integer(QStringLiteral("RECNO"));
        result[r][i].recno = recno;
        logged.append({recno, OperationLog::addOrder(m_orderNr, requests[r].terms.client)});
    }
    // This catches an insert that returned fewer rows than the units planned.
    if (logged.size() != units.size())
        throw StoreError(QStringLiteral("Не получен номер новой единицы товара (skltovar.RECNO)"));
    // Logged in the order the units were planned, as when they were written one by one.
    std::sort(logged.begin(), logged.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    OperationLog::appendEach(m_store, m_logManager, logged);
    // Each client is announced once after the log is written, however many units or requests they
    // had.
    for (qint64 client : clients)
        m_store.announce(ChangeTopic::client(client));

    // The stock columns are decremented where they stand, never read and written back, so a price import
    // or another order in between loses nothing; a column no unit was taken from keeps even its blank.
    std::array<bool, 9> used{};
    BoundRows dec(m_store,
                  {C{QStringLiteral("S"), T::Text}, C{QStringLiteral("P"), T::Text},
                   C{QStringLiteral("G"), T::Text}, C{QStringLiteral("D0"), T::Long},
                   C{QStringLiteral("D1"), T::Long}, C{QStringLiteral("D2"), T::Long},
                   C{QStringLiteral("D3"), T::Long}, C{QStringLiteral("D4"), T::Long},
                   C{QStringLiteral("D5"), T::Long}, C{QStringLiteral("D6"), T::Long},
                   C{QStringLiteral("D7"), T::Long}, C{QStringLiteral("D8"), T::Long}},
                  QStringLiteral("drows"));
    // There is one row of decrements for each distinct price row, with D0 ... D8 holding the units
    // taken from each column.
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        QVariantList values{it.key().value(0), it.key().value(1), it.key().value(2)};
        for (std::size_t c = 0; c < 9; ++c) {
            values << it.value()[c];
            used[c] = used[c] || it.value()[c] > 0;
        }
        dec.append(values);
    }
    QStringList sets;
    for (int c = 0; c < 9; ++c)
        if (used[std::size_t(c)])
            sets << QStringLiteral("WH%1 = CASE WHEN v.D%1 = 0 THEN WH%1 ELSE COALESCE(WH%1, 0) - v.D%1 END")
                        .arg(c);
    // The derived table is joined on supplier, part and group, so each price row is lowered once
    // by its summed counts.
    SqlQuery update(m_store,
                    QStringLiteral("UPDATE price SET %1 FROM (%2) v WHERE price.SUPPLIER = v.S "
                                   "AND price.PARTNUMBER = v.P AND price.GROUPCODE = v.G")
                        .arg(sets.join(QStringLiteral(", ")), dec.select()));
    dec.bind(update);
    update.exec();
    return result;
}
