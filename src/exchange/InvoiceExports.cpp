/*
 * Builds the spreadsheet exports of incoming invoices and delivery notes. run checks the user's
 * level, then dispatches on the action's Kind to one of four writers. Each writer runs one ordered
 * query and turns each row into a line of text fields through ExchangeFileWriter. Only after the
 * last row does it commit the file, and it returns the file's path. The action table is fixed and
 * built once.
 */
#include "exchange/InvoiceExports.h"

#include "files/ExchangeFileWriter.h"
#include "purchasing/IncomingInvoices.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/IntegrityRules.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/UnitState.h"

#include <QDir>

namespace InvoiceExports {

namespace {

// Shared hint of the invoice window's three period actions.
const QString PeriodHint = QStringLiteral("Экспорт приходных накладных в Excel за период");
// Shared hint of the export menu's two register actions.
const QString ShortHint = QStringLiteral("Выгрузка приходных накладных за период в сокращенном варианте");

// Numbers are text and grow a digit past 9999: shorter ones first.
QString numberOrder(const QString &column) { return QStringLiteral("LENGTH(%1), %1").arg(column); }

// A NULL column gives an empty field, not 0, so a missing count or client number stays blank in
// the export.
QString count(const SqlQuery &q, const QString &column)
{
    return q.isNull(column) ? QString() : QString::number(q.integer(column));
}

} // namespace

const QList<Action> &actions()
{
    // The list is a function-local static, built on the first call. action() hands out pointers
    // into it, and these stay valid for the rest of the program.
    static const QList<Action> list = {
        {QStringLiteral("actionBuhPrihodNaklExcel"), QStringLiteral("Экспорт"),
         QStringLiteral("Экспорт текущей накладной в Excel"), Kind::CurrentInvoice},
        {QStringLiteral("actionBuhPrihodNaklExcelAll"), QStringLiteral("Экспорт за период"), PeriodHint, Kind::Period},
        {QStringLiteral("actionBuhPrihodNaklExcelShortR"), QStringLiteral("Экспорт ПР"), PeriodHint, Kind::RegisterR},
        {QStringLiteral("actionBuhPrihodNaklExcelShortN"), QStringLiteral("Экспорт ПН"), PeriodHint, Kind::RegisterN},
        {QStringLiteral("actExportPrihNakl"), QStringLiteral("Приходные накладные"),
         QStringLiteral("Выгрузка приходных накладных за период с детализацией по товару"), Kind::Period},
        {QStringLiteral("actExportPrihNaklShortR"), QStringLiteral("Приходные накладные ПР"), ShortHint, Kind::RegisterR},
        {QStringLiteral("actExportPrihNaklShortN"), QStringLiteral("Приходные накладные ПН"), ShortHint, Kind::RegisterN},
        {QStringLiteral("actExportRashNaklAll"), QStringLiteral("Расходные накладные"),
         QStringLiteral("Экспорт расходных накладных за период"), Kind::DeliveryNotes},
    };
    return list;
}

const Action *action(const QString &name)
{
    // Linear search by name. An unknown name gives nullptr.
    for (const Action &a : actions())
        if (a.name == name)
            return &a;
    return nullptr;
}

QString fileName(Kind kind)
{
    // Only the two register kinds have files of their own. Every other kind writes prihnakl.txt,
    // so the latest current-invoice, period or delivery-note export replaces the earlier one.
    switch (kind) {
    case Kind::RegisterR: return QStringLiteral("prihnaklsr.txt");
    case Kind::RegisterN: return QStringLiteral("prihnaklsn.txt");
    default: return QStringLiteral("prihnakl.txt");
    }
}

QString rightsRefused()
{
    return QStringLiteral("Экспорт накладных доступен только бухгалтеру, директору и администратору");
}

QString run(Store &store, const ActingUser &user, const Action &action, const QString &reportsDir, const QDate &begin,
            const QDate &end, const InvoiceKey *invoice)
{
    // The invoice window's own actions stand behind the window's gate.
    const bool inWindow = action.name.startsWith(QLatin1String("actionBuh"));
    // For example, actionBuhPrihodNaklExcelShortR is allowed whenever actionPostuplenie is, but
    // actExportPrihNaklShortR only when its own name is allowed.
    if (!UserLevel::may(user.level, inWindow ? QStringLiteral("actionPostuplenie") : action.name))
        throw UserError(rightsRefused());
    switch (action.kind) {
    case Kind::CurrentInvoice:
        // Only this kind needs the key. The other kinds ignore it and take the dates.
        if (!invoice)
            throw UserError(QStringLiteral("Не задана накладная"));
        return currentInvoice(store, reportsDir, *invoice);
    case Kind::Period: return period(store, reportsDir, begin, end);
    // The two register kinds differ only in the invoice type. The type filters the query and also
    // picks the file.
    case Kind::RegisterR: return invoiceRegister(store, reportsDir, QStringLiteral("ПР"), begin, end);
    case Kind::RegisterN: return invoiceRegister(store, reportsDir, QStringLiteral("ПН"), begin, end);
    case Kind::DeliveryNotes: return deliveryNotes(store, reportsDir, begin, end);
    }
    // Reached only for a kind value outside the enum's five. It returns an empty path, and no file
    // is written.
    return {};
}

QString currentInvoice(Store &store, const QString &reportsDir, const InvoiceKey &key)
{
    // The header is read for the supplier's name, which every line repeats. A missing invoice
    // stops the export before any query or file.
    const std::optional<InvoiceHeader> h = IncomingInvoices::find(store, key);
    if (!h)
        throw UserError(QStringLiteral("Приходная накладная %1 не найдена").arg(key.displayed()));
    SqlQuery q(store, QStringLiteral("SELECT t.PARTNUMBER, t.PARTNAME, t.PARTCOUNT, t.PRICE_WO_NDS FROM prihtovar t "
                                     "WHERE t.PRIH_NAKL_TYPE = :t AND t.PRIH_NAKL_DATA = :d AND t.PRIH_NAKL_NUM = :n "
                                     "ORDER BY t.PARTNUMBER, t.GROUPCODE"));
    q.bind(QStringLiteral("t"), key.type).bind(QStringLiteral("d"), key.date).bind(QStringLiteral("n"), key.number).exec();
    // The query has already run before the writer is created, so a query error is raised before
    // any output is begun.
    ExchangeFileWriter out(QDir(reportsDir).filePath(fileName(Kind::CurrentInvoice)));
    // Seven fields per goods line: shown invoice key, invoice date, supplier name, part number,
    // part name, count (blank when NULL) and price without VAT.
    while (q.next())
        out.fields({key.displayed(), ExchangeFileWriter::date(key.date), h->supplierName, q.text(QStringLiteral("PARTNUMBER")),
                  q.text(QStringLiteral("PARTNAME")), count(q, QStringLiteral("PARTCOUNT")),
                  ExchangeFileWriter::money(q.optMoney(QStringLiteral("PRICE_WO_NDS")))});
    out.commit();
    return out.path();
}

QString period(Store &store, const QString &reportsDir, const QDate &begin, const QDate &end)
{
    // The inner joins leave out invoices without goods lines and invoices whose supplier has no
    // supplier row. Both dates are inclusive. Numbers sort by length first, so 999 comes before
    // 1000, although text order would put 1000 first.
    SqlQuery q(store, QStringLiteral("SELECT n.PRIH_NAKL_TYPE, n.PRIH_NAKL_DATA, n.PRIH_NAKL_NUM, s.NAME, t.PARTNUMBER, "
                                     "t.PARTNAME, t.PARTCOUNT, t.PRICE_WO_NDS FROM prihnakl n "
                                     "JOIN prihtovar t ON n.PRIH_NAKL_TYPE = t.PRIH_NAKL_TYPE "
                                     "AND n.PRIH_NAKL_DATA = t.PRIH_NAKL_DATA AND n.PRIH_NAKL_NUM = t.PRIH_NAKL_NUM "
                                     "JOIN supplier s ON n.SUPPLIER = s.SUPPLIER "
                                     "WHERE n.PRIH_NAKL_DATA >= :b AND n.PRIH_NAKL_DATA <= :e "
                                     "ORDER BY n.PRIH_NAKL_DATA, n.PRIH_NAKL_TYPE, ")
                          + numberOrder(QStringLiteral("n.PRIH_NAKL_NUM")) + QStringLiteral(", t.PARTNUMBER, t.GROUPCODE"));
    q.bind(QStringLiteral("b"), begin).bind(QStringLiteral("e"), end).exec();
    ExchangeFileWriter out(QDir(reportsDir).filePath(fileName(Kind::Period)));
    while (q.next()) {
        // The key is rebuilt from each row for its shown form and date.
        const InvoiceKey key{q.text(QStringLiteral("PRIH_NAKL_TYPE")), q.date(QStringLiteral("PRIH_NAKL_DATA")),
                             q.text(QStringLiteral("PRIH_NAKL_NUM"))};
        out.fields({key.displayed(), ExchangeFileWriter::date(key.date), q.text(QStringLiteral("NAME")),
                  q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("PARTNAME")),
                  count(q, QStringLiteral("PARTCOUNT")), ExchangeFileWriter::money(q.optMoney(QStringLiteral("PRICE_WO_NDS")))});
    }
    out.commit();
    return out.path();
}

QString invoiceRegister(Store &store, const QString &reportsDir, const QString &type, const QDate &begin,
                        const QDate &end)
{
    // One row per invoice of the given type. SQL makes SUMMA NULL when any of transport, sum
    // without VAT or VAT is NULL.
    SqlQuery q(store, QStringLiteral("SELECT n.PRIH_NAKL_TYPE, n.PRIH_NAKL_DATA, n.PRIH_NAKL_NUM, n.SUPPLIERNUMBER, s.NAME, "
                                     "s.IPN, n.TRANSPRASH, n.SUMMA_WO_NDS, n.NDS, "
                                     "n.TRANSPRASH + n.SUMMA_WO_NDS + n.NDS AS SUMMA FROM prihnakl n "
                                     "JOIN supplier s ON n.SUPPLIER = s.SUPPLIER "
                                     "WHERE n.PRIH_NAKL_DATA >= :b AND n.PRIH_NAKL_DATA <= :e AND n.PRIH_NAKL_TYPE = :t "
                                     "ORDER BY n.PRIH_NAKL_DATA, ")
                          + numberOrder(QStringLiteral("n.PRIH_NAKL_NUM")));
    q.bind(QStringLiteral("b"), begin).bind(QStringLiteral("e"), end).bind(QStringLiteral("t"), type).exec();
    // Only the type text ПН selects the N register file. Any other type writes the R file.
    ExchangeFileWriter out(QDir(reportsDir).filePath(
        fileName(type == QStringLiteral("ПН") ? Kind::RegisterN : Kind::RegisterR)));
    while (q.next()) {
        const InvoiceKey key{q.text(QStringLiteral("PRIH_NAKL_TYPE")), q.date(QStringLiteral("PRIH_NAKL_DATA")),
                             q.text(QStringLiteral("PRIH_NAKL_NUM"))};
        // Nine fields: supplier IPN and name, invoice date, shown key, the supplier's own number,
        // then transport, sum without VAT, VAT and their total.
        out.fields({q.text(QStringLiteral("IPN")), q.text(QStringLiteral("NAME")), ExchangeFileWriter::date(key.date),
                  key.displayed(), q.text(QStringLiteral("SUPPLIERNUMBER")),
                  ExchangeFileWriter::money(q.optMoney(QStringLiteral("TRANSPRASH"))),
                  ExchangeFileWriter::money(q.optMoney(QStringLiteral("SUMMA_WO_NDS"))),
                  ExchangeFileWriter::money(q.optMoney(QStringLiteral("NDS"))),
                  ExchangeFileWriter::money(q.optMoney(QStringLiteral("SUMMA")))});
    }
    out.commit();
    return out.path();
}

QString deliveryNotes(Store &store, const QString &reportsDir, const QDate &begin, const QDate &end)
{
    // This column list is both the SELECT list and the GROUP BY. Units of one note with the same
    // part, state and price therefore become one line, and KOLVO counts them.
    const QString group = QStringLiteral("s.RASH_NAKL_NUM, s.D_POLUCHENIA_CL, s.CLIENT_NR, c.NAME, s.PARTNUMBER, s.PARTNAME, "
                                         "s.STATE, s.PRICE_WO_NDS_CL");
    // Only units that have a delivery note number count. Units in the returned-to-supplier state
    // are left out. Notes sort by date, then by number with shorter numbers first.
    SqlQuery q(store, QStringLiteral("SELECT %1, COUNT(*) AS KOLVO FROM skltovar s JOIN clients c ON s.CLIENT_NR = c.ID "
                                     "WHERE s.D_POLUCHENIA_CL >= :b AND s.D_POLUCHENIA_CL <= :e "
                                     "AND s.RASH_NAKL_NUM IS NOT NULL AND s.STATE <> :x GROUP BY %1 "
                                     "ORDER BY s.D_POLUCHENIA_CL, %2, s.CLIENT_NR, c.NAME, s.PARTNUMBER, s.PARTNAME, "
                                     "s.STATE, s.PRICE_WO_NDS_CL")
                          .arg(group, numberOrder(QStringLiteral("s.RASH_NAKL_NUM"))));
    q.bind(QStringLiteral("b"), begin)
        .bind(QStringLiteral("e"), end)
        .bind(QStringLiteral("x"), UnitState::letter(UnitState::State::ReturnedToSupplier))
        .exec();
    ExchangeFileWriter out(QDir(reportsDir).filePath(fileName(Kind::DeliveryNotes)));
    while (q.next()) {
        const QDate issued = q.date(QStringLiteral("D_POLUCHENIA_CL"));
        // The shown note number is the fixed prefix, the last two characters of the formatted
        // issue date, a dash and the note number. For example, a formatted date ending in 07 and
        // note 15 give the prefix followed by 07-15.
        out.fields({QStringLiteral("ВН") + ExchangeFileWriter::date(issued).right(2) + QLatin1Char('-')
                      + q.text(QStringLiteral("RASH_NAKL_NUM")),
                  ExchangeFileWriter::date(issued), count(q, QStringLiteral("CLIENT_NR")), q.text(QStringLiteral("NAME")),
                  q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("PARTNAME")),
                  count(q, QStringLiteral("KOLVO")), ExchangeFileWriter::money(q.optMoney(QStringLiteral("PRICE_WO_NDS_CL")))});
    }
    // Commit is reached only after every row has been written. An error in the loop leaves it
    // uncalled.
    out.commit();
    return out.path();
}

} // namespace InvoiceExports
