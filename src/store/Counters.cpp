/*
 * Maps each counter to its settings column, hands out the next document number with one guarded
 * UPDATE … RETURNING under a Transaction, and reads a counter's current value. It also formats
 * numbers for display and picks the counter for a document family from a window's type filter.
 * Both next() and current() pass the column name through dialect().ident() before it enters a
 * statement.
 */
#include "store/Counters.h"

#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

QString Counters::column(Counter c)
{
    switch (c) {
    case Counter::PN: return QStringLiteral("PN");
    case Counter::PR: return QStringLiteral("PR");
    case Counter::Order: return QStringLiteral("ORDER");
    case Counter::RashNakl: return QStringLiteral("RASH_NAKL");
    case Counter::Cheque: return QStringLiteral("CHEQUE");
    case Counter::VN: return QStringLiteral("VN");
    case Counter::VR: return QStringLiteral("VR");
    case Counter::ON: return QStringLiteral("ON");
    case Counter::OR: return QStringLiteral("OR");
    case Counter::WN: return QStringLiteral("WN");
    case Counter::WR: return QStringLiteral("WR");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

qint64 Counters::next(Store &store, Counter counter)
{
    const QString col = store.dialect().ident(column(counter));
    // The largest signed 32-bit value, so no counter ever goes past what a 32-bit column holds.
    const qint64 limit = 2147483647;
    Transaction tx(store);
    // A NULL column counts as 0, so the first number is 1. At 2147483646 the update gives
    // 2147483647; at 2147483647 the WHERE matches no row and nothing is returned.
    SqlQuery q(store, QStringLiteral("UPDATE settings SET %1 = COALESCE(%1, 0) + 1 "
                                     "WHERE COALESCE(%1, 0) < :limit RETURNING %1 AS N")
                          .arg(col));
    q.bind(QStringLiteral("limit"), limit).exec();
    if (!q.next()) {
        // No returned row means either no settings row or an exhausted counter; counting the rows
        // tells the two apart.
        SqlQuery probe(store, QStringLiteral("SELECT COUNT(*) AS C FROM settings"));
        probe.exec();
        if (!probe.next() || probe.integer(QStringLiteral("C")) == 0)
            throw StoreError(QStringLiteral("Нет строки настроек (settings) для нумерации документов"));
        throw UserError(QStringLiteral("Счетчик документов %1 исчерпан: достигнуто наибольшее значение %2")
                            .arg(column(counter))
                            .arg(limit));
    }
    const qint64 n = q.value(0).toLongLong();
    q.next(); // finish the statement before the savepoint is released
    tx.commit();
    return n;
}

qint64 Counters::current(Store &store, Counter counter)
{
    SqlQuery q(store, QStringLiteral("SELECT COALESCE(%1, 0) AS N FROM settings").arg(store.dialect().ident(column(counter))));
    q.exec();
    // No settings row reads as 0; with several rows the first one returned counts.
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString Counters::format(qint64 number)
{
    const bool neg = number < 0;
    // Negatives keep their sign ahead of the padding: -7 gives "-0007".
    const QString digits = QString::number(neg ? -number : number).rightJustified(4, QLatin1Char('0'));
    return neg ? QLatin1Char('-') + digits : digits;
}

Counter Counters::forTypeFilter(QChar family, const QString &typeFilter)
{
    // The filter must be exactly the family letter followed by "Н": family П with "ПН" gives PN,
    // while "ПР" or "Все" gives PR.
    const bool nSeries = typeFilter.size() == 2 && typeFilter[0] == family && typeFilter[1] == QChar(0x041D); // Н
    switch (family.unicode()) {
    case 0x041F: return nSeries ? Counter::PN : Counter::PR; // П
    case 0x0412: return nSeries ? Counter::VN : Counter::VR; // В
    case 0x041E: return nSeries ? Counter::ON : Counter::OR; // О
    case 0x0420: return nSeries ? Counter::WN : Counter::WR; // Р
    default: throw StoreError(QStringLiteral("Неизвестный вид документа %1").arg(family));
    }
}
