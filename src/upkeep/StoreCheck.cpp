/*
 * Checks a store for inconsistencies and collects each one as a CheckProblem in a CheckResult.
 * StoreCheck::run drives one Checker through the checks in a fixed order and reports a stage text
 * before each group. The Checker holds references to the store and the result, and every check
 * writes only into that result. Most checks are a single statement whose rows are all faults, run
 * through listRows, which lists at most StoreCheck::listedPerRule rows per statement and sums up
 * the rest. Statements may name the shared parameters :noDate, :partner, :bank and :retired, which
 * bindShared binds after searching the statement text for them.
 */
#include "upkeep/StoreCheck.h"

#include "catalogue/cross/CrossNumbers.h"
#include "sales/ClientPayments.h"
#include "store/Counters.h"
#include "store/KeyCounters.h"
#include "store/Money.h"
#include "store/RetiredCross.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/UnitState.h"

#include <QDate>
#include <QMap>
#include <map>
#include <optional>
#include <vector>

using UnitState::State;

namespace {

// The clearing date: a date column holding this date or an earlier one counts as having no real
// date (see noDate()).
const QDate NoDate(1900, 1, 1);

// Binds the shared values a check's statement names; a statement that does not name one is left alone.
void bindShared(SqlQuery &q, const QString &sql)
{
    // A plain text search decides the binding, so a parameter is bound only when its name appears
    // somewhere in the SQL text.
    if (sql.contains(QLatin1String(":noDate")))
        q.bind(QStringLiteral("noDate"), NoDate);
    if (sql.contains(QLatin1String(":partner")))
        q.bind(QStringLiteral("partner"), UnitState::partnerKind());
    if (sql.contains(QLatin1String(":bank")))
        q.bind(QStringLiteral("bank"), ClientPayments::bankMark());
    if (sql.contains(QLatin1String(":retired")))
        q.bind(QStringLiteral("retired"), RetiredCross::number());
}

// Runs the individual checks against one store and appends what they find to one CheckResult.
class Checker
{
public:
    // Both references are kept, so the store and the result must outlive the Checker.
    Checker(Store &store, CheckResult &result) : m_store(store), m_result(result) {}

    // Appends without any limit; the callers that list many rows do their own capping.
    void add(const QString &table, const QString &key, const QString &what)
    {
        m_result.problems << CheckProblem{table, key, what};
    }

    // Runs a statement whose every row is a fault and lists the first rows of it.
    template <typename KeyFn, typename WhatFn>
    void listRows(const QString &table, const QString &sql, KeyFn key, WhatFn what,
                  const std::function<void(SqlQuery &)> &bind = {})
    {
        // One statement counts as one check, whether it returns no rows or thousands.
        ++m_result.checksRun;
        SqlQuery q(m_store, sql);
        bindShared(q, sql);
        if (bind)
            bind(q);
        q.exec();
        qint64 n = 0;
        QString firstWhat;
        while (q.next()) {
            const QString w = what(q);
            // Only the first listedPerRule rows are listed by key. With a limit of 20 and 25
            // faulty rows, rows 0 … 19 are listed and the summary says "ещё 5".
            if (n < StoreCheck::listedPerRule)
                add(table, key(q), w);
            // The summary quotes the first row's text, even when later rows of the same statement
            // produce different texts (the unit-state texts include each row's state letter).
            if (n == 0)
                firstWhat = w;
            ++n;
        }
        // With exactly listedPerRule rows there is no summary. The summary goes into summaries,
        // not problems.
        if (n > StoreCheck::listedPerRule)
            m_result.summaries << CheckProblem{table, QStringLiteral("…"),
                                               QStringLiteral("ещё %1 строк(и) с ошибкой «%2»")
                                                   .arg(n - StoreCheck::listedPerRule)
                                                   .arg(firstWhat)};
    }

    void engineIntegrity();
    void settingsRow();
    void documentNumbers();
    void unitStates();
    void invoiceTotals();
    void returnNoteTotals();
    void priceCross();
    void basket();
    void keyCounters();

private:
    Store &m_store;
    CheckResult &m_result;
};

void Checker::engineIntegrity()
{
    // PostgreSQL checks its own pages as it reads them; only SQLite offers a whole-file check.
    if (m_store.engine() != Engine::Sqlite)
        return;
    ++m_result.checksRun;
    SqlQuery q(m_store, QStringLiteral("PRAGMA integrity_check"));
    q.exec();
    // Counts the lines that are not "ok" and lists only the first listedPerRule of them. Any lines
    // past that limit are dropped, and no summary is written for them.
    int n = 0;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line == QLatin1String("ok"))
            continue;
        if (++n <= StoreCheck::listedPerRule)
            add(QStringLiteral("(файл базы)"), QStringLiteral("integrity_check"), line);
    }
}

void Checker::settingsRow()
{
    ++m_result.checksRun;
    SqlQuery q(m_store, QStringLiteral("SELECT COUNT(*) AS N FROM settings"));
    q.exec();
    // COUNT(*) always returns a row; the 0 covers a query that yields none. Both 0 rows and 2 or
    // more rows are reported.
    const qint64 n = q.next() ? q.integer(QStringLiteral("N")) : 0;
    if (n != 1)
        add(QStringLiteral("settings"), QStringLiteral("(строки)"),
            QStringLiteral("строк %1, должна быть ровно одна (счетчики документов)").arg(n));
}

// One series of document numbers: where its numbers are written and which counter gives them out. For the
// documents kept as unit columns (orders, delivery notes, cheques) one number belongs to one client.
struct Series
{
    // Table that holds the numbers of this series.
    const char *table;
    // Checked as *typeColumn, so the empty string, not null, marks a table without types.
    const char *typeColumn; // empty: the table holds one series
    const char *type;
    const char *numberColumn;
    Counter counter;
    // Appended to the WHERE clause as is. It may name a shared parameter such as :bank, which
    // bindShared then binds.
    const char *filter;     // further condition on the rows that carry a number of the series
    // Per-client series count the distinct clients of a number; the other series count its rows.
    bool perClient;         // a number used by several clients is the fault, not several rows
};

const std::vector<Series> &series()
{
    // The skltovar filters leave out order number 0 and the bank mark in CHEQUE_NR, so neither of
    // them counts as an issued number.
    static const std::vector<Series> all = {
        {"prihnakl", "PRIH_NAKL_TYPE", "ПР", "PRIH_NAKL_NUM", Counter::PR, "", false},
        {"prihnakl", "PRIH_NAKL_TYPE", "ПН", "PRIH_NAKL_NUM", Counter::PN, "", false},
        {"vozvnakl", "VOZV_NAKL_TYPE", "ВР", "VOZV_NAKL_NUM", Counter::VR, "", false},
        {"vozvnakl", "VOZV_NAKL_TYPE", "ВН", "VOZV_NAKL_NUM", Counter::VN, "", false},
        {"oplpostav", "DOC_TYPE", "ОР", "DOC_NUM", Counter::OR, "", false},
        {"oplpostav", "DOC_TYPE", "ОН", "DOC_NUM", Counter::ON, "", false},
        {"buhrashod", "DOC_TYPE", "РР", "DOC_NUM", Counter::WR, "", false},
        {"buhrashod", "DOC_TYPE", "РН", "DOC_NUM", Counter::WN, "", false},
        {"skltovar", "", "", "ORDER_NR", Counter::Order, "ORDER_NR <> 0", true},
        {"skltovar", "", "", "RASH_NAKL_NUM", Counter::RashNakl, "", true},
        {"skltovar", "", "", "CHEQUE_NR", Counter::Cheque, "CHEQUE_NR <> :bank", true},
    };
    return all;
}

void Checker::documentNumbers()
{
    for (const Series &s : series()) {
        ++m_result.checksRun;
        const QString table = QString::fromLatin1(s.table);
        const QString column = QString::fromLatin1(s.numberColumn);
        const QString type = QString::fromUtf8(s.type);
        // For the ПР series this builds "SELECT PRIH_NAKL_NUM AS NUM, COUNT(*) AS OWNERS FROM
        // prihnakl WHERE PRIH_NAKL_NUM IS NOT NULL AND PRIH_NAKL_TYPE = :type GROUP BY
        // PRIH_NAKL_NUM ORDER BY PRIH_NAKL_NUM".
        QStringList where{column + QStringLiteral(" IS NOT NULL")};
        if (*s.typeColumn)
            where << QString::fromLatin1(s.typeColumn) + QStringLiteral(" = :type");
        if (*s.filter)
            where << QString::fromLatin1(s.filter);
        // Units of the shop itself (client 0) may keep an order number after they come back to stock.
        const QString owners = s.perClient
            ? QStringLiteral("COUNT(DISTINCT CASE WHEN CLIENT_NR <> 0 THEN CLIENT_NR END)")
            : QStringLiteral("COUNT(*)");
        // The grouping is on the stored text, so "0012" and "12" come back as separate groups; the
        // map below merges them by numeric value.
        const QString sql = QStringLiteral("SELECT %1 AS NUM, %2 AS OWNERS FROM %3 WHERE %4 GROUP BY %1 ORDER BY %1")
                                .arg(column, owners, table, where.join(QStringLiteral(" AND ")));
        SqlQuery q(m_store, sql);
        bindShared(q, sql);
        if (*s.typeColumn)
            q.bind(QStringLiteral("type"), type);
        q.exec();
        // Problem keys start with the document type for typed series and with the column name for
        // the skltovar series.
        const QString keyPrefix = type.isEmpty() ? column : type;
        // By value, so that "0012" and "12" count as one number.
        std::map<qint64, std::pair<QStringList, qint64>> numbers;
        while (q.next()) {
            const QString text = q.value(QStringLiteral("NUM")).toString();
            // Numbers taken over from the stock import keep its leading blanks: they are not the counter's.
            if (text.startsWith(QLatin1Char(' ')))
                continue;
            bool isNumber = false;
            const qint64 value = text.toLongLong(&isNumber);
            // Text that does not parse, and numbers of 0 or below, are reported one by one and
            // left out of the duplicate and counter checks.
            if (!isNumber || value <= 0) {
                add(table, keyPrefix + QLatin1Char(' ') + text,
                    QStringLiteral("номер документа «%1» не является положительным числом (%2)").arg(text, column));
                continue;
            }
            // Groups are summed per value. "0012" with 1 owner and "12" with 1 owner give
            // {["0012", "12"], 2}, which is reported as number 12 issued twice. For per-client
            // series, one client under both spellings is counted twice.
            auto &entry = numbers[value];
            entry.first << text;
            entry.second += q.integer(QStringLiteral("OWNERS"));
        }
        for (const auto &[value, entry] : numbers) {
            const qint64 owners = entry.second;
            if (owners <= 1)
                continue;
            const QString key = keyPrefix + QLatin1Char(' ') + entry.first.join(QStringLiteral(", "));
            add(table, key,
                s.perClient ? QStringLiteral("номер %1 (%2) выдан %3 разным клиентам").arg(value).arg(column).arg(owners)
                            : QStringLiteral("номер %1 выдан %2 документам серии").arg(value).arg(owners));
        }
        // When no valid number was found there is nothing to compare the counter with.
        if (numbers.empty())
            continue;
        // The map is ordered by value, so its last key is the highest number issued.
        const qint64 highest = numbers.rbegin()->first;
        const qint64 counter = Counters::current(m_store, s.counter);
        // A counter of 40 against a highest number of 42 is reported on the settings column of
        // that counter, since the next number it gives out could collide with one already issued.
        if (counter < highest)
            add(QStringLiteral("settings"), Counters::column(s.counter),
                QStringLiteral("счетчик %1 меньше наибольшего выданного номера %2 (%3.%4%5)")
                    .arg(counter)
                    .arg(highest)
                    .arg(table, column, type.isEmpty() ? QString() : QStringLiteral(" ") + type));
    }
}

// What the columns of a unit must show in each state. A rule names the states it holds for and the
// condition of a faulty row; one statement per rule.
struct UnitRule
{
    // One letter per state; each letter becomes its own bound parameter.
    const char *states;
    // An SQL condition on skltovar, or "@COLUMN" for "no real date in COLUMN".
    const char *faulty;
    const char *what;
};

// noDate("D_OPLATY_CL") gives "(D_OPLATY_CL IS NULL OR D_OPLATY_CL <= :noDate)", and :noDate is
// then bound by bindShared.
QString noDate(const char *column)
{
    return QStringLiteral("(%1 IS NULL OR %1 <= :noDate)").arg(QString::fromLatin1(column));
}

const std::vector<UnitRule> &unitRules()
{
    // "@COLUMN" stands for "the date column holds no real date" (blank or the clearing date 01.01.1900).
    static const std::vector<UnitRule> rules = {
        {"RBKPTONY", "COALESCE(CLIENT_NR, 0) = 0", "нет клиента (CLIENT_NR = 0)"},
        {"RBKPTONY", "COALESCE(CLIENT_NR, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM clients c WHERE c.ID = skltovar.CLIENT_NR)",
         "клиент CLIENT_NR не найден в clients"},
        {"SX", "COALESCE(CLIENT_NR, 0) <> 0", "свободная единица числится за клиентом (CLIENT_NR)"},
        {"RB", "COALESCE(ORDER_NR, 0) = 0", "нет заказа (ORDER_NR = 0)"},
        {"ZW", "SO_SKLADA IS NULL", "нет склада заказа (SO_SKLADA)"},
        {"KPTONY", "RASH_NAKL_NUM IS NULL", "нет расходной накладной (RASH_NAKL_NUM)"},
        {"ZWSRBX", "RASH_NAKL_NUM IS NOT NULL", "расходная накладная у невыданной единицы (RASH_NAKL_NUM)"},
        {"KPTON", "@D_POLUCHENIA_CL", "нет даты получения (D_POLUCHENIA_CL)"},
        {"KPT", "@D_OPLATY_CL_ORIENTIR", "нет срока оплаты (D_OPLATY_CL_ORIENTIR)"},
        {"ONY", "@D_OPLATY_CL", "нет даты оплаты (D_OPLATY_CL)"},
        {"N", "(CHEQUE_NR IS NULL OR CHEQUE_NR = :bank)", "нет номера чека (CHEQUE_NR)"},
        {"Y", "CHEQUE_NR IS NULL", "нет номера чека продажи или отметки БНал (CHEQUE_NR)"},
        {"ZWSRBKPTO", "CHEQUE_NR IS NOT NULL", "номер чека у единицы, не оплаченной наличными (CHEQUE_NR)"},
        {"Y", "PRICE_WO_NDS_CL > 0", "строка возврата с положительной ценой клиента (PRICE_WO_NDS_CL)"},
        {"P", "EXISTS (SELECT 1 FROM clients c WHERE c.ID = skltovar.CLIENT_NR AND (c.TYPE IS NULL OR c.TYPE <> :partner))",
         "у партнера, но клиент не партнер"},
        {"K", "EXISTS (SELECT 1 FROM clients c WHERE c.ID = skltovar.CLIENT_NR AND c.TYPE = :partner)",
         "клиент партнер, а единица не в состоянии P"},
        {"X", "(VOZV_NAKL_TYPE IS NULL OR VOZV_NAKL_NUM IS NULL OR VOZV_NAKL_DATA IS NULL)",
         "нет возвратной накладной (VOZV_NAKL_TYPE, VOZV_NAKL_NUM, VOZV_NAKL_DATA)"},
        {"X", "VOZV_NAKL_NUM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM vozvnakl v WHERE v.VOZV_NAKL_TYPE = "
              "skltovar.VOZV_NAKL_TYPE AND v.VOZV_NAKL_NUM = skltovar.VOZV_NAKL_NUM AND v.VOZV_NAKL_DATA = "
              "skltovar.VOZV_NAKL_DATA)",
         "возвратная накладная не найдена в vozvnakl"},
        {"ZWSRBKPTONY", "VOZV_NAKL_NUM IS NOT NULL", "номер возвратной накладной у единицы не в состоянии X"},
        {"ZWSRBKPTONYX", "PARTNUMBER IS NULL", "нет номера детали (PARTNUMBER)"},
    };
    return rules;
}

void Checker::unitStates()
{
    // Every unit-state problem is keyed by the unit's RECNO.
    const auto keyOf = [](SqlQuery &q) { return QStringLiteral("RECNO %1").arg(q.integer(QStringLiteral("RECNO"))); };
    {
        // Rows whose STATE is NULL or not the letter of any known state. This statement puts the
        // letters into the SQL as quoted literals, while the rules below bind them.
        QStringList letters;
        for (State s : UnitState::all())
            letters << QStringLiteral("'%1'").arg(UnitState::letter(s));
        // The letters are the program's own constants, not outside input.
        listRows(QStringLiteral("skltovar"),
                 QStringLiteral("SELECT RECNO, STATE FROM skltovar WHERE STATE IS NULL OR STATE NOT IN (%1) ORDER BY RECNO")
                     .arg(letters.join(QStringLiteral(", "))),
                 keyOf, [](SqlQuery &q) {
                     return QStringLiteral("неизвестное состояние «%1»").arg(q.text(QStringLiteral("STATE")));
                 });
    }
    for (const UnitRule &rule : unitRules()) {
        const QString letters = QString::fromLatin1(rule.states);
        QString faulty = QString::fromLatin1(rule.faulty);
        // rule.faulty + 1 skips the '@' on the character pointer and passes only the column name
        // to noDate().
        if (faulty.startsWith(QLatin1Char('@')))
            faulty = noDate(rule.faulty + 1);
        QStringList placeholders;
        // The rule "KPT" yields the placeholders :st0, :st1 and :st2, one for each letter.
        for (int k = 0; k < letters.size(); ++k)
            placeholders << QStringLiteral(":st%1").arg(k);
        const QString sql = QStringLiteral("SELECT RECNO, STATE FROM skltovar WHERE STATE IN (%1) AND %2 ORDER BY RECNO")
                                .arg(placeholders.join(QStringLiteral(", ")), faulty);
        const QString what = QString::fromUtf8(rule.what);
        listRows(
            QStringLiteral("skltovar"), sql, keyOf,
            [&](SqlQuery &q) { return QStringLiteral("состояние %1: %2").arg(q.text(QStringLiteral("STATE")), what); },
            [&](SqlQuery &q) {
                for (int k = 0; k < letters.size(); ++k)
                    q.bind(QStringLiteral("st%1").arg(k), UnitState::letter(UnitState::fromLetter(QString(letters[k]))));
            });
    }
}

// Readable document key, such as "ПР 15 от 03.02.2024", used in problem lines.
QString documentKey(SqlQuery &q, const QString &prefix)
{
    return QStringLiteral("%1 %2 от %3")
        .arg(q.text(prefix + QStringLiteral("_TYPE")), q.text(prefix + QStringLiteral("_NUM")),
             q.date(prefix + QStringLiteral("_DATA")).toString(QStringLiteral("dd.MM.yyyy")));
}

// Matching key that joins type, number and ISO date with '|'. It has to come out the same from
// both statements in compareTotals.
QString documentMapKey(SqlQuery &q, const QString &prefix)
{
    return q.text(prefix + QStringLiteral("_TYPE")) + QLatin1Char('|') + q.text(prefix + QStringLiteral("_NUM"))
        + QLatin1Char('|') + q.date(prefix + QStringLiteral("_DATA")).toString(Qt::ISODate);
}

// Compares each document's stored sum with the sum of its goods, both to the kopeck: the stock import
// rounds its running sum line by line.
void compareTotals(Checker &checker, Store &store, const QString &table, const QString &prefix,
                   const QString &sumsSql, const QString &goodsName)
{
    // Goods sums keyed by document. A document without goods rows finds no entry and gets a
    // default-constructed Money.
    QMap<QString, Money> sums;
    {
        SqlQuery q(store, sumsSql);
        q.exec();
        while (q.next())
            sums.insert(documentMapKey(q, prefix), q.money(QStringLiteral("S")));
    }
    const QString sql = QStringLiteral("SELECT %1_TYPE, %1_NUM, %1_DATA, SUMMA_WO_NDS FROM %2 ORDER BY %1_TYPE, %1_DATA, %1_NUM")
                            .arg(prefix, table);
    SqlQuery q(store, sql);
    q.exec();
    while (q.next()) {
        // Both sides are rounded to kopecks before they are compared, so differences smaller than
        // a kopeck are not reported.
        const Money stored = q.money(QStringLiteral("SUMMA_WO_NDS")).roundedToKopecks();
        const Money goods = sums.value(documentMapKey(q, prefix)).roundedToKopecks();
        if (stored != goods)
            checker.add(table, documentKey(q, prefix),
                        QStringLiteral("сумма без НДС %1 не равна сумме %2 %3 (SUMMA_WO_NDS)")
                            .arg(stored.toPlainString(), goodsName, goods.toPlainString()));
    }
}

void Checker::invoiceTotals()
{
    // The totals comparison counts as one check, and the listRows call below counts as another.
    ++m_result.checksRun;
    compareTotals(*this, m_store, QStringLiteral("prihnakl"), QStringLiteral("PRIH_NAKL"),
                  QStringLiteral("SELECT PRIH_NAKL_TYPE, PRIH_NAKL_NUM, PRIH_NAKL_DATA, SUM(PRICE_WO_NDS * PARTCOUNT) AS S "
                                 "FROM prihtovar GROUP BY PRIH_NAKL_TYPE, PRIH_NAKL_NUM, PRIH_NAKL_DATA"),
                  QStringLiteral("строк"));
    // Goods lines whose invoice is missing never meet a stored sum in compareTotals; this
    // statement reports them on their own.
    listRows(
        QStringLiteral("prihtovar"),
        QStringLiteral("SELECT l.PRIH_NAKL_TYPE, l.PRIH_NAKL_NUM, l.PRIH_NAKL_DATA, l.PARTNUMBER FROM prihtovar l "
                       "WHERE NOT EXISTS (SELECT 1 FROM prihnakl n WHERE n.PRIH_NAKL_TYPE = l.PRIH_NAKL_TYPE AND "
                       "n.PRIH_NAKL_NUM = l.PRIH_NAKL_NUM AND n.PRIH_NAKL_DATA = l.PRIH_NAKL_DATA) "
                       "ORDER BY l.PRIH_NAKL_TYPE, l.PRIH_NAKL_DATA, l.PRIH_NAKL_NUM, l.PARTNUMBER"),
        [](SqlQuery &q) { return documentKey(q, QStringLiteral("PRIH_NAKL")) + QStringLiteral(" ") + q.text(QStringLiteral("PARTNUMBER")); },
        [](SqlQuery &) { return QStringLiteral("строка товара без приходной накладной в prihnakl"); });
}

void Checker::returnNoteTotals()
{
    ++m_result.checksRun;
    // Each skltovar row is one unit, so its incoming price is summed without any quantity.
    compareTotals(*this, m_store, QStringLiteral("vozvnakl"), QStringLiteral("VOZV_NAKL"),
                  QStringLiteral("SELECT VOZV_NAKL_TYPE, VOZV_NAKL_NUM, VOZV_NAKL_DATA, SUM(PRICE_WO_NDS_VHOD) AS S "
                                 "FROM skltovar WHERE VOZV_NAKL_NUM IS NOT NULL "
                                 "GROUP BY VOZV_NAKL_TYPE, VOZV_NAKL_NUM, VOZV_NAKL_DATA"),
                  QStringLiteral("единиц"));
}

void Checker::priceCross()
{
    // CROSSNUMBER NULL is always a fault. The retired number needs no cross row, and any other
    // number needs a cross row with the same part number and cross number. The table name is
    // quoted because cross is an SQL keyword.
    listRows(
        QStringLiteral("price"),
        QStringLiteral("SELECT p.SUPPLIER, p.PARTNUMBER, p.GROUPCODE, p.CROSSNUMBER FROM price p "
                       "WHERE p.CROSSNUMBER IS NULL OR (p.CROSSNUMBER <> :retired AND NOT EXISTS "
                       "(SELECT 1 FROM \"cross\" c WHERE c.PARTNUMBER = p.PARTNUMBER AND c.CROSSNUMBER = p.CROSSNUMBER)) "
                       "ORDER BY p.SUPPLIER, p.PARTNUMBER, p.GROUPCODE"),
        [](SqlQuery &q) {
            return QStringLiteral("%1 %2 %3").arg(q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("PARTNUMBER")),
                                                   q.text(QStringLiteral("GROUPCODE")));
        },
        [](SqlQuery &q) {
            return QStringLiteral("нет строки в cross с этим номером детали и номером замены «%1»")
                .arg(q.text(QStringLiteral("CROSSNUMBER")));
        });
}

void Checker::basket()
{
    // Basket rows are keyed by user, part number and group code.
    const auto key = [](SqlQuery &q) {
        return QStringLiteral("%1 %2 %3").arg(q.text(QStringLiteral("SALESMAN")), q.text(QStringLiteral("PARTNUMBER")),
                                               q.text(QStringLiteral("GROUPCODE")));
    };
    listRows(QStringLiteral("preorder"),
             QStringLiteral("SELECT p.SALESMAN, p.PARTNUMBER, p.GROUPCODE FROM preorder p WHERE NOT EXISTS "
                            "(SELECT 1 FROM salesman s WHERE s.NAME = p.SALESMAN) "
                            "ORDER BY p.SALESMAN, p.PARTNUMBER, p.GROUPCODE"),
             key, [](SqlQuery &) { return QStringLiteral("строка корзины пользователя, которого нет в salesman"); });
    // A quantity is valid from 1 to 10000, both ends included; NULL is a fault as well.
    listRows(QStringLiteral("preorder"),
             QStringLiteral("SELECT SALESMAN, PARTNUMBER, GROUPCODE, PCOUNT FROM preorder "
                            "WHERE PCOUNT IS NULL OR PCOUNT < 1 OR PCOUNT > 10000 ORDER BY SALESMAN, PARTNUMBER, GROUPCODE"),
             key, [](SqlQuery &q) {
                 return QStringLiteral("количество %1 вне 1 … 10000 (PCOUNT)").arg(q.text(QStringLiteral("PCOUNT")));
             });
}

void Checker::keyCounters()
{
    ++m_result.checksRun;
    // KeyCounters::behind does the comparison; this counts as one check however many lags it
    // returns. Each lag is listed with the repair command appended to its text.
    for (const KeyCounters::Lag &lag : KeyCounters::behind(m_store))
        add(lag.table, lag.column, KeyCounters::lagText(lag) + QStringLiteral(" (detalix-cli repair-keys)"));
}

} // namespace

// Formats a problem as "table key: what".
QString CheckProblem::line() const
{
    return QStringLiteral("%1 %2: %3").arg(table, key, what);
}

// Runs the checks in a fixed order and announces each group through progress, when one is given,
// before that group runs. Everything found goes into the returned result.
CheckResult StoreCheck::run(Store &store, const Progress &progress)
{
    CheckResult result;
    Checker checker(store, result);
    const auto stage = [&](const char *text) {
        if (progress)
            progress(QString::fromUtf8(text));
    };
    stage("Целостность файла базы ...");
    checker.engineIntegrity();
    stage("Номера документов и счетчики ...");
    checker.settingsRow();
    checker.documentNumbers();
    stage("Состояния единиц склада ...");
    checker.unitStates();
    stage("Суммы накладных ...");
    checker.invoiceTotals();
    checker.returnNoteTotals();
    stage("Прайс и кроссы ...");
    checker.priceCross();
    stage("Корзины ...");
    checker.basket();
    stage("Счетчики ключей ...");
    checker.keyCounters();
    return result;
}
