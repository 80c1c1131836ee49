/*
 * Keeps a book of numbered documents in one table, with the table, owner columns, amount column,
 * right, types and message noun all taken from a Definition. Reads build their select list with
 * columns() and fill each BookDocument with read(). add, edit and remove each run inside a
 * Transaction, and add and edit call check() before anything touches the store. edit and remove
 * find the row by every value the user was shown, using the placeholders :t, :n, :d, :a and :o0,
 * :o1 and so on that guard() writes and that bindOwner() and the callers bind.
 */
#include "purchasing/DocumentBook.h"

#include "purchasing/BookRules.h"
#include "shell/ActingUser.h"
#include "store/Counters.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitTransitions.h"

// Joins type, the two-digit year of date and number, so type "ОР", a date in 2026 and number
// "0001" give "ОР26-0001".
QString BookDocument::displayed() const { return BookRules::displayed(type, date, number); }

namespace {

// Fields are read by column name. Owner values are appended in the order of def.ownerColumns, so
// owner[i] lines up with ownerColumns[i] and with the :o<i> placeholder.
BookDocument read(const SqlQuery &q, const DocumentBook::Definition &def)
{
    BookDocument d;
    d.type = q.text(QStringLiteral("DOC_TYPE"));
    d.number = q.text(QStringLiteral("DOC_NUM"));
    d.date = q.date(QStringLiteral("DOC_DATA"));
    d.amount = q.money(def.amountColumn);
    d.note = q.text(QStringLiteral("NOTE"));
    for (const QString &c : def.ownerColumns)
        d.owner << q.text(c);
    return d;
}

// For the expense book this gives "DOC_TYPE, DOC_NUM, DOC_DATA, SUMMA_WO_NDS, NOTE, STAT_NODE,
// STAT_ID".
QString columns(const DocumentBook::Definition &def)
{
    return (QStringList{QStringLiteral("DOC_TYPE"), QStringLiteral("DOC_NUM"), QStringLiteral("DOC_DATA"),
                        def.amountColumn, QStringLiteral("NOTE")}
            + def.ownerColumns)
        .join(QStringLiteral(", "));
}

// Binds one placeholder per owner entry, so callers pass exactly as many values as the book has
// owner columns.
void bindOwner(SqlQuery &q, const QStringList &owner)
{
    for (int i = 0; i < owner.size(); ++i)
        q.bind(QStringLiteral("o%1").arg(i), owner[i]);
}

} // namespace

// The table has no key of its own, so the row is matched by all of these values together. For the
// expense book the clause ends "AND SUMMA_WO_NDS = :a AND STAT_NODE = :o0 AND STAT_ID = :o1". If
// the amount was changed elsewhere, the statement affects zero rows.
QString DocumentBook::guard() const
{
    // The values the user was shown: the document's key, its owner and its amount.
    QString where = QStringLiteral("DOC_TYPE = :t AND DOC_NUM = :n AND DOC_DATA = :d AND %1 = :a")
                        .arg(m_def.amountColumn);
    for (int i = 0; i < m_def.ownerColumns.size(); ++i)
        where += QStringLiteral(" AND %1 = :o%2").arg(m_def.ownerColumns[i]).arg(i);
    return where;
}

// The right is checked first, so a user without it gets the refusal before any complaint about the
// input. The note length is limited only when the schema gives NOTE a positive width.
void DocumentBook::check(const ActingUser &user, const QDate &date, Money amount, const QString &note) const
{
    BookRules::requireRight(user, m_def.right);
    BookRules::checkDate(date);
    BookRules::checkAmount(amount, QStringLiteral("Сумма"));
    const ColumnDef *c = Schema::require(m_def.table).column(QStringLiteral("NOTE"));
    if (c && c->width > 0 && note.size() > c->width)
        throw UserError(QStringLiteral("Примечание длиннее %1 символов").arg(c->width));
}

QList<BookDocument> DocumentBook::list(Store &store, const QStringList &owner, const QString &type,
                                       const QDate &from, const QDate &to) const
{
    // "WHERE 1 = 1" lets each optional filter be appended as " AND ..." whether or not an earlier
    // one was added.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 1").arg(columns(m_def), m_def.table);
    // The owner filter is all or nothing: a non-empty owner list filters on every owner column.
    if (!owner.isEmpty())
        for (int i = 0; i < m_def.ownerColumns.size(); ++i)
            sql += QStringLiteral(" AND %1 = :o%2").arg(m_def.ownerColumns[i]).arg(i);
    if (!type.isEmpty())
        sql += QStringLiteral(" AND DOC_TYPE = :t");
    if (from.isValid())
        sql += QStringLiteral(" AND DOC_DATA >= :f");
    if (to.isValid())
        sql += QStringLiteral(" AND DOC_DATA <= :e");
    sql += QStringLiteral(" ORDER BY DOC_DATA, DOC_TYPE, DOC_NUM");
    SqlQuery q(store, sql);
    if (!owner.isEmpty())
        bindOwner(q, owner);
    if (!type.isEmpty())
        q.bind(QStringLiteral("t"), type);
    if (from.isValid())
        q.bind(QStringLiteral("f"), from);
    if (to.isValid())
        q.bind(QStringLiteral("e"), to);
    q.exec();
    QList<BookDocument> out;
    while (q.next())
        out << read(q, m_def);
    return out;
}

// The date cannot be matched from two year digits in SQL, so all rows with the type and number are
// fetched and filtered here by year % 100. A year of 26 matches both 2026 and 1926, and two such
// rows are refused as ambiguous.
BookDocument DocumentBook::require(Store &store, const QString &displayed) const
{
    const BookRules::DisplayedNumber d = BookRules::parseDisplayed(displayed);
    // A bare number parses with an empty type, which is not in the book's types, so it is refused.
    // The hint uses the first type and the current year, for example "РР26-0001".
    if (!m_def.types.contains(d.type))
        throw UserError(QStringLiteral("Укажите документ полным номером, например %1%2-0001")
                            .arg(m_def.types.first(), QDate::currentDate().toString(QStringLiteral("yy"))));
    SqlQuery q(store, QStringLiteral("SELECT %1 FROM %2 WHERE DOC_TYPE = :t AND DOC_NUM = :n ORDER BY DOC_DATA")
                          .arg(columns(m_def), m_def.table));
    q.bind(QStringLiteral("t"), d.type).bind(QStringLiteral("n"), d.number).exec();
    QList<BookDocument> matches;
    while (q.next()) {
        const BookDocument doc = read(q, m_def);
        if (doc.date.year() % 100 == d.year)
            matches << doc;
    }
    if (matches.isEmpty())
        throw UserError(QStringLiteral("%1 %2 не найден(а)").arg(m_def.what, displayed));
    if (matches.size() > 1)
        throw UserError(QStringLiteral("Номер %1 носят несколько документов").arg(displayed));
    return matches.first();
}

// check() runs first, then the type is checked. The counter is advanced inside the same
// transaction as the insert. The type is known to be in the book's types, so type[0] exists.
BookDocument DocumentBook::add(Store &store, const ActingUser &user, const QStringList &owner, const QString &type,
                               const QDate &date, Money amount, const QString &note) const
{
    check(user, date, amount, note);
    if (!m_def.types.contains(type))
        throw UserError(QStringLiteral("Тип документа: %1, получено \"%2\"")
                            .arg(m_def.types.join(QStringLiteral(" или ")), type));
    Transaction tx(store);
    BookDocument doc;
    doc.type = type;
    // The document's own type picks the series; a window's list filter has no say.
    doc.number = Counters::format(Counters::next(store, Counters::forTypeFilter(type[0], type)));
    doc.date = date;
    doc.amount = amount;
    doc.note = note;
    doc.owner = owner;
    Row row{{QStringLiteral("DOC_TYPE"), doc.type},
            {QStringLiteral("DOC_NUM"), doc.number},
            {QStringLiteral("DOC_DATA"), doc.date},
            {m_def.amountColumn, QVariant::fromValue(amount)},
            {QStringLiteral("NOTE"), note}};
    // owner.value(i) gives an empty string for any owner column the caller did not supply.
    for (int i = 0; i < m_def.ownerColumns.size(); ++i)
        row.append({m_def.ownerColumns[i], owner.value(i)});
    RowWriter::insert(store, m_def.table, row);
    tx.commit();
    return doc;
}

// Type, number and owner are never changed here. The returned document is the shown one with the
// new values put in, not a fresh read from the table.
BookDocument DocumentBook::edit(Store &store, const ActingUser &user, const BookDocument &shown, const QDate &date,
                                Money amount, const QString &note) const
{
    check(user, date, amount, note);
    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("UPDATE %1 SET DOC_DATA = :nd, %2 = :na, NOTE = :nn WHERE %3")
                          .arg(m_def.table, m_def.amountColumn, guard()));
    q.bind(QStringLiteral("t"), shown.type).bind(QStringLiteral("n"), shown.number)
        .bind(QStringLiteral("d"), shown.date).bind(QStringLiteral("a"), shown.amount);
    bindOwner(q, shown.owner);
    q.bind(QStringLiteral("nd"), date).bind(QStringLiteral("na"), amount).bind(QStringLiteral("nn"), note).exec();
    // Zero rows means the document was changed or deleted since it was shown. More than one means
    // several rows carry the same shown values.
    if (q.rowsAffected() == 0)
        throw UserError(UnitTransitions::staleText());
    if (q.rowsAffected() > 1)
        throw UserError(QStringLiteral("Номер %1 носят несколько документов").arg(shown.displayed()));
    tx.commit();
    BookDocument saved = shown;
    saved.date = date;
    saved.amount = amount;
    saved.note = note;
    return saved;
}

// The right is checked before the question, so a user without it is never asked. Answering No
// returns false and leaves the store untouched.
bool DocumentBook::remove(Store &store, const ActingUser &user, const BookDocument &shown, const QString &question,
                          const Confirm &confirm) const
{
    BookRules::requireRight(user, m_def.right);
    if (!confirm(question))
        return false;
    Transaction tx(store);
    SqlQuery q(store, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_def.table, guard()));
    q.bind(QStringLiteral("t"), shown.type).bind(QStringLiteral("n"), shown.number)
        .bind(QStringLiteral("d"), shown.date).bind(QStringLiteral("a"), shown.amount);
    bindOwner(q, shown.owner);
    q.exec();
    if (q.rowsAffected() == 0)
        throw UserError(UnitTransitions::staleText());
    if (q.rowsAffected() > 1)
        throw UserError(QStringLiteral("Номер %1 носят несколько документов").arg(shown.displayed()));
    tx.commit();
    return true;
}
