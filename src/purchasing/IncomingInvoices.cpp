/*
 * Manages incoming supplier invoices. Headers live in prihnakl, keyed by type, date and number;
 * their lines live in prihtovar, and the received units in skltovar. Headers are added, edited and
 * removed here. Lines are posted through InvoiceReceipt and repriced or deleted here, and each
 * line change calls InvoiceReceipt::recomputeTotals inside the same transaction. Every method that
 * changes data first requires the actionPostuplenie right. Statements share the key placeholders
 * :kType, :kDate and :kNum from InvoiceKey::where() and bindTo(), and the message texts are public
 * functions of IncomingInvoices.
 */
#include "purchasing/IncomingInvoices.h"

#include "purchasing/InvoiceReceipt.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/ChangeFeed.h"
#include "store/Counters.h"
#include "store/OperationLog.h"
#include "store/RecnoChunks.h"
#include "store/RetiredCross.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"
#include "store/UnitTransitions.h"
#include "store/Vat.h"

#include <QRegularExpression>

namespace {

using UnitState::State;

void requireRights(const ActingUser &user)
{
    if (!UserLevel::may(user.level, QStringLiteral("actionPostuplenie")))
        throw UserError(IncomingInvoices::rightsRefused());
}

// Built during static initialisation. InvoiceKey::where() returns a function-local static, so it
// can be called at that time.
const QString KeyWhere = InvoiceKey::where();

// Returns q so that further bind and exec calls can be chained.
SqlQuery &bindKey(SqlQuery &q, const InvoiceKey &key) { return key.bindTo(q); }

// A line's units: the invoice key with part and group, compared without regard to letter case as units
// are matched everywhere (a filled waiting unit keeps its own spelling). Only the folded comparison: an
// exact one beside it lets SQLite fold the two together and lose the part index.
QString lineUnitsWhere(Store &store)
{
    // Both the columns and the bound :part and :grp values are folded, so "abc" on the line
    // matches a unit spelled "ABC". The key columns are still compared exactly.
    const Dialect &d = store.dialect();
    return KeyWhere
        + QStringLiteral(" AND %1 = %2 AND %3 = %4")
              .arg(d.fold(QStringLiteral("PARTNUMBER")), d.fold(QStringLiteral(":part")),
                   d.fold(QStringLiteral("GROUPCODE")), d.fold(QStringLiteral(":grp")));
}

// The left join keeps invoices whose supplier row is missing; SUPNAME is null for them.
const QString HeaderSelect = QStringLiteral(
    "SELECT n.PRIH_NAKL_TYPE, n.PRIH_NAKL_DATA, n.PRIH_NAKL_NUM, n.SUPPLIER, n.SUPPLIERNUMBER, n.SUMMA_WO_NDS, "
    "n.TRANSPRASH, n.OTSROCHKA, n.NDS, s.NAME AS SUPNAME FROM prihnakl n LEFT JOIN supplier s ON s.SUPPLIER = n.SUPPLIER");

// Numbers are text; past 9999 they grow a digit, so shorter ones sort first.
const QString KeyOrder = QStringLiteral(
    " ORDER BY n.PRIH_NAKL_TYPE, n.PRIH_NAKL_DATA, LENGTH(n.PRIH_NAKL_NUM), n.PRIH_NAKL_NUM");

// A null OTSROCHKA leaves delay empty. SUMMA_WO_NDS is read as an optional, so a null goods sum
// stays absent and is passed on that way to total().
InvoiceHeader readHeader(const SqlQuery &q)
{
    InvoiceHeader h;
    h.key = {q.text(QStringLiteral("PRIH_NAKL_TYPE")), q.date(QStringLiteral("PRIH_NAKL_DATA")),
             q.text(QStringLiteral("PRIH_NAKL_NUM"))};
    h.supplier = q.text(QStringLiteral("SUPPLIER"));
    h.supplierName = q.text(QStringLiteral("SUPNAME"));
    h.supplierNumber = q.text(QStringLiteral("SUPPLIERNUMBER"));
    if (!q.isNull(QStringLiteral("OTSROCHKA")))
        h.delay = int(q.integer(QStringLiteral("OTSROCHKA")));
    h.goods = q.optMoney(QStringLiteral("SUMMA_WO_NDS"));
    h.transport = q.money(QStringLiteral("TRANSPRASH"));
    h.vat = q.money(QStringLiteral("NDS"));
    return h;
}

InvoiceHeader requireHeader(Store &store, const InvoiceKey &key)
{
    const std::optional<InvoiceHeader> h = IncomingInvoices::find(store, key);
    if (!h)
        throw UserError(QStringLiteral("Приходная накладная %1 не найдена").arg(key.displayed()));
    return *h;
}

// The checks run in order: date given, date not after today, supplier given and existing, supplier
// number not blank after trimming, delay from 0 to MaxCount days. The first failure throws.
void checkInput(Store &store, const InvoiceInput &in, const QDate &today)
{
    if (!in.date.isValid())
        throw UserError(QStringLiteral("Не задана дата накладной"));
    if (in.date > today)
        throw UserError(IncomingInvoices::futureDateText());
    SqlQuery s(store, QStringLiteral("SELECT 1 FROM supplier WHERE SUPPLIER = :s"));
    s.bind(QStringLiteral("s"), in.supplier).exec();
    if (in.supplier.isEmpty() || !s.next())
        throw UserError(QStringLiteral("Поставщик %1 не найден").arg(in.supplier));
    if (in.supplierNumber.trimmed().isEmpty())
        throw UserError(QStringLiteral("Не задан номер накладной поставщика"));
    if (in.delay && (*in.delay < 0 || *in.delay > IncomingInvoices::MaxCount))
        throw UserError(QStringLiteral("Отсрочка должна быть от 0 до %1 дней").arg(IncomingInvoices::MaxCount));
}

// The same supplier number on the same date is refused for any supplier.
void checkDuplicate(Store &store, const QString &supplierNumber, const QDate &date)
{
    // Matches on supplier number and date only, across all suppliers and both invoice types.
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS COUNTER FROM prihnakl "
                                     "WHERE SUPPLIERNUMBER = :n AND PRIH_NAKL_DATA = :d"));
    q.bind(QStringLiteral("n"), supplierNumber).bind(QStringLiteral("d"), date).exec();
    if (q.next() && q.integer(QStringLiteral("COUNTER")) > 0)
        throw UserError(IncomingInvoices::duplicateText(supplierNumber, date));
}

// A missing delay is written as NULL. The key and the date are bound by the callers.
void bindHeader(SqlQuery &q, const InvoiceInput &in)
{
    q.bind(QStringLiteral("supplier"), in.supplier)
        .bind(QStringLiteral("supplierNumber"), in.supplierNumber)
        .bind(QStringLiteral("transport"), in.transport)
        .bind(QStringLiteral("vat"), in.vat);
    if (in.delay)
        q.bind(QStringLiteral("delay"), *in.delay);
    else
        q.bindNull(QStringLiteral("delay"));
}

int lineCount(Store &store, const InvoiceKey &key)
{
    // Counts the invoice's lines. A key with no lines gives 0.
    SqlQuery q(store, QStringLiteral("SELECT COUNT(*) AS C FROM prihtovar WHERE ") + KeyWhere);
    bindKey(q, key).exec();
    return q.next() ? int(q.integer(QStringLiteral("C"))) : 0;
}

// REATTRIBUTED is the count from LineSelect's subquery; deleteLine refuses any line where it is
// above 0.
InvoiceLine readLine(const SqlQuery &q)
{
    InvoiceLine l;
    l.partNumber = q.text(QStringLiteral("PARTNUMBER"));
    l.groupCode = q.text(QStringLiteral("GROUPCODE"));
    l.partName = q.text(QStringLiteral("PARTNAME"));
    l.count = int(q.integer(QStringLiteral("PARTCOUNT")));
    l.price = q.money(QStringLiteral("PRICE_WO_NDS"));
    l.priceWithVat = q.money(QStringLiteral("PRICE_W_NDS"));
    l.crossNumber = q.text(QStringLiteral("CROSSNUMBER"));
    l.reattributed = int(q.integer(QStringLiteral("REATTRIBUTED")));
    return l;
}

// The text ends in "WHERE " so callers append KeyWhere. The subquery counts prihreattr rows that
// match the line's key, part and group exactly.
const QString LineSelect = QStringLiteral(
    "SELECT PARTNUMBER, GROUPCODE, PARTNAME, PARTCOUNT, PRICE_WO_NDS, PRICE_W_NDS, CROSSNUMBER, "
    "(SELECT COUNT(*) FROM prihreattr r WHERE r.PRIH_NAKL_TYPE = prihtovar.PRIH_NAKL_TYPE "
    "AND r.PRIH_NAKL_DATA = prihtovar.PRIH_NAKL_DATA AND r.PRIH_NAKL_NUM = prihtovar.PRIH_NAKL_NUM "
    "AND r.PARTNUMBER = prihtovar.PARTNUMBER AND r.GROUPCODE = prihtovar.GROUPCODE) AS REATTRIBUTED "
    "FROM prihtovar WHERE ");

} // namespace

const QString &InvoiceKey::where()
{
    static const QString text =
        QStringLiteral("PRIH_NAKL_TYPE = :kType AND PRIH_NAKL_DATA = :kDate AND PRIH_NAKL_NUM = :kNum");
    return text;
}

SqlQuery &InvoiceKey::bindTo(SqlQuery &q) const
{
    return q.bind(QStringLiteral("kType"), type).bind(QStringLiteral("kDate"), date).bind(QStringLiteral("kNum"), number);
}

QString InvoiceKey::displayed() const { return Calculated::documentNumber(type, date, number); }

std::optional<Money> InvoiceHeader::total() const
{
    return Calculated::incomingTotal(goods, transport, vat);
}

QDate InvoiceHeader::due() const { return Calculated::paymentDue(key.date, delay); }

// "ПР" comes first.
QStringList IncomingInvoices::types() { return {QStringLiteral("ПР"), QStringLiteral("ПН")}; }

// Each filter is added only when given, so empty arguments list every invoice. KeyOrder puts
// "9999" before "10000" by comparing length first.
QList<InvoiceHeader> IncomingInvoices::list(Store &store, const QString &type, const QDate &from, const QDate &to)
{
    QStringList where;
    if (!type.isEmpty())
        where << QStringLiteral("n.PRIH_NAKL_TYPE = :type");
    if (from.isValid())
        where << QStringLiteral("n.PRIH_NAKL_DATA >= :from");
    if (to.isValid())
        where << QStringLiteral("n.PRIH_NAKL_DATA <= :to");
    SqlQuery q(store, HeaderSelect + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
                          + KeyOrder);
    if (!type.isEmpty())
        q.bind(QStringLiteral("type"), type);
    if (from.isValid())
        q.bind(QStringLiteral("from"), from);
    if (to.isValid())
        q.bind(QStringLiteral("to"), to);
    q.exec();
    QList<InvoiceHeader> out;
    while (q.next())
        out << readHeader(q);
    return out;
}

std::optional<InvoiceHeader> IncomingInvoices::find(Store &store, const InvoiceKey &key)
{
    // The placeholder names are the ones bindKey binds; the "n." prefix is needed because of the
    // join.
    SqlQuery q(store, HeaderSelect + QStringLiteral(" WHERE n.PRIH_NAKL_TYPE = :kType AND n.PRIH_NAKL_DATA = :kDate "
                                                    "AND n.PRIH_NAKL_NUM = :kNum"));
    bindKey(q, key).exec();
    if (!q.next())
        return std::nullopt;
    return readHeader(q);
}

// The regular expression accepts two non-space characters, two digits, a dash and digits, for
// example "пр26-1". The type is upper-cased and the number passed through Counters::format, so the
// query looks for the stored form. Only dates whose year % 100 equals the two digits are kept, and
// when several remain their dates are listed in the refusal.
InvoiceKey IncomingInvoices::resolve(Store &store, const QString &displayed)
{
    static const QRegularExpression form(QStringLiteral("^(\\S\\S)(\\d\\d)-(\\d+)$"));
    const QRegularExpressionMatch m = form.match(displayed.trimmed());
    if (!m.hasMatch())
        throw UserError(QStringLiteral("Номер накладной задается как ПР26-0001: %1").arg(displayed));
    const QString type = m.captured(1).toUpper();
    const int year = m.captured(2).toInt();
    const QString number = Counters::format(m.captured(3).toLongLong());
    SqlQuery q(store, QStringLiteral("SELECT PRIH_NAKL_DATA FROM prihnakl WHERE PRIH_NAKL_TYPE = :t "
                                     "AND PRIH_NAKL_NUM = :n ORDER BY PRIH_NAKL_DATA"));
    q.bind(QStringLiteral("t"), type).bind(QStringLiteral("n"), number).exec();
    QList<QDate> dates;
    while (q.next()) {
        const QDate d = q.date(QStringLiteral("PRIH_NAKL_DATA"));
        if (d.year() % 100 == year)
            dates << d;
    }
    if (dates.isEmpty())
        throw UserError(QStringLiteral("Приходная накладная %1 не найдена").arg(displayed));
    if (dates.size() > 1) {
        QStringList texts;
        for (const QDate &d : dates)
            texts << StoreDates::format(d);
        throw UserError(QStringLiteral("Накладных %1 несколько (даты %2)").arg(displayed, texts.join(QStringLiteral(", "))));
    }
    return {type, dates.first(), number};
}

// Rights, type and input are checked before the transaction opens. The duplicate check and the
// counter run inside it, so both see the same store state as the insert. SUMMA_WO_NDS is not
// written here.
InvoiceKey IncomingInvoices::add(Store &store, const ActingUser &user, const QString &type, const InvoiceInput &input,
                                 const QDate &today)
{
    requireRights(user);
    if (!types().contains(type))
        throw UserError(QStringLiteral("Вид приходной накладной: ПР или ПН, не %1").arg(type));
    checkInput(store, input, today);
    Transaction tx(store);
    checkDuplicate(store, input.supplierNumber, input.date);
    // The series follows the invoice's own type.
    const qint64 n = Counters::next(store, Counters::forTypeFilter(type.at(0), type));
    const InvoiceKey key{type, input.date, Counters::format(n)};
    SqlQuery q(store, QStringLiteral("INSERT INTO prihnakl (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, SUPPLIER, "
                                     "SUPPLIERNUMBER, TRANSPRASH, OTSROCHKA, NDS) VALUES (:kType, :kDate, :kNum, "
                                     ":supplier, :supplierNumber, :transport, :delay, :vat)"));
    bindKey(q, key);
    bindHeader(q, input);
    q.exec();
    tx.commit();
    return key;
}

// Type and number stay the same, but the date may change, so callers continue with the returned
// key. A supplier change is refused once the invoice has lines.
InvoiceKey IncomingInvoices::edit(Store &store, const ActingUser &user, const InvoiceKey &key, const InvoiceInput &input,
                                  const QDate &today)
{
    requireRights(user);
    checkInput(store, input, today);
    Transaction tx(store);
    const InvoiceHeader old = requireHeader(store, key);
    if (input.supplier != old.supplier && lineCount(store, key) > 0)
        throw UserError(supplierChangeText());
    // The duplicate check runs only when the supplier number or the date changes, since with both
    // unchanged it would find the invoice itself.
    if (input.supplierNumber != old.supplierNumber || input.date != old.key.date)
        checkDuplicate(store, input.supplierNumber, input.date);
    SqlQuery q(store, QStringLiteral("UPDATE prihnakl SET PRIH_NAKL_DATA = :newDate, SUPPLIER = :supplier, "
                                     "SUPPLIERNUMBER = :supplierNumber, TRANSPRASH = :transport, OTSROCHKA = :delay, "
                                     "NDS = :vat WHERE ")
                          + KeyWhere);
    bindKey(q, key);
    bindHeader(q, input);
    q.bind(QStringLiteral("newDate"), input.date).exec();
    // Not exactly one row means the header changed between requireHeader and this update.
    if (q.rowsAffected() != 1)
        throw UserError(changedByOthersText());
    FollowUps::incomingInvoiceChanged(store, key.type, key.number, old.key.date, old.supplierNumber, input.date,
                                      input.supplierNumber);
    // Reattribution rows move to the new date so that LineSelect's subquery still finds them.
    if (input.date != old.key.date) {
        SqlQuery r(store, QStringLiteral("UPDATE prihreattr SET PRIH_NAKL_DATA = :newDate WHERE ") + KeyWhere);
        bindKey(r, old.key).bind(QStringLiteral("newDate"), input.date).exec();
    }
    tx.commit();
    return {key.type, input.date, key.number};
}

// An empty Confirm counts as No, and so does a No answer; both return false.
bool IncomingInvoices::remove(Store &store, const ActingUser &user, const InvoiceKey &key, const Confirm &confirm)
{
    requireRights(user);
    requireHeader(store, key);
    if (lineCount(store, key) > 0)
        throw UserError(deleteLinesFirstText());
    if (!confirm || !confirm(DeleteQuestions::incomingInvoice(key.type, key.number, key.date)))
        return false;
    Transaction tx(store);
    // NOT EXISTS repeats the line check within the statement, with its own placeholders bound to
    // the same key values. A line added after lineCount makes the delete affect zero rows, which
    // is refused.
    SqlQuery q(store, QStringLiteral("DELETE FROM prihnakl WHERE ") + KeyWhere
                          + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM prihtovar t WHERE t.PRIH_NAKL_TYPE = :lType "
                                           "AND t.PRIH_NAKL_DATA = :lDate AND t.PRIH_NAKL_NUM = :lNum)"));
    bindKey(q, key);
    q.bind(QStringLiteral("lType"), key.type).bind(QStringLiteral("lDate"), key.date).bind(QStringLiteral("lNum"), key.number);
    q.exec();
    if (q.rowsAffected() != 1)
        throw UserError(changedByOthersText());
    tx.commit();
    return true;
}

QList<InvoiceLine> IncomingInvoices::lines(Store &store, const InvoiceKey &key)
{
    SqlQuery q(store, LineSelect + KeyWhere + QStringLiteral(" ORDER BY PARTNUMBER, GROUPCODE"));
    bindKey(q, key).exec();
    QList<InvoiceLine> out;
    while (q.next())
        out << readLine(q);
    return out;
}

// Part and group are compared exactly here, unlike the folded match on units.
std::optional<InvoiceLine> IncomingInvoices::line(Store &store, const InvoiceKey &key, const QString &partNumber,
                                                  const QString &groupCode)
{
    SqlQuery q(store, LineSelect + KeyWhere + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp"));
    bindKey(q, key).bind(QStringLiteral("part"), partNumber).bind(QStringLiteral("grp"), groupCode).exec();
    if (!q.next())
        return std::nullopt;
    return readLine(q);
}

// Price rows carrying the retired cross number are left out.
QList<InvoicePriceRow> IncomingInvoices::priceRows(Store &store, const QString &supplier, const QString &partNumber)
{
    SqlQuery q(store, QStringLiteral("SELECT PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, PRICE FROM price "
                                     "WHERE SUPPLIER = :s AND PARTNUMBER = :p AND CROSSNUMBER <> :retired "
                                     "ORDER BY GROUPCODE"));
    q.bind(QStringLiteral("s"), supplier).bind(QStringLiteral("p"), partNumber).bind(QStringLiteral("retired"), RetiredCross::number());
    q.exec();
    QList<InvoicePriceRow> out;
    while (q.next())
        out << InvoicePriceRow{q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("GROUPCODE")),
                               q.text(QStringLiteral("PARTNAME")), q.text(QStringLiteral("CROSSNUMBER")),
                               q.money(QStringLiteral("PRICE"))};
    return out;
}

// The count is checked before the transaction opens. The header is read inside it, so the supplier
// and supplier number copied into the receipt match the stored invoice.
LinePosted IncomingInvoices::postLine(Store &store, const ActingUser &user, const InvoiceKey &key, const LineInput &input)
{
    requireRights(user);
    InvoiceReceipt::checkCount(input.count);
    Transaction tx(store);
    const InvoiceHeader header = requireHeader(store, key);
    // The row is looked up again by part and group, so a row picked for another part number never passes.
    std::optional<InvoicePriceRow> row;
    // If several price rows share the group, the last one in GROUPCODE order is used.
    for (const InvoicePriceRow &r : priceRows(store, header.supplier, input.partNumber))
        if (r.groupCode == input.groupCode)
            row = r;
    if (!row)
        throw UserError(notInPriceText());
    if (InvoiceReceipt::hasLine(store, key, row->partNumber, row->groupCode))
        throw UserError(QStringLiteral("Товар %1 уже есть в накладной").arg(row->partNumber));
    InvoiceReceipt::Receipt r;
    r.key = key;
    r.supplier = header.supplier;
    r.supplierNumber = header.supplierNumber;
    r.row = *row;
    r.count = input.count;
    r.price = input.price;
    // Without a given gross price, the VAT setting's rounded gross of the net price is used.
    r.priceWithVat = input.priceWithVat.value_or(Vat::fromSettings(store).grossRounded(input.price));
    r.manager = user.name;
    LinePosted posted = InvoiceReceipt::receive(store, r);
    InvoiceReceipt::recomputeTotals(store, key);
    tx.commit();
    // The warning is built after commit and never blocks the posting. The call passes no part, so
    // the message without a part name is used.
    if (const auto w = priceWarning(r.priceWithVat, row->price))
        posted.warnings << *w;
    return posted;
}

// The line's net and gross prices are rewritten, then the cost of every matching unit, then the
// invoice totals. The gross price defaults to the rounded VAT gross of price.
void IncomingInvoices::changeLinePrice(Store &store, const ActingUser &user, const InvoiceKey &key,
                                       const QString &partNumber, const QString &groupCode, Money price,
                                       std::optional<Money> priceWithVat)
{
    requireRights(user);
    Transaction tx(store);
    if (!line(store, key, partNumber, groupCode))
        throw UserError(QStringLiteral("В накладной %1 нет товара %2 группы %3").arg(key.displayed(), partNumber, groupCode));
    SqlQuery l(store, QStringLiteral("UPDATE prihtovar SET PRICE_WO_NDS = :price, PRICE_W_NDS = :priceW WHERE ") + KeyWhere
                          + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp"));
    bindKey(l, key)
        .bind(QStringLiteral("price"), price)
        .bind(QStringLiteral("priceW"), priceWithVat.value_or(Vat::fromSettings(store).grossRounded(price)))
        .bind(QStringLiteral("part"), partNumber)
        .bind(QStringLiteral("grp"), groupCode)
        .exec();
    // Every unit of the line takes the new cost, also those already sold.
    SqlQuery u(store, QStringLiteral("UPDATE skltovar SET PRICE_WO_NDS_VHOD = :price WHERE ") + lineUnitsWhere(store));
    bindKey(u, key).bind(QStringLiteral("price"), price).bind(QStringLiteral("part"), partNumber).bind(QStringLiteral("grp"), groupCode);
    u.exec();
    InvoiceReceipt::recomputeTotals(store, key);
    tx.commit();
}

// A line is deleted only when every unit on its key, part and group is either on stock or
// reserved, and their number equals the line's count. With a count of 5, three on stock and two
// reserved pass. Three on stock, one reserved and one in another state are refused.
void IncomingInvoices::deleteLine(Store &store, const ActingUser &user, const InvoiceKey &key, const QString &partNumber,
                                  const QString &groupCode)
{
    requireRights(user);
    Transaction tx(store);
    const std::optional<InvoiceLine> l = line(store, key, partNumber, groupCode);
    if (!l)
        throw UserError(QStringLiteral("В накладной %1 нет товара %2 группы %3").arg(key.displayed(), partNumber, groupCode));
    // Units that had left before the line came carry its key too: such a line is never deleted.
    if (l->reattributed > 0)
        throw UserError(notOnStockText());
    SqlQuery units(store, QStringLiteral("SELECT RECNO, STATE, CLIENT_NR FROM skltovar WHERE ") + lineUnitsWhere(store)
                              + QStringLiteral(" ORDER BY RECNO"));
    bindKey(units, key).bind(QStringLiteral("part"), partNumber).bind(QStringLiteral("grp"), groupCode).exec();
    QList<qint64> free, reserved;
    QList<QPair<qint64, qint64>> logged;
    bool other = false;
    while (units.next()) {
        const QString state = units.text(QStringLiteral("STATE"));
        const qint64 recno = units.integer(QStringLiteral("RECNO"));
        if (state == UnitState::letter(State::OnStock))
            free << recno;
        else if (state == UnitState::letter(State::Reserved))
            reserved << recno;
        else
            other = true;
        logged.append({recno, units.integer(QStringLiteral("CLIENT_NR"))});
    }
    if (other || free.size() + reserved.size() != l->count)
        throw UserError(notOnStockText());
    QList<QPair<qint64, QString>> texts;
    for (const auto &[recno, client] : logged)
        texts.append({recno, deleteLogText(key, client)});
    // Every unit is logged, including reserved ones, before any row is deleted.
    OperationLog::appendEach(store, user.name, texts);
    if (!free.isEmpty()) {
        const RecnoList listed(store, free);
        // STATE in the condition, together with the row count check, refuses the delete if any
        // listed unit changed state after it was read.
        SqlQuery d(store, QStringLiteral("DELETE FROM skltovar WHERE STATE = :s AND ") + listed.condition());
        d.bind(QStringLiteral("s"), UnitState::letter(State::OnStock));
        listed.bind(d);
        d.exec();
        if (d.rowsAffected() != free.size())
            throw UserError(changedByOthersText());
        store.announce(ChangeTopic::ownStock());
    }
    // Units reserved for clients wait for delivery again; their cost and invoice columns stay.
    UnitMove back{{State::Reserved}, State::Ordered};
    back.requireAll = true;
    UnitTransitions::apply(store, reserved, back);
    SqlQuery del(store, QStringLiteral("DELETE FROM prihtovar WHERE ") + KeyWhere
                            + QStringLiteral(" AND PARTNUMBER = :part AND GROUPCODE = :grp"));
    bindKey(del, key).bind(QStringLiteral("part"), partNumber).bind(QStringLiteral("grp"), groupCode).exec();
    InvoiceReceipt::recomputeTotals(store, key);
    tx.commit();
}

InvoiceTotals IncomingInvoices::totals(Store &store, const InvoiceKey &key)
{
    const InvoiceHeader h = requireHeader(store, key);
    // A missing goods sum is reported as zero.
    return {h.goods.value_or(Money()), h.vat, h.transport};
}

int IncomingInvoices::vatPercent(Store &store) { return Vat::fromSettings(store).percent(); }

Money IncomingInvoices::withVat(Money price, int vatPercent) { return Vat(vatPercent).grossRounded(price); }

std::optional<QString> IncomingInvoices::priceWarning(Money priceWithVat, Money listPrice, const QString &partNumber,
                                                      const QString &partName)
{
    // v / PRICE > 1.05 without dividing: a list price of 0 has nothing to compare with.
    if (listPrice.raw() <= 0 || __int128(priceWithVat.raw()) * 100 <= __int128(listPrice.raw()) * 105)
        return std::nullopt;
    if (partNumber.isEmpty())
        return QStringLiteral("Разница между входной и прайсовой ценой\rбольше 5% не в нашу пользу!");
    return QStringLiteral("Разница между входной и прайсовой ценой\rна товар %1-->%2\rбольше 5% не в нашу пользу!")
        .arg(partNumber, partName);
}

QString IncomingInvoices::rightsRefused()
{
    return QStringLiteral("Приходные накладные доступны только бухгалтеру, директору и администратору");
}

QString IncomingInvoices::duplicateText(const QString &supplierNumber, const QDate &date)
{
    return QStringLiteral("Накладная поставщика № %1 от %2 уже приходовалась!\rНеобходимо либо исправить номер, "
                          "либо отменить ввод накладной.")
        .arg(supplierNumber, StoreDates::format(date));
}

QString IncomingInvoices::deleteLinesFirstText()
{
    return QStringLiteral("Сначала необходимо удалить весь товар из накладной!");
}

QString IncomingInvoices::notInPriceText() { return QStringLiteral("Товар в прайсе не найден!"); }

QString IncomingInvoices::notOnStockText() { return QStringLiteral("Удаление не возможно! Товара нет на складе."); }

// Uses the same wording as UnitTransitions' refusal for a stale list.
QString IncomingInvoices::changedByOthersText() { return UnitTransitions::staleListRefusal(); }

QString IncomingInvoices::countRangeText()
{
    return QStringLiteral("Количество должно быть целым числом от 0 до %1").arg(MaxCount);
}

QString IncomingInvoices::supplierChangeText()
{
    return QStringLiteral("В накладной уже есть товар: поставщика изменить нельзя.");
}

QString IncomingInvoices::futureDateText()
{
    return QStringLiteral("Дата накладной не может быть позже сегодняшней.");
}

// Gives text such as "Add prihnakl #ПР26-0001 client #42".
QString IncomingInvoices::addLogText(const InvoiceKey &key, qint64 client)
{
    return QStringLiteral("Add prihnakl #%1 client #%2").arg(key.displayed()).arg(client);
}

// deleteLine writes this once per unit, with that unit's CLIENT_NR.
QString IncomingInvoices::deleteLogText(const InvoiceKey &key, qint64 client)
{
    return QStringLiteral("Delete prihnakl #%1 client #%2").arg(key.displayed()).arg(client);
}
