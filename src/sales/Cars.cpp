/*
 * Reads, stores and deletes a client's cars in the cars table, and supplies the fixed choice lists
 * for fuel, brakes and gearbox. A car is matched by client, make and body number. keyCondition and
 * bindKey build and bind that match under a placeholder prefix, so a blank body number is matched
 * with IS NULL. save normalizes the record, then in one transaction deletes the original row,
 * checks the new key for a duplicate and inserts. remove asks for confirmation before deleting.
 */
#include "sales/Cars.h"

#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// A blank body number is NULL in the store, which "=" never matches: the condition is chosen here, the
// value is still bound.
QString keyCondition(const CarKey &key, const QString &prefix)
{
    // The prefix keeps placeholder names apart; with prefix "o" the client is bound as ":oClient".
    QString where = QStringLiteral("CLIENT = :%1Client AND CAR = :%1Car AND ").arg(prefix);
    where += key.carNr.isEmpty() ? QStringLiteral("CARENR IS NULL") : QStringLiteral("CARENR = :%1Nr").arg(prefix);
    return where;
}

// Must be called with the same key and prefix as keyCondition: the body number is bound only when
// the condition names it.
void bindKey(SqlQuery &q, const CarKey &key, const QString &prefix)
{
    q.bind(prefix + QStringLiteral("Client"), key.client).bind(prefix + QStringLiteral("Car"), key.car);
    if (!key.carNr.isEmpty())
        q.bind(prefix + QStringLiteral("Nr"), key.carNr);
}

// Works on a copy and returns it. Make, body and engine numbers are trimmed and upper-cased, so "
// vw passat " becomes "VW PASSAT"; the other fields stay as typed.
CarRecord normalized(CarRecord c)
{
    c.car = c.car.trimmed().toUpper();
    c.carNr = c.carNr.trimmed().toUpper();
    c.engineNr = c.engineNr.trimmed().toUpper();
    return c;
}

} // namespace

// Built once on first call and returned by reference, so callers may keep the reference; entries
// are offered in this order.
const QStringList &Cars::fuelKinds()
{
    static const QStringList l{QStringLiteral("Бензин - карбюратор"), QStringLiteral("Бензин - инжектор"),
                               QStringLiteral("Бензин - турбо инжектор"), QStringLiteral("Дизель"),
                               QStringLiteral("Дизель - турбо"), QStringLiteral("Дизель - турбо интеркулер")};
    return l;
}

// A fixed list built once, like fuelKinds.
const QStringList &Cars::brakeKinds()
{
    static const QStringList l{QStringLiteral("Дисковый"), QStringLiteral("Барабанный")};
    return l;
}

// A fixed list built once, like fuelKinds.
const QStringList &Cars::gearboxes()
{
    static const QStringList l{QStringLiteral("Механика - 4 ст"), QStringLiteral("Механика - 5 ст"),
                               QStringLiteral("Механика - 6 ст"), QStringLiteral("Автомат - 3 ст"),
                               QStringLiteral("Автомат - 4 ст"), QStringLiteral("Автомат - 5 ст"),
                               QStringLiteral("Автомат - 6 ст"), QStringLiteral("Типтроник")};
    return l;
}

QList<CarRecord> Cars::list(Store &store, qint64 client)
{
    // COALESCE makes a car without a body number sort as an empty string within its make, not
    // wherever the store puts NULLs.
    SqlQuery q(store, QStringLiteral("SELECT CLIENT, CAR, CARENR, ENGINENR, ENGINEVOL, PRODUCTYR, GAS, BRAKEFRONT, "
                                     "BRAKEBACK, KPP, MEMO, AIRCOND, ABS, HIDROAMPL FROM cars WHERE CLIENT = :client "
                                     "ORDER BY CAR, COALESCE(CARENR, '')"));
    q.bind(QStringLiteral("client"), client).exec();
    QList<CarRecord> out;
    while (q.next()) {
        CarRecord c;
        c.client = q.integer(QStringLiteral("CLIENT"));
        c.car = q.text(QStringLiteral("CAR"));
        c.carNr = q.text(QStringLiteral("CARENR"));
        c.engineNr = q.text(QStringLiteral("ENGINENR"));
        c.engineVol = q.text(QStringLiteral("ENGINEVOL"));
        c.productYear = q.text(QStringLiteral("PRODUCTYR"));
        c.gas = q.text(QStringLiteral("GAS"));
        c.brakeFront = q.text(QStringLiteral("BRAKEFRONT"));
        c.brakeBack = q.text(QStringLiteral("BRAKEBACK"));
        c.kpp = q.text(QStringLiteral("KPP"));
        c.memo = q.text(QStringLiteral("MEMO"));
        // The three options are read as booleans; everything except the client id is read as text.
        c.airCond = q.logical(QStringLiteral("AIRCOND"));
        c.abs = q.logical(QStringLiteral("ABS"));
        c.hidroAmpl = q.logical(QStringLiteral("HIDROAMPL"));
        out << c;
    }
    return out;
}

QStringList Cars::makes(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT CARSNAME FROM carsdict ORDER BY CARSNAME"));
    q.exec();
    QStringList out;
    // An empty dictionary gives an empty list.
    while (q.next())
        out << q.text(QStringLiteral("CARSNAME"));
    return out;
}

void Cars::save(Store &store, const CarRecord &input, const std::optional<CarKey> &original)
{
    // The normalized copy feeds both the stored row and the duplicate check, so " vw " and "VW"
    // count as the same make.
    const CarRecord c = normalized(input);
    const Row row{{QStringLiteral("CLIENT"), c.client},       {QStringLiteral("CAR"), c.car},
                  {QStringLiteral("CARENR"), c.carNr},        {QStringLiteral("ENGINENR"), c.engineNr},
                  {QStringLiteral("ENGINEVOL"), c.engineVol}, {QStringLiteral("PRODUCTYR"), c.productYear},
                  {QStringLiteral("GAS"), c.gas},             {QStringLiteral("BRAKEFRONT"), c.brakeFront},
                  {QStringLiteral("BRAKEBACK"), c.brakeBack}, {QStringLiteral("KPP"), c.kpp},
                  {QStringLiteral("MEMO"), c.memo},           {QStringLiteral("AIRCOND"), c.airCond},
                  {QStringLiteral("ABS"), c.abs},             {QStringLiteral("HIDROAMPL"), c.hidroAmpl}};
    // An edit is stored as delete and insert of the row under its key, in one transaction.
    Transaction tx(store);
    if (original) {
        // The original key is used as given, since it must match the row as stored; when no row
        // matched, the throw leaves the transaction uncommitted.
        SqlQuery d(store, QStringLiteral("DELETE FROM cars WHERE ") + keyCondition(*original, QStringLiteral("o")));
        bindKey(d, *original, QStringLiteral("o"));
        d.exec();
        if (d.rowsAffected() == 0)
            throw UserError(QStringLiteral("Автомобиль не найден: возможно, его удалили на другом рабочем месте"));
    }
    // The key is unique even with a blank body number, so that editing or deleting one car never
    // touches another.
    SqlQuery dup(store, QStringLiteral("SELECT COUNT(*) AS N FROM cars WHERE ") + keyCondition(c.key(), QStringLiteral("n")));
    // For an edit the old row is already deleted, so keeping the same key is not reported as a
    // duplicate.
    bindKey(dup, c.key(), QStringLiteral("n"));
    dup.exec();
    if (dup.next() && dup.integer(QStringLiteral("N")) > 0)
        throw UserError(QStringLiteral("У клиента уже есть автомобиль %1 с таким номером кузова").arg(c.car));
    // Reached only after both checks passed; the commit makes delete and insert visible together.
    RowWriter::insert(store, QStringLiteral("cars"), row);
    tx.commit();
}

bool Cars::remove(Store &store, const CarKey &key, const Confirm &confirm)
{
    // A No answer reads and deletes nothing and returns false, as a missing row does.
    if (!confirm(DeleteQuestions::car(key.client, key.car)))
        return false;
    SqlQuery d(store, QStringLiteral("DELETE FROM cars WHERE ") + keyCondition(key, QStringLiteral("k")));
    bindKey(d, key, QStringLiteral("k"));
    d.exec();
    // Runs without a transaction of its own; true only when the key matched at least one row.
    return d.rowsAffected() > 0;
}
