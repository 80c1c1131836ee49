/*
 * Keeps supplier return notes (vozvnakl rows keyed by type, number and date) and the skltovar
 * units tied to a note through its three VOZV_NAKL_* columns. A unit joins a note only from the
 * on-stock state and only when it came from the note's supplier; taking it off puts it back on
 * stock. Every add or removal of units recomputes the note's net sum and VAT inside the same
 * transaction. Every changing method checks the action right and reads the note again before
 * returning, so callers get the stored values. body, exportRows and writeExport turn a note's
 * goods into rows of a named query and then into an exchange file.
 */
#include "purchasing/SupplierReturns.h"

#include "documents/DocumentQueries.h"
#include "files/ExchangeFileWriter.h"
#include "purchasing/BookRules.h"
#include "shell/ActingUser.h"
#include "store/Counters.h"
#include "store/RecnoChunks.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

#include <QDir>
#include <QHash>
#include <algorithm>

using UnitState::State;

namespace {

// The right that requireRight checks in every method that changes a note or its units.
const QString right = QStringLiteral("actionVozvrat");

// The three columns that tie units to their note, as a condition on skltovar.
const QString unitsOfNote = QStringLiteral(
    "VOZV_NAKL_TYPE = :t AND VOZV_NAKL_NUM = :n AND VOZV_NAKL_DATA = :d");

// Fills the t, n and d names that unitsOfNote and each vozvnakl key condition here use, so those
// queries must keep exactly these placeholder names.
void bindKey(SqlQuery &q, const ReturnNoteKey &key)
{
    q.bind(QStringLiteral("t"), key.type).bind(QStringLiteral("n"), key.number).bind(QStringLiteral("d"), key.date);
}

// Expects the columns of noteSelect, including the SUPNAME alias for the supplier's name.
ReturnNote readNote(const SqlQuery &q)
{
    ReturnNote note;
    note.key = {q.text(QStringLiteral("VOZV_NAKL_TYPE")), q.text(QStringLiteral("VOZV_NAKL_NUM")),
                q.date(QStringLiteral("VOZV_NAKL_DATA"))};
    note.supplier = q.text(QStringLiteral("SUPPLIER"));
    note.supplierName = q.text(QStringLiteral("SUPNAME"));
    note.net = q.money(QStringLiteral("SUMMA_WO_NDS"));
    note.vat = q.money(QStringLiteral("NDS"));
    return note;
}

// A LEFT JOIN, so a note whose supplier has no supplier row is still listed.
const QString noteSelect = QStringLiteral(
    "SELECT v.VOZV_NAKL_TYPE, v.VOZV_NAKL_NUM, v.VOZV_NAKL_DATA, v.SUPPLIER, v.SUMMA_WO_NDS, v.NDS, "
    "s.NAME AS SUPNAME FROM vozvnakl v LEFT JOIN supplier s ON s.SUPPLIER = v.SUPPLIER ");

// Counts the note's units in any state; a query that returns no row counts as 0.
qint64 unitCount(Store &store, const ReturnNoteKey &key)
{
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS C FROM skltovar WHERE ") + unitsOfNote);
    bindKey(q, key);
    q.exec();
    return q.next() ? q.integer(QStringLiteral("C")) : 0;
}

// Every listed unit must still be on stock and come from the note's supplier; the first that is not
// refuses the whole add.
void checkReturnable(Store &store, const QList<qint64> &recnos, const QString &supplier)
{
    QHash<qint64, QPair<QString, QString>> found; // RECNO -> supplier, state
    {
        // The listed rows are read in one query and checked afterwards in the caller's order, so
        // the error names the first failing recno of that list.
        const RecnoList listed(store, recnos);
        SqlQuery q(store, QStringLiteral("SELECT RECNO, SUPPLIER, STATE FROM skltovar WHERE ") + listed.condition());
        listed.bind(q);
        q.exec();
        while (q.next())
            found.insert(q.integer(QStringLiteral("RECNO")),
                         {q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("STATE"))});
    }
    // The checks run in this order: missing, other supplier, not on stock. A unit of another
    // supplier that is already returned therefore gets the supplier text, not the stale one.
    for (qint64 r : recnos) {
        const auto it = found.constFind(r);
        if (it == found.constEnd())
            throw UserError(QStringLiteral("Единица товара №%1 не найдена").arg(r));
        if (it->first != supplier)
            throw UserError(SupplierReturns::otherSupplierText(r));
        if (it->second != UnitState::letter(State::OnStock))
            throw UserError(UnitTransitions::staleText());
    }
}

} // namespace

QString ReturnNoteKey::displayed() const { return BookRules::displayed(type, date, number); }

// Only these two types are accepted by create and require; create takes the first letter as the
// counter filter.
QStringList SupplierReturns::types() { return {QStringLiteral("ВР"), QStringLiteral("ВН")}; }

QString SupplierReturns::goodsFirstText()
{
    return QStringLiteral("Сначала необходимо удалить весь товар из накладной!");
}

QString SupplierReturns::notInStockText() { return QStringLiteral("Товар на складе не найден!"); }

QString SupplierReturns::supplierChangeRefusedText()
{
    return QStringLiteral("Поставщика нельзя сменить, пока в накладной есть товар.\r"
                          "Сначала удалите товар из накладной.");
}

QString SupplierReturns::removeLineQuestion(const QString &partNumber, const QString &partName)
{
    return QStringLiteral("Вы хотите удалить из возвратной накладной\rтовар %1 --> %2 ?").arg(partNumber, partName);
}

QString SupplierReturns::otherSupplierText(qint64 recno)
{
    return QStringLiteral("Единица товара №%1 получена от другого поставщика").arg(recno);
}

QList<ReturnNote> SupplierReturns::list(Store &store, const QString &type, const QString &supplier)
{
    // "1 = 1" lets each optional filter be appended with AND. An empty type or supplier adds no
    // condition, so the binds below must test the same conditions.
    QString sql = noteSelect + QStringLiteral("WHERE 1 = 1");
    if (!type.isEmpty())
        sql += QStringLiteral(" AND v.VOZV_NAKL_TYPE = :t");
    if (!supplier.isEmpty())
        sql += QStringLiteral(" AND v.SUPPLIER = :s");
    sql += QStringLiteral(" ORDER BY v.VOZV_NAKL_TYPE, v.VOZV_NAKL_DATA, v.VOZV_NAKL_NUM");
    SqlQuery q(store, sql);
    if (!type.isEmpty())
        q.bind(QStringLiteral("t"), type);
    if (!supplier.isEmpty())
        q.bind(QStringLiteral("s"), supplier);
    q.exec();
    QList<ReturnNote> out;
    while (q.next())
        out << readNote(q);
    return out;
}

std::optional<ReturnNote> SupplierReturns::find(Store &store, const ReturnNoteKey &key)
{
    SqlQuery q(store, noteSelect
                          + QStringLiteral("WHERE v.VOZV_NAKL_TYPE = :t AND v.VOZV_NAKL_NUM = :n "
                                           "AND v.VOZV_NAKL_DATA = :d"));
    bindKey(q, key);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return readNote(q);
}

// The number is looked up by type and number only, and the year is matched here. For example,
// "ВР26-0001" keeps only notes ВР 0001 whose date has 26 as the last two digits of its year.
ReturnNote SupplierReturns::require(Store &store, const QString &displayed)
{
    const BookRules::DisplayedNumber d = BookRules::parseDisplayed(displayed);
    if (!types().contains(d.type))
        throw UserError(QStringLiteral("Укажите возвратную накладную полным номером, например ВР26-0001"));
    SqlQuery q(store, noteSelect
                          + QStringLiteral("WHERE v.VOZV_NAKL_TYPE = :t AND v.VOZV_NAKL_NUM = :n "
                                           "ORDER BY v.VOZV_NAKL_DATA"));
    q.bind(QStringLiteral("t"), d.type).bind(QStringLiteral("n"), d.number).exec();
    QList<ReturnNote> matches;
    while (q.next()) {
        const ReturnNote note = readNote(q);
        if (note.key.date.year() % 100 == d.year)
            matches << note;
    }
    if (matches.isEmpty())
        throw UserError(QStringLiteral("Возвратная накладная %1 не найдена").arg(displayed));
    // The same number in two centuries shares a two-digit year and cannot be told apart, so it is
    // refused rather than guessed.
    if (matches.size() > 1)
        throw UserError(QStringLiteral("Номер %1 носят несколько возвратных накладных").arg(displayed));
    return matches.first();
}

// A note that has vanished is reported with the stale text, as a change made by another
// workstation would be.
ReturnNote SupplierReturns::requireNote(Store &store, const ReturnNoteKey &key)
{
    const std::optional<ReturnNote> note = find(store, key);
    if (!note)
        throw UserError(UnitTransitions::staleText());
    return *note;
}

ReturnNote SupplierReturns::create(Store &store, const ActingUser &user, const QString &type,
                                   const QString &supplier, const QDate &date)
{
    // The right, the type, the date and the supplier are all checked before the transaction opens
    // and a counter number is used.
    BookRules::requireRight(user, right);
    if (!types().contains(type))
        throw UserError(QStringLiteral("Тип возвратной накладной: ВР или ВН, получено \"%1\"").arg(type));
    BookRules::checkDate(date);
    BookRules::requireSupplier(store, supplier);
    Transaction tx(store);
    // The note's own type picks its series, whatever list the window shows.
    const qint64 n = Counters::next(store, Counters::forTypeFilter(type[0], type));
    const ReturnNoteKey key{type, Counters::format(n), date};
    // The totals start at zero; recomputeTotals sets them when units are added.
    RowWriter::insert(store, QStringLiteral("vozvnakl"),
                      {{QStringLiteral("VOZV_NAKL_TYPE"), key.type},
                       {QStringLiteral("VOZV_NAKL_NUM"), key.number},
                       {QStringLiteral("VOZV_NAKL_DATA"), key.date},
                       {QStringLiteral("SUPPLIER"), supplier},
                       {QStringLiteral("SUMMA_WO_NDS"), QVariant::fromValue(Money())},
                       {QStringLiteral("NDS"), QVariant::fromValue(Money())}});
    // Read back through noteSelect, so the returned note carries the supplier's name.
    const ReturnNote note = requireNote(store, key);
    tx.commit();
    return note;
}

ReturnNote SupplierReturns::edit(Store &store, const ActingUser &user, const ReturnNoteKey &key, const QDate &date,
                                 std::optional<Money> vat, const QString &supplier)
{
    BookRules::requireRight(user, right);
    BookRules::checkDate(date);
    if (vat)
        BookRules::checkAmount(*vat, QStringLiteral("Сумма НДС"));
    Transaction tx(store);
    const ReturnNote note = requireNote(store, key);
    // An empty supplier keeps the current one, and a missing vat keeps the stored VAT.
    const QString newSupplier = supplier.isEmpty() ? note.supplier : supplier;
    if (newSupplier != note.supplier) {
        BookRules::requireSupplier(store, newSupplier);
        // The units on the note came from the old supplier: they cannot go back to another one.
        if (unitCount(store, key) > 0)
            throw UserError(supplierChangeRefusedText());
    }
    // The date is part of the key, so the units must follow it or they would no longer match the
    // note. Only units still in the returned state move with it.
    if (date != key.date) {
        SqlQuery units(store, QStringLiteral("UPDATE skltovar SET VOZV_NAKL_DATA = :nd WHERE ") + unitsOfNote
                                  + QStringLiteral(" AND STATE = :x"));
        bindKey(units, key);
        units.bind(QStringLiteral("nd"), date).bind(QStringLiteral("x"), UnitState::letter(State::ReturnedToSupplier));
        units.exec();
    }
    // Keyed on the old date. Any count other than 1 means the note was changed or removed
    // meanwhile.
    SqlQuery q(store, QStringLiteral("UPDATE vozvnakl SET VOZV_NAKL_DATA = :nd, NDS = :v, SUPPLIER = :s "
                                     "WHERE VOZV_NAKL_TYPE = :t AND VOZV_NAKL_NUM = :n AND VOZV_NAKL_DATA = :d"));
    bindKey(q, key);
    q.bind(QStringLiteral("nd"), date).bind(QStringLiteral("v"), vat.value_or(note.vat))
        .bind(QStringLiteral("s"), newSupplier).exec();
    if (q.rowsAffected() != 1)
        throw UserError(UnitTransitions::staleText());
    // Read again under the new date, since the old key no longer exists.
    const ReturnNote saved = requireNote(store, {key.type, key.number, date});
    tx.commit();
    return saved;
}

// The first unit check comes before the question, so the user is not asked about a note that
// cannot be removed.
bool SupplierReturns::remove(Store &store, const ActingUser &user, const ReturnNoteKey &key, const Confirm &confirm)
{
    BookRules::requireRight(user, right);
    requireNote(store, key);
    if (unitCount(store, key) > 0)
        throw UserError(goodsFirstText());
    // A refusal returns false and nothing has been written.
    if (!confirm(DeleteQuestions::returnNote(key.type, key.number, key.date)))
        return false;
    Transaction tx(store);
    // Units may have joined the note while the question was open.
    if (unitCount(store, key) > 0)
        throw UserError(goodsFirstText());
    SqlQuery q(store, QStringLiteral("DELETE FROM vozvnakl WHERE VOZV_NAKL_TYPE = :t AND VOZV_NAKL_NUM = :n "
                                     "AND VOZV_NAKL_DATA = :d"));
    bindKey(q, key);
    q.exec();
    if (q.rowsAffected() != 1)
        throw UserError(UnitTransitions::staleText());
    tx.commit();
    return true;
}

// Groups the note's units by part, group, supplier invoice, cost and state, and counts each group.
// Two units that differ only in cost make two lines.
QList<SupplierReturnLine> SupplierReturns::lines(Store &store, const ReturnNoteKey &key)
{
    SqlQuery q(store, QStringLiteral("SELECT PARTNUMBER, PARTNAME, GROUPCODE, PRIH_NAKL_SUPP, PRICE_WO_NDS_VHOD, "
                                     "STATE, COUNT(*) AS KOLVO FROM skltovar WHERE ")
                          + unitsOfNote
                          + QStringLiteral(" GROUP BY PARTNUMBER, PARTNAME, GROUPCODE, PRIH_NAKL_SUPP, "
                                           "PRICE_WO_NDS_VHOD, STATE ORDER BY PARTNUMBER, GROUPCODE, "
                                           "PRICE_WO_NDS_VHOD, PRIH_NAKL_SUPP, PARTNAME, STATE"));
    bindKey(q, key);
    q.exec();
    QList<SupplierReturnLine> out;
    while (q.next())
        out << SupplierReturnLine{q.text(QStringLiteral("PARTNUMBER")),       q.text(QStringLiteral("PARTNAME")),
                          q.text(QStringLiteral("GROUPCODE")),        q.text(QStringLiteral("PRIH_NAKL_SUPP")),
                          q.money(QStringLiteral("PRICE_WO_NDS_VHOD")), q.text(QStringLiteral("STATE")),
                          int(q.integer(QStringLiteral("KOLVO")))};
    return out;
}

// Lists the units that addUnits would accept: on stock, of this supplier and part, by ascending
// RECNO.
QList<ReturnableUnit> SupplierReturns::returnable(Store &store, const QString &supplier, const QString &partNumber)
{
    SqlQuery q(store, QStringLiteral("SELECT RECNO, PARTNUMBER, PARTNAME, GROUPCODE, PRICE_WO_NDS_VHOD, "
                                     "PRIH_NAKL_SUPP, STATE FROM skltovar WHERE PARTNUMBER = :p AND SUPPLIER = :s "
                                     "AND STATE = :st ORDER BY RECNO"));
    q.bind(QStringLiteral("p"), partNumber).bind(QStringLiteral("s"), supplier)
        .bind(QStringLiteral("st"), UnitState::letter(State::OnStock)).exec();
    QList<ReturnableUnit> out;
    while (q.next())
        out << ReturnableUnit{q.integer(QStringLiteral("RECNO")),      q.text(QStringLiteral("PARTNUMBER")),
                              q.text(QStringLiteral("PARTNAME")),      q.text(QStringLiteral("GROUPCODE")),
                              q.text(QStringLiteral("PRIH_NAKL_SUPP")), q.text(QStringLiteral("STATE")),
                              q.money(QStringLiteral("PRICE_WO_NDS_VHOD"))};
    return out;
}

ReturnNote SupplierReturns::recomputeTotals(Store &store, const ReturnNoteKey &key)
{
    // Exact: the sum of the units' costs is the sum of count x cost over the goods rows.
    SqlQuery sum(store, QStringLiteral("SELECT SUM(PRICE_WO_NDS_VHOD) AS S FROM skltovar WHERE ") + unitsOfNote);
    bindKey(sum, key);
    sum.exec();
    const Money net = sum.next() ? sum.money(QStringLiteral("S")) : Money();
    // This overwrites any VAT set by hand in edit, because each change to the units recomputes it
    // from the settings' rate.
    const Money vat = Vat::fromSettings(store).taxRounded(net);
    SqlQuery q(store, QStringLiteral("UPDATE vozvnakl SET SUMMA_WO_NDS = :s, NDS = :v WHERE VOZV_NAKL_TYPE = :t "
                                     "AND VOZV_NAKL_NUM = :n AND VOZV_NAKL_DATA = :d"));
    bindKey(q, key);
    q.bind(QStringLiteral("s"), net).bind(QStringLiteral("v"), vat).exec();
    // Runs inside the caller's transaction. A key that no longer matches exactly one note throws,
    // and the caller's changes are rolled back.
    if (q.rowsAffected() != 1)
        throw UserError(UnitTransitions::staleText());
    return requireNote(store, key);
}

ReturnNote SupplierReturns::addUnits(Store &store, const ActingUser &user, const ReturnNoteKey &key,
                                     const QList<qint64> &recnos)
{
    BookRules::requireRight(user, right);
    // Sorting and dropping duplicates keeps a recno listed twice from being moved or counted
    // twice. It also makes checkReturnable report the lowest failing recno.
    QList<qint64> unique = recnos;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    Transaction tx(store);
    const ReturnNote note = requireNote(store, key);
    // An empty list returns the note as it stands, without writing anything.
    if (unique.isEmpty())
        return note;
    // Checked in the same transaction, before the move, so the user gets the specific message for
    // the unit at fault.
    checkReturnable(store, unique, note.supplier);
    // The units move from on stock to returned, and the note's three key columns are written onto
    // them.
    UnitMove move{UnitState::StateSet{State::OnStock}, State::ReturnedToSupplier,
                  {{QStringLiteral("VOZV_NAKL_TYPE"), key.type},
                   {QStringLiteral("VOZV_NAKL_NUM"), key.number},
                   {QStringLiteral("VOZV_NAKL_DATA"), key.date}}};
    move.requireAll = true;
    UnitTransitions::apply(store, unique, move);
    const ReturnNote saved = recomputeTotals(store, key);
    tx.commit();
    return saved;
}

// The note and its units are read outside a transaction; addUnits reads the note again and checks
// every unit inside its own.
ReturnNote SupplierReturns::addAll(Store &store, const ActingUser &user, const ReturnNoteKey &key,
                                   const QString &partNumber)
{
    BookRules::requireRight(user, right);
    const ReturnNote note = requireNote(store, key);
    QList<qint64> recnos;
    for (const ReturnableUnit &u : returnable(store, note.supplier, partNumber))
        recnos << u.recno;
    if (recnos.isEmpty())
        throw UserError(notInStockText());
    return addUnits(store, user, key, recnos);
}

std::optional<ReturnNote> SupplierReturns::removeLine(Store &store, const ActingUser &user, const ReturnNoteKey &key,
                                                      const QString &partNumber, const QString &groupCode,
                                                      Money price, const Confirm &confirm)
{
    BookRules::requireRight(user, right);
    const ReturnNote note = requireNote(store, key);
    QString partName;
    // Used only for the question text. If no line matches, the name stays empty; if several match,
    // the last one is used.
    for (const SupplierReturnLine &l : lines(store, key))
        if (l.partNumber == partNumber && l.groupCode == groupCode && l.price == price)
            partName = l.partName;
    if (!confirm(removeLineQuestion(partNumber, partName)))
        return std::nullopt;

    // The units are selected again after the question, in a new transaction, so any that left the
    // note meanwhile are not moved.
    Transaction tx(store);
    // An empty group code is stored as NULL, which "=" never matches.
    SqlQuery q(store, QStringLiteral("SELECT RECNO FROM skltovar WHERE ") + unitsOfNote
                          + QStringLiteral(" AND STATE = :x AND SUPPLIER = :s AND PARTNUMBER = :p AND ")
                          + (groupCode.isEmpty() ? QStringLiteral("GROUPCODE IS NULL")
                                                 : QStringLiteral("GROUPCODE = :g"))
                          + QStringLiteral(" AND PRICE_WO_NDS_VHOD = :price ORDER BY RECNO"));
    bindKey(q, key);
    q.bind(QStringLiteral("x"), UnitState::letter(State::ReturnedToSupplier)).bind(QStringLiteral("s"), note.supplier)
        .bind(QStringLiteral("p"), partNumber).bind(QStringLiteral("price"), price);
    if (!groupCode.isEmpty())
        q.bind(QStringLiteral("g"), groupCode);
    q.exec();
    QList<qint64> recnos;
    while (q.next())
        recnos << q.integer(QStringLiteral("RECNO"));
    if (recnos.isEmpty())
        throw UserError(UnitTransitions::staleText());
    // Back to on stock, clearing the columns that clearOnReturnNoteTakeOff names so the units no
    // longer point at the note.
    UnitMove move{UnitState::StateSet{State::ReturnedToSupplier}, State::OnStock, {},
                  UnitState::clearOnReturnNoteTakeOff()};
    move.requireAll = true;
    UnitTransitions::apply(store, recnos, move);
    const ReturnNote saved = recomputeTotals(store, key);
    tx.commit();
    return saved;
}

// Reads the named query queryVozvNaklBody, bound by cType, cNum and dDate, so the printed body
// comes from that query and not from lines().
QList<SupplierReturns::BodyLine> SupplierReturns::body(Store &store, const ReturnNoteKey &key)
{
    const ReportData data = DocumentQueries::open(
        store, QStringLiteral("queryVozvNaklBody"),
        {{QStringLiteral("cType"), key.type}, {QStringLiteral("cNum"), key.number}, {QStringLiteral("dDate"), key.date}});
    QList<BodyLine> out;
    for (int i = 0; i < data.rowCount(); ++i)
        out << BodyLine{data.text(i, QStringLiteral("PARTNUMBER")),
                        data.text(i, QStringLiteral("PARTNAME")),
                        data.text(i, QStringLiteral("PRIH_NAKL_SUPP")),
                        data.money(i, QStringLiteral("PRICE_WO_NDS_VHOD")),
                        data.money(i, QStringLiteral("SUMMA")),
                        data.value(i, QStringLiteral("PARTCOUNT")).toInt()};
    return out;
}

// The field order is part number, name, supplier invoice, count, price and sum. Money values are
// formatted by ExchangeFileWriter::money.
QList<QStringList> SupplierReturns::exportRows(Store &store, const ReturnNoteKey &key)
{
    QList<QStringList> rows;
    for (const BodyLine &l : body(store, key))
        rows << QStringList{l.partNumber, l.partName, l.supplierInvoice, QString::number(l.count),
                            ExchangeFileWriter::money(l.price), ExchangeFileWriter::money(l.sum)};
    return rows;
}

QString SupplierReturns::writeExport(Store &store, const ReturnNoteKey &key, const QString &dir)
{
    // A missing note is refused with the stale text before any file is created, and all rows are
    // read before the writer is made.
    requireNote(store, key);
    const QList<QStringList> rows = exportRows(store, key);
    ExchangeFileWriter file(QDir(dir).filePath(exportFileName()));
    for (const QStringList &row : rows)
        file.fields(row);
    // The path is returned only after commit, for the caller to show or use.
    file.commit();
    return file.path();
}
