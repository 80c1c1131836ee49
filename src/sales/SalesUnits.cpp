/*
 * Reads client payment terms and stock unit rows from the store, and normalises the keys that
 * sales documents are matched by. findClient runs one parameterised query per call, and client
 * turns a missing row into a refusal. documentNumber pads purely numeric input to four digits.
 * unitColumns and readUnits belong together, because readUnits reads every column by the name
 * unitColumns selects; units joins both to a RECNO list condition. Nothing is kept between calls;
 * each function queries the store it is given.
 */
#include "sales/SalesUnits.h"

#include "store/RecnoChunks.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <algorithm>

namespace SalesUnits {

QString clientNotFound(qint64 id) { return QStringLiteral("Клиент №%1 не найден").arg(id); }

// Callers that cannot go on without the client use this; the message names the id that was asked
// for.
ClientTerms client(Store &store, qint64 id)
{
    const std::optional<ClientTerms> t = findClient(store, id);
    if (!t)
        throw UserError(clientNotFound(id));
    return *t;
}

std::optional<ClientTerms> findClient(Store &store, qint64 id)
{
    // The ID > 0 condition means id 0 or any negative id never matches, so findClient returns
    // nullopt for them and client() throws.
    SqlQuery q(store, QStringLiteral("SELECT ID, TYPE, KREDIT FROM clients WHERE ID = :id AND ID > 0"));
    q.bind(QStringLiteral("id"), id).exec();
    if (!q.next())
        return std::nullopt;
    ClientTerms t;
    t.id = id;
    t.type = q.text(QStringLiteral("TYPE"));
    // The issued state depends only on the client type read just above, so it is derived here once
    // rather than by each caller.
    t.issued = UnitState::issuedStateFor(t.type);
    // A blank term is no deferral at all: the goods are due on the day they are issued.
    t.kredit = q.isNull(QStringLiteral("KREDIT")) ? 0 : int(q.integer(QStringLiteral("KREDIT")));
    return t;
}

// Only ASCII digits count as numeric, so digits from other scripts, spaces inside or letters leave
// the trimmed text as typed. Traced: " 117 " gives "117", then "0117"; "00117" loses one zero and
// stops at four characters, giving "0117"; "10000" has no leading zero and is not cut; an empty
// entry is not numeric and comes back empty.
QString documentNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    bool numeric = !t.isEmpty();
    for (QChar c : t)
        numeric = numeric && c.isDigit() && c.unicode() < 128;
    if (!numeric)
        return t;
    QString digits = t;
    // Stripping stops at four characters, so the padding below never needs to add zeros back to a
    // number that had them.
    while (digits.size() > 4 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits.rightJustified(4, QLatin1Char('0'));
}

QString firmCode(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT ID FROM settings"));
    q.exec();
    // Only the first settings row is read; with no rows the result is an empty string.
    return q.next() ? q.text(QStringLiteral("ID")).trimmed() : QString();
}

QString transportGroup() { return QStringLiteral("TRANSP-RASH"); }
QString transportPart(const QString &firmCode) { return QStringLiteral("ДОСТАВКА ") + firmCode; }
QString transportName() { return QStringLiteral("Транспортные расходы"); }

// Statements that use this condition must bind both :p and :pf; the folded side comes from the
// store's dialect, so its form follows the engine in use.
QString partOfLine(Store &store)
{
    const Dialect &d = store.dialect();
    return QStringLiteral("PARTNUMBER = :p AND %1 = %2")
        .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral(":pf")));
}

QString unitColumns()
{
    return QStringLiteral(
        "RECNO, SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, SO_SKLADA, PRICE_WO_NDS_VHOD, "
        "PRICE_WO_NDS_ROZN, PRICE_WO_NDS_CL, CLIENT_NR, CLIENT_DISCOUNT, ORDER_NR, ORDER_DATA, "
        "D_POSTAVKI_ORIENTIR, D_OPLATY_CL_ORIENTIR, D_OPLATY_CL, D_POLUCHENIA_CL, PRIH_NAKL_TYPE, "
        "PRIH_NAKL_NUM, PRIH_NAKL_DATA, CROSSNUMBER, PRIH_NAKL_SUPP, RASH_NAKL_NUM, CHEQUE_NR, MANAGER");
}

// Rows are appended in the order the query returns them; a query that selected fewer columns than
// unitColumns lists cannot be read here.
QList<Unit> readUnits(SqlQuery &q)
{
    QList<Unit> out;
    while (q.next()) {
        Unit u;
        u.recno = q.integer(QStringLiteral("RECNO"));
        u.supplier = q.text(QStringLiteral("SUPPLIER"));
        u.partNumber = q.text(QStringLiteral("PARTNUMBER"));
        u.groupCode = q.text(QStringLiteral("GROUPCODE"));
        u.partName = q.text(QStringLiteral("PARTNAME"));
        u.state = q.text(QStringLiteral("STATE"));
        u.soSklada = q.text(QStringLiteral("SO_SKLADA"));
        u.priceVhod = q.money(QStringLiteral("PRICE_WO_NDS_VHOD"));
        u.priceRozn = q.money(QStringLiteral("PRICE_WO_NDS_ROZN"));
        u.priceCl = q.money(QStringLiteral("PRICE_WO_NDS_CL"));
        u.clientNr = q.integer(QStringLiteral("CLIENT_NR"));
        u.clientDiscount = int(q.integer(QStringLiteral("CLIENT_DISCOUNT")));
        u.orderNr = q.integer(QStringLiteral("ORDER_NR"));
        u.orderData = q.date(QStringLiteral("ORDER_DATA"));
        u.postavkiOrientir = q.date(QStringLiteral("D_POSTAVKI_ORIENTIR"));
        u.oplatyOrientir = q.date(QStringLiteral("D_OPLATY_CL_ORIENTIR"));
        u.oplaty = q.date(QStringLiteral("D_OPLATY_CL"));
        u.polucheniaCl = q.date(QStringLiteral("D_POLUCHENIA_CL"));
        u.prihNaklType = q.text(QStringLiteral("PRIH_NAKL_TYPE"));
        u.prihNaklNum = q.text(QStringLiteral("PRIH_NAKL_NUM"));
        u.prihNaklData = q.date(QStringLiteral("PRIH_NAKL_DATA"));
        u.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
        u.prihNaklSupp = q.text(QStringLiteral("PRIH_NAKL_SUPP"));
        u.rashNaklNum = q.text(QStringLiteral("RASH_NAKL_NUM"));
        u.chequeNr = q.text(QStringLiteral("CHEQUE_NR"));
        u.manager = q.text(QStringLiteral("MANAGER"));
        out << u;
    }
    return out;
}

QList<Unit> units(Store &store, const QList<qint64> &recnos)
{
    // An empty list returns at once, so no query with an empty RECNO condition is ever built.
    if (recnos.isEmpty())
        return {};
    const RecnoList listed(store, recnos);
    SqlQuery q(store,
               QStringLiteral("SELECT %1 FROM skltovar WHERE %2 ORDER BY RECNO")
                   .arg(unitColumns(), listed.condition()));
    // The list condition's placeholders are bound only after the statement holding them has been
    // built from condition().
    listed.bind(q);
    q.exec();
    return readUnits(q);
}

} // namespace SalesUnits
