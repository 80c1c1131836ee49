/*
 * Fills a report project's queries and parameters for one printed document. prepare clears the
 * project, wraps the store, the project and the caller's keys in a Preparation, and picks one
 * filler by report name. Each filler reads the keys it needs, may add derived keys, opens its
 * named queries into the project, computes totals and sets the parameter strings. Caller overrides
 * are applied last. A StoreError from opening a query becomes a returned warning, while missing
 * keys, unknown reports and absent documents throw UserError.
 */
#include "documents/DocumentPrint.h"

#include "documents/DocumentQueries.h"
#include "documents/ReportProject.h"
#include "documents/SummPropis.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Vat.h"

namespace {

// Built only by Preparation::totals, so gross is always net plus vat.
struct Totals
{
    Money net, vat, gross;
};

// Holds the key map for one prepare call. open passes the current map to DocumentQueries, so a
// filler must add derived keys such as sState, cSupplier or iRashNaklNum before opening the
// queries that use them.
class Preparation
{
public:
    Preparation(Store &store, ReportProject &project, QVariantMap keys)
        : m_store(store)
        , m_project(project)
        , m_keys(std::move(keys))
    {
    }

    bool has(const QString &key) const { return m_keys.contains(key); }

    // Only absence throws: a key that is present with a null value passes, and it converts to an
    // empty string or an invalid date.
    QVariant need(const QString &key) const
    {
        if (!m_keys.contains(key))
            throw UserError(QStringLiteral("Не задан параметр %1").arg(key));
        return m_keys.value(key);
    }
    QString text(const QString &key) const { return need(key).toString(); }
    QDate date(const QString &key) const { return need(key).toDate(); }
    void setKey(const QString &key, const QVariant &value) { m_keys.insert(key, value); }

    // An error opening a query becomes a warning and the report runs with the query empty.
    ReportData open(const QString &query)
    {
        ReportData data;
        try {
            // A UserError aborts the whole preparation. A StoreError leaves data empty, yet the
            // empty query is still registered with the project and returned.
            data = DocumentQueries::open(m_store, query, m_keys);
        } catch (const UserError &) {
            throw;
        } catch (const StoreError &e) {
            m_warnings << QStringLiteral("Ошибка открытия запроса %1:\r%2").arg(query, e.message());
        }
        m_project.setQuery(query, data);
        return data;
    }

    void set(const QString &name, const QString &value) { m_project.setParameter(name, value); }

    // VAT once on the net total, as printed documents always take it (the register takes it per line).
    Totals totals(Money net)
    {
        // The VAT rate is read from the store's settings on each call.
        const Money vat = Vat::fromSettings(m_store).taxRounded(net);
        return {net, vat, net + vat};
    }

    // The issued state of the client: "P" for a partner, "K" for everyone else.
    void deriveIssuedState()
    {
        // An sState given by the caller wins. Otherwise one lookup by iClientID is made, and a
        // client row that is missing also gives K.
        if (has(QStringLiteral("sState")))
            return;
        SqlQuery q(m_store, QStringLiteral("SELECT TYPE FROM clients WHERE ID = :id"));
        q.bind(QStringLiteral("id"), need(QStringLiteral("iClientID"))).exec();
        const bool partner = q.next() && q.text(QStringLiteral("TYPE")) == QStringLiteral("Партнер");
        setKey(QStringLiteral("sState"), partner ? QStringLiteral("P") : QStringLiteral("K"));
    }

    Store &store() { return m_store; }
    const QStringList &warnings() const { return m_warnings; }

private:
    Store &m_store;
    ReportProject &m_project;
    QVariantMap m_keys;
    QStringList m_warnings;
};

QString currency(Money m)
{
    return Regional::formatCurrency(m);
}
QString words(Money m)
{
    return SummPropis(m.roundedToKopecks());
}
QString dateText(const QDate &d)
{
    return StoreDates::format(d);
}
// Fixed point with a point and two decimals, right-aligned in ten characters.
QString fixed10(Money m)
{
    // For example, 1234.5 becomes 1234.50 with three leading spaces. A longer value is not cut,
    // because arg pads but never truncates.
    return QStringLiteral("%1").arg(m.toPlainString(2), 10);
}

// The day and month digits of a date: "05.12" gives "0512".
QString dayMonth(const QDate &d)
{
    QString s = dateText(d).left(5);
    s.remove(QLatin1Char('.'));
    return s;
}

// Gross, VAT and net go to StringVariable, StringVariable1 and StringVariable2. The gross in words
// goes to the parameter the caller names, which differs for cheques.
void salesTotals(Preparation &p, const Totals &t, const QString &wordsParameter)
{
    p.set(QStringLiteral("StringVariable"), currency(t.gross));
    p.set(QStringLiteral("StringVariable1"), currency(t.vat));
    p.set(QStringLiteral("StringVariable2"), currency(t.net));
    p.set(wordsParameter, words(t.gross));
}

void invoiceOrOrder(Preparation &p, bool orderOnly)
{
    // Checked up front so that a missing client fails before any query runs. The queries read the
    // value themselves from the key map.
    p.need(QStringLiteral("iClientID"));
    QDate date;
    QString number;
    // An iOrderNr key makes an invoice print with an order number and date. With orderOnly and no
    // iOrderNr, p.text throws.
    if (p.has(QStringLiteral("iOrderNr")) || orderOnly) {
        date = p.date(QStringLiteral("iOrderDt"));
        number =
            DocumentPrint::documentNumber(QStringLiteral("ЗАМ"), date, p.text(QStringLiteral("iOrderNr")));
    } else {
        // Runs before the queries open so that sState is already in the key map they receive.
        p.deriveIssuedState();
        date = p.date(QStringLiteral("dRashNaklData"));
        number =
            DocumentPrint::documentNumber(QStringLiteral("ВН"), date, p.text(QStringLiteral("sRashNaklNum")));
    }
    // The SUMMA column of the line query gives the net total. queryInvoice is opened only for the
    // project; its data is not used here.
    const ReportData lines = p.open(QStringLiteral("queryInvoice1"));
    p.open(QStringLiteral("queryInvoice"));
    salesTotals(p, p.totals(lines.sum(QStringLiteral("SUMMA"))), QStringLiteral("InvoiceSummPropis"));
    p.set(QStringLiteral("StringVariable5"), dateText(date));
    p.set(QStringLiteral("StringVariable6"), number);
}

void deliveryNote(Preparation &p)
{
    p.need(QStringLiteral("iClientID"));
    // The number may arrive as sRashNaklNum. Copying it to iRashNaklNum lets the queries and the
    // number below find it under that key.
    if (!p.has(QStringLiteral("iRashNaklNum")) && p.has(QStringLiteral("sRashNaklNum")))
        p.setKey(QStringLiteral("iRashNaklNum"), p.need(QStringLiteral("sRashNaklNum")));
    const QDate date = p.date(QStringLiteral("dRashNaklData"));
    const QString number = p.text(QStringLiteral("iRashNaklNum"));
    p.deriveIssuedState();
    const ReportData lines = p.open(QStringLiteral("queryRashNakl"));
    p.open(QStringLiteral("queryInvoice"));
    salesTotals(p, p.totals(lines.sum(QStringLiteral("SUMMA"))), QStringLiteral("InvoiceSummPropis"));
    p.set(QStringLiteral("DocumentData"), dateText(date));
    p.set(QStringLiteral("StringVariable6"),
          DocumentPrint::documentNumber(QStringLiteral("ВН"), date, number));
}

void taxInvoice(Preparation &p)
{
    p.need(QStringLiteral("iClientID"));
    QDate date;
    QString number, terms = QStringLiteral("Згідно рахунка");
    bool cash = false;
    // The number comes from a cheque number (prefix ЧК, cash terms), else from sRashNakl, else
    // from sRashNaklNum. The first two append day and month: cheque 7 dated 05.12 gives ЧК, the
    // last two date characters, then -0007/0512.
    if (p.has(QStringLiteral("sChequeNr"))) {
        date = p.date(QStringLiteral("dOplCl"));
        number =
            DocumentPrint::documentNumber(QStringLiteral("ЧК"), date, p.text(QStringLiteral("sChequeNr"))) +
            QLatin1Char('/') + dayMonth(date);
        terms = QStringLiteral("Згідно чека");
        cash = true;
    } else if (p.has(QStringLiteral("sRashNakl"))) {
        date = p.date(QStringLiteral("dOplCl"));
        number =
            DocumentPrint::documentNumber(QStringLiteral("ВН"), date, p.text(QStringLiteral("sRashNakl"))) +
            QLatin1Char('/') + dayMonth(date);
    } else {
        date = p.date(QStringLiteral("dRashNaklData"));
        number =
            DocumentPrint::documentNumber(QStringLiteral("ВН"), date, p.text(QStringLiteral("sRashNaklNum")));
        // Only this branch derives sState.
        p.deriveIssuedState();
    }
    const ReportData lines = p.open(QStringLiteral("queryNalogNakl"));
    const ReportData head = p.open(QStringLiteral("queryInvoice"));
    // SUM_WO_NDS is summed as the retail total and CL_SUM_WO_NDS as the client's net total; their
    // difference is printed as the discount.
    const Money retail = lines.sum(QStringLiteral("SUM_WO_NDS"));
    const Totals t = p.totals(lines.sum(QStringLiteral("CL_SUM_WO_NDS")));
    const Money discount = retail - t.net;
    // Without a retail total there is nothing to divide by: no discount is shown.
    QString percent = QStringLiteral("0");
    if (!retail.isZero()) {
        // The discount as a percentage of retail, for example a discount of 25.00 on a retail
        // total of 200.00 gives 12.50. The decimal point stops the zero stripping, so 100.00 ends
        // as 100, not 1.
        percent = discount.mulDivToKopecks(100 * Money::Scale, retail.raw()).toPlainString(2);
        // A plain number: 12.50 prints as 12.5 and 10.00 as 10.
        while (percent.endsWith(QLatin1Char('0')))
            percent.chop(1);
        if (percent.endsWith(QLatin1Char('.')))
            percent.chop(1);
    }
    p.set(QStringLiteral("DocumentData"), dateText(date));
    p.set(QStringLiteral("StringVariable"), head.text(0, QStringLiteral("COD_NDS")));
    p.set(QStringLiteral("StringVariable1"), head.text(0, QStringLiteral("CL_COD_NDS")));
    p.set(QStringLiteral("StringVariable2"), fixed10(t.gross));
    p.set(QStringLiteral("StringVariable3"), fixed10(t.vat));
    p.set(QStringLiteral("StringVariable4"), fixed10(t.net));
    p.set(QStringLiteral("StringVariable5"), fixed10(retail));
    p.set(QStringLiteral("StringVariable6"), fixed10(discount));
    p.set(QStringLiteral("StringVariable7"), percent + QLatin1Char('%'));
    p.set(QStringLiteral("StringVariable8"), number);
    p.set(QStringLiteral("StringVariable9"), terms);
    // For non-cash terms, the header's CL_KREDIT is printed as the number of payment days.
    p.set(QStringLiteral("StringVariable10"), cash ? QStringLiteral("Оплата готівкою")
                                                   : QStringLiteral("Оплата з розр. рахунку протягом %1 дн.")
                                                         .arg(head.text(0, QStringLiteral("CL_KREDIT"))));
}

void cheque(Preparation &p)
{
    p.need(QStringLiteral("iClientID"));
    const QDate date = p.date(QStringLiteral("dOplCl"));
    const QString number = p.text(QStringLiteral("sChequeNr"));
    // The amount in words goes to StringVariable3 here, not to InvoiceSummPropis.
    const ReportData lines = p.open(QStringLiteral("queryCheque"));
    p.open(QStringLiteral("queryInvoice"));
    salesTotals(p, p.totals(lines.sum(QStringLiteral("SUMMA"))), QStringLiteral("StringVariable3"));
    p.set(QStringLiteral("StringVariable5"), dateText(date));
    p.set(QStringLiteral("StringVariable6"),
          DocumentPrint::documentNumber(QStringLiteral("ЧК"), date, number));
}

// Reads the one document row the keys name; throws UserError when it does not exist.
SqlQuery &findDocument(SqlQuery &q, const QString &what)
{
    // The caller must bind all values first. Only the first matching row is read, and the query is
    // left on that row for the caller.
    q.exec();
    if (!q.next())
        throw UserError(QStringLiteral("%1 не найден(а)").arg(what));
    return q;
}

void incomingInvoice(Preparation &p)
{
    const QString type = p.text(QStringLiteral("sPrihNaklType"));
    const QString number = p.text(QStringLiteral("sPrihNaklNum"));
    const QDate date = p.date(QStringLiteral("dPrihNaklData"));
    SqlQuery q(p.store(),
               QStringLiteral("SELECT SUPPLIER, SUMMA_WO_NDS, TRANSPRASH, NDS FROM prihnakl WHERE "
                              "PRIH_NAKL_TYPE = :t AND PRIH_NAKL_NUM = :n AND PRIH_NAKL_DATA = :d"));
    q.bind(QStringLiteral("t"), type).bind(QStringLiteral("n"), number).bind(QStringLiteral("d"), date);
    findDocument(
        q, QStringLiteral("Приходная накладная %1").arg(DocumentPrint::documentNumber(type, date, number)));
    // The supplier is stored as a key before the body and head queries open, so that they can use
    // it.
    p.setKey(QStringLiteral("cSupplier"), q.text(QStringLiteral("SUPPLIER")));
    const Money goods = q.money(QStringLiteral("SUMMA_WO_NDS"));
    const Money transport = q.money(QStringLiteral("TRANSPRASH"));
    const Money vat = q.money(QStringLiteral("NDS"));
    // Transport joins the goods before VAT is added. For example, goods 1000, transport 50 and VAT
    // 210 print 1260 gross and 1050 net.
    const Money gross = goods + transport + vat;
    p.open(QStringLiteral("queryPrihNaklBody"));
    p.open(QStringLiteral("queryPrihNaklHead"));
    p.set(QStringLiteral("StringVariable"), currency(gross));
    p.set(QStringLiteral("StringVariable1"), currency(vat));
    p.set(QStringLiteral("StringVariable2"), currency(goods + transport));
    p.set(QStringLiteral("StringVariable3"), words(gross));
    p.set(QStringLiteral("StringVariable4"), currency(transport));
    p.set(QStringLiteral("StringVariable5"), dateText(date));
    p.set(QStringLiteral("StringVariable6"), DocumentPrint::documentNumber(type, date, number));
}

void returnNote(Preparation &p)
{
    const QString type = p.text(QStringLiteral("cType"));
    const QString number = p.text(QStringLiteral("cNum"));
    const QDate date = p.date(QStringLiteral("dDate"));
    SqlQuery q(p.store(),
               QStringLiteral("SELECT SUPPLIER, SUMMA_WO_NDS, NDS FROM vozvnakl WHERE "
                              "VOZV_NAKL_TYPE = :t AND VOZV_NAKL_NUM = :n AND VOZV_NAKL_DATA = :d"));
    q.bind(QStringLiteral("t"), type).bind(QStringLiteral("n"), number).bind(QStringLiteral("d"), date);
    findDocument(
        q, QStringLiteral("Возвратная накладная %1").arg(DocumentPrint::documentNumber(type, date, number)));
    p.setKey(QStringLiteral("cSupplier"), q.text(QStringLiteral("SUPPLIER")));
    const Money net = q.money(QStringLiteral("SUMMA_WO_NDS"));
    const Money vat = q.money(QStringLiteral("NDS"));
    p.open(QStringLiteral("queryVozvNaklBody"));
    // Return notes reuse the incoming invoice's head query, which sees the cSupplier key set
    // above.
    p.open(QStringLiteral("queryPrihNaklHead"));
    p.set(QStringLiteral("StringVariable"), currency(net + vat));
    p.set(QStringLiteral("StringVariable1"), currency(vat));
    p.set(QStringLiteral("StringVariable2"), currency(net));
    p.set(QStringLiteral("StringVariable3"), words(net + vat));
    p.set(QStringLiteral("StringVariable5"), dateText(date));
    p.set(QStringLiteral("StringVariable6"), DocumentPrint::documentNumber(type, date, number));
}

void supplierPayment(Preparation &p)
{
    const QString type = p.text(QStringLiteral("cDocType"));
    const QString number = p.text(QStringLiteral("cDocNum"));
    const QDate date = p.date(QStringLiteral("dDocData"));
    QString sql = QStringLiteral("SELECT SUPPLIER, SUMMA_W_NDS, NOTE FROM oplpostav WHERE "
                                 "DOC_TYPE = :t AND DOC_NUM = :n AND DOC_DATA = :d");
    // An optional cSupplier narrows the match. The :s condition is added and bound under the same
    // test, so the SQL and its bindings stay in step.
    if (p.has(QStringLiteral("cSupplier")))
        sql += QStringLiteral(" AND SUPPLIER = :s");
    SqlQuery q(p.store(), sql);
    q.bind(QStringLiteral("t"), type).bind(QStringLiteral("n"), number).bind(QStringLiteral("d"), date);
    if (p.has(QStringLiteral("cSupplier")))
        q.bind(QStringLiteral("s"), p.text(QStringLiteral("cSupplier")));
    findDocument(
        q, QStringLiteral("Оплата поставщику %1").arg(DocumentPrint::documentNumber(type, date, number)));
    // Replaces any given cSupplier with the row's own value for the head query.
    p.setKey(QStringLiteral("cSupplier"), q.text(QStringLiteral("SUPPLIER")));
    const Money amount = q.money(QStringLiteral("SUMMA_W_NDS"));
    p.open(QStringLiteral("queryPrihNaklHead"));
    p.set(QStringLiteral("StringVariable"), currency(amount));
    // Only type ОР prints as non-cash; every other type prints as cash.
    p.set(QStringLiteral("StringVariable1"),
          type == QStringLiteral("ОР") ? QStringLiteral("Безготівковий") : QStringLiteral("Готівковий"));
    p.set(QStringLiteral("StringVariable2"), q.text(QStringLiteral("NOTE")));
    p.set(QStringLiteral("StringVariable3"), words(amount));
    p.set(QStringLiteral("StringVariable5"), dateText(date));
    p.set(QStringLiteral("StringVariable6"), DocumentPrint::documentNumber(type, date, number));
}

} // namespace

// The names prepare accepts. RashNaklD and RashNakl share one filler, and the error for an unknown
// name lists these.
QStringList DocumentPrint::reportNames()
{
    return {QStringLiteral("InvoiceD"), QStringLiteral("OrderD"),     QStringLiteral("RashNaklD"),
            QStringLiteral("RashNakl"), QStringLiteral("NalogNaklD"), QStringLiteral("ChequeD"),
            QStringLiteral("PrihNakl"), QStringLiteral("VozvNakl"),   QStringLiteral("OplNakl")};
}

// A numeric number is trimmed and zero-padded to four digits: prefix ВН with number 37 gives ВН,
// the last two date characters, then -0037. A number longer than four digits stays whole, and a
// non-numeric one is used as given, untrimmed.
QString DocumentPrint::documentNumber(const QString &prefix, const QDate &date, const QString &number)
{
    bool numeric = false;
    const int n = number.trimmed().toInt(&numeric);
    const QString digits = numeric ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : number;
    return prefix + dateText(date).right(2) + QLatin1Char('-') + digits;
}

DocumentPrint::Result DocumentPrint::prepare(Store &store, ReportProject &project, const QString &report,
                                             const QVariantMap &keys,
                                             const QHash<QString, QString> &overrides)
{
    // Clearing first keeps the parameters and queries of an earlier report out of this one.
    project.clearParameters();
    project.clearQueries();
    Preparation p(store, project, keys);
    if (report == QLatin1String("InvoiceD"))
        invoiceOrOrder(p, false);
    else if (report == QLatin1String("OrderD"))
        invoiceOrOrder(p, true);
    else if (report == QLatin1String("RashNaklD") || report == QLatin1String("RashNakl"))
        deliveryNote(p);
    else if (report == QLatin1String("NalogNaklD"))
        taxInvoice(p);
    else if (report == QLatin1String("ChequeD"))
        cheque(p);
    else if (report == QLatin1String("PrihNakl"))
        incomingInvoice(p);
    else if (report == QLatin1String("VozvNakl"))
        returnNote(p);
    else if (report == QLatin1String("OplNakl"))
        supplierPayment(p);
    else
        throw UserError(QStringLiteral("Неизвестный отчет %1. Отчеты: %2")
                            .arg(report, reportNames().join(QStringLiteral(", "))));
    // Applied after the filler, so an override replaces a computed parameter of the same name.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        project.setParameter(it.key(), it.value());
    return {p.warnings()};
}
