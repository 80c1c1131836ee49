/*
 * Tests receiving supplier invoices through IncomingInvoices on the InvoiceTest fixture.
 * addInvoice makes a header, and post adds a line for a part and group and spreads its count over
 * existing units. units() snapshots the stock, so a test can compare every unit before and after.
 * message() turns a thrown StoreError into its text, so refusals are checked by their exact
 * message and, where it matters, by an unchanged snapshot. The tests cover how posting splits a
 * line's count, invoice numbering and lookup, header edits, price changes, deleting lines and
 * invoices, refused input, the price warning and overflowing totals.
 */
#include "InvoiceFixture.h"

#include "purchasing/InvoiceReceipt.h"
#include "store/StoreError.h"

namespace {

// Returns the message of a StoreError thrown by f, or an empty string when f returns normally; any
// other exception passes through.
QString message(const std::function<void()> &f)
{
    try {
        f();
    } catch (const StoreError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class IncomingInvoicesTest : public InvoiceTest
{
protected:
    QString lineValue(const InvoiceKey &key, const char *part, const char *group, const char *column)
    {
        // The column name is spliced into the SQL text, since only values can be bound; the key,
        // part and group are bound.
        SqlQuery q(store(), QStringLiteral("SELECT %1 FROM prihtovar WHERE PRIH_NAKL_NUM = :n AND PRIH_NAKL_TYPE = :t "
                                           "AND PARTNUMBER = :p AND GROUPCODE = :g")
                                .arg(QString::fromLatin1(column)));
        q.bind(QStringLiteral("n"), key.number).bind(QStringLiteral("t"), key.type);
        q.bind(QStringLiteral("p"), QString::fromUtf8(part)).bind(QStringLiteral("g"), QString::fromUtf8(group)).exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Builds one expected units() entry: the RECNO, a colon, then the rest as given.
    static QString u(qint64 recno, const char *rest) { return QString::number(recno) + QLatin1Char(':') + QString::fromUtf8(rest); }
};

TEST_P(IncomingInvoicesTest, PostingReattributesZeroCostUnitsFillsWaitingOnesAndStocksTheRest)
{
    // The last argument is the 10.00 of transport that is taxed with the goods in the totals
    // below.
    const InvoiceKey key = addInvoice("A-1", QDate(2026, 3, 2), "AVT", "ПР", money("10"));
    const Row oldInvoice = {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")},
                            {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0007")},
                            {QStringLiteral("PRIH_NAKL_DATA"), QDate(2026, 1, 5)},
                            {QStringLiteral("PRIH_NAKL_SUPP"), QStringLiteral("OLD-7")}};
    // A sold zero-cost unit that still carries an older invoice's type, number and date. Posting
    // takes it over and leaves a stock copy with that old attribution.
    const qint64 sold = unit("O", "OC90", "FLT", motor, "0", oldInvoice);
    const qint64 paid = unit("N", "OC90", "FLT", ivanov);
    const qint64 freeZero = unit("S");                          // on stock: not re-attributed
    const qint64 otherGroup = unit("O", "OC90", "FLT2", motor); // another group
    // Ordered from another supplier, spelled in lower case: still filled, keeps its supplier.
    const qint64 waitingElt = unit("W", "oc90", "FLT", motor, "0", {{QStringLiteral("SUPPLIER"), QStringLiteral("ELT")}});
    const qint64 toOrder = unit("Z");
    const qint64 waiting = unit("W", "OC90", "FLT", ivanov);

    // The six units split as 2 re-attributed (sold and paid), 2 reserved (both W units), 1 stocked
    // (the Z unit) and 1 created. freeZero and otherGroup are left alone.
    const LinePosted p = post(key, "OC90", "FLT", 6, "100");
    EXPECT_EQ(p.reattributed, 2);
    EXPECT_EQ(p.reserved, 2);
    EXPECT_EQ(p.stocked, 1);
    EXPECT_EQ(p.created, 1);
    // The new units take the RECNOs after the last unit made above: first the copies of sold and
    // paid, then the created unit.
    const qint64 next = waiting + 1;
    EXPECT_EQ(units(), QStringList({u(sold, "O:AVT:100.00:0001:2026-03-02"), u(paid, "N:AVT:100.00:0001:2026-03-02"),
                                    u(freeZero, "S:AVT:0.00::"), u(otherGroup, "O:AVT:0.00::"),
                                    u(waitingElt, "R:ELT:100.00:0001:2026-03-02"),
                                    u(toOrder, "S:AVT:100.00:0001:2026-03-02"),
                                    u(waiting, "R:AVT:100.00:0001:2026-03-02"),
                                    // stock regains the re-attributed units with their old attribution, no cost
                                    u(next, "S:AVT:0.00:0007:2026-01-05"), u(next + 1, "S:AVT:0.00::"),
                                    u(next + 2, "S:AVT:100.00:0001:2026-03-02")}));
    // The re-attributed unit now carries the supplier's invoice number A-1 in PRIH_NAKL_SUPP.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT PRIH_NAKL_SUPP FROM skltovar WHERE RECNO = %1").arg(sold)),
              QStringLiteral("A-1"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM skltovar WHERE RECNO = %1").arg(waitingElt)),
              QStringLiteral("0000000001"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CLIENT_NR FROM skltovar WHERE RECNO = %1").arg(next)),
              QStringLiteral("0"));
    EXPECT_EQ(IncomingInvoices::line(store(), key, QStringLiteral("OC90"), QStringLiteral("FLT"))->reattributed, 2);
    // prihreattr links the re-attributed unit to the stock copy that took its old place.
    EXPECT_EQ(count(store(), QStringLiteral("prihreattr"), QStringLiteral("UNIT_RECNO = %1 AND COPY_RECNO = %2")
                                                                .arg(sold).arg(next)),
              1);
    // One log row per unit touched or created, naming the invoice and the unit's client.
    EXPECT_EQ(count(store(), QStringLiteral("operation")), 8);
    EXPECT_EQ(count(store(), QStringLiteral("operation"),
                    QStringLiteral("PART_ID = %1 AND OPERATION = 'Add prihnakl #ПР26-0001 client #%2'").arg(waitingElt).arg(motor)),
              1);

    // 600.00 of goods and 10.00 of transport at 20 %.
    const InvoiceTotals t = IncomingInvoices::totals(store(), key);
    // Goods are 6 × 100 = 600. VAT is 20 % of 600 + 10 = 122. The total is 600 + 10 + 122 = 732.
    EXPECT_EQ(t.goods, money("600"));
    EXPECT_EQ(t.vat, money("122"));
    EXPECT_EQ(t.total(), money("732"));
    // Stored prices are compared as Money raw integers; 120 is 100 plus 20 %.
    EXPECT_EQ(lineValue(key, "OC90", "FLT", "PRICE_W_NDS"), QString::number(money("120").raw()));
}

TEST_P(IncomingInvoicesTest, ReattributionTakesAtMostTheLineCountAndAnEmptyLineTouchesNothing)
{
    const InvoiceKey key = addInvoice("A-2");
    unit("K", "OC90", "FLT", motor);
    unit("T", "OC90", "FLT", motor);
    unit("B", "OC90", "FLT", motor);
    unit("W", "OC90", "FLT", motor);
    // Of four zero-cost units of client motor, only two take a cost because the line counts 2. The
    // W unit stays waiting since nothing is left to reserve.
    const LinePosted p = post(key, "OC90", "FLT", 2, "50");
    EXPECT_EQ(p.reattributed, 2);
    EXPECT_EQ(p.reserved + p.stocked + p.created, 0);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("PRICE_WO_NDS_VHOD > 0")), 2);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("STATE = 'W'")), 1);

    const QStringList before = units();
    // A count of 0 still stores the line with PARTCOUNT 0 but moves no unit.
    const LinePosted none = post(key, "OC90", "FLT2", 0, "50");
    EXPECT_EQ(none.reattributed + none.reserved + none.stocked + none.created, 0);
    EXPECT_EQ(units(), before);
    EXPECT_EQ(lineValue(key, "OC90", "FLT2", "PARTCOUNT"), QStringLiteral("0"));
}

TEST_P(IncomingInvoicesTest, SupplierNumberAndDateMayBeReceivedOnlyOnce)
{
    const InvoiceKey first = addInvoice("N-15", QDate(2026, 3, 2), "AVT");
    // Another supplier's invoice with the same number and date is refused as well.
    EXPECT_EQ(message([&] { addInvoice("N-15", QDate(2026, 3, 2), "ELT"); }),
              QStringLiteral("Накладная поставщика № N-15 от 02.03.2026 уже приходовалась!\rНеобходимо либо исправить "
                             "номер, либо отменить ввод накладной."));
    // Only the first invoice was stored.
    EXPECT_EQ(count(store(), QStringLiteral("prihnakl")), 1);
    const InvoiceKey other = addInvoice("N-15", QDate(2026, 3, 3), "ELT");
    // Saving a header with its own number and date skips the check; moving onto another's is refused.
    IncomingInvoices::edit(store(), accountant(), first,
                           {first.date, QStringLiteral("AVT"), QStringLiteral("N-15"), 14, money("5"), money("1")}, today());
    EXPECT_EQ(IncomingInvoices::find(store(), first)->delay, 14);
    EXPECT_FALSE(message([&] {
                     IncomingInvoices::edit(store(), accountant(), other,
                                            {first.date, QStringLiteral("ELT"), QStringLiteral("N-15"), {}, {}, {}},
                                            today());
                 }).isEmpty());
    // The refused move left other on its 3 March date.
    EXPECT_EQ(IncomingInvoices::find(store(), other)->key.date, QDate(2026, 3, 3));
    // A date after today() is refused.
    EXPECT_EQ(message([&] { addInvoice("N-16", today().addDays(1)); }), IncomingInvoices::futureDateText());
    EXPECT_EQ(message([&] {
                  // Adding as manager() is refused with the rights message.
                  IncomingInvoices::add(store(), manager(), QStringLiteral("ПР"),
                                        {QDate(2026, 3, 2), QStringLiteral("AVT"), QStringLiteral("N-17"), {}, {}, {}},
                                        today());
              }),
              IncomingInvoices::rightsRefused());
}

TEST_P(IncomingInvoicesTest, NumbersFollowTheInvoicesOwnTypeAndResolveFromTheDisplayedForm)
{
    const InvoiceKey r1 = addInvoice("R-1", QDate(2026, 3, 2), "AVT", "ПР");
    const InvoiceKey n1 = addInvoice("N-1", QDate(2026, 3, 2), "AVT", "ПН");
    // Each type counts on its own: ПН starts at 0001 while ПР goes on to 0002.
    const InvoiceKey r2 = addInvoice("R-2", QDate(2026, 3, 2), "AVT", "ПР");
    EXPECT_EQ(r1.displayed(), QStringLiteral("ПР26-0001"));
    EXPECT_EQ(n1.displayed(), QStringLiteral("ПН26-0001"));
    EXPECT_EQ(r2.displayed(), QStringLiteral("ПР26-0002"));
    EXPECT_EQ(IncomingInvoices::resolve(store(), QStringLiteral("ПН26-0001")), n1);
    // A shortened number resolves too: ПР26-2 finds ПР26-0002.
    EXPECT_EQ(IncomingInvoices::resolve(store(), QStringLiteral("ПР26-2")), r2);
    // The same number for year 25 does not resolve and throws.
    EXPECT_FALSE(message([&] { IncomingInvoices::resolve(store(), QStringLiteral("ПР25-0001")); }).isEmpty());
    EXPECT_EQ(IncomingInvoices::list(store(), QStringLiteral("ПР")).size(), 2);
}

TEST_P(IncomingInvoicesTest, HeaderChangeMovesTheInvoicesLinesAndUnitsByItsKeyOnly)
{
    const InvoiceKey key = addInvoice("A-1", QDate(2026, 3, 2), "AVT");
    const qint64 waitingElt = unit("W", "OC90", "FLT", motor, "0", {{QStringLiteral("SUPPLIER"), QStringLiteral("ELT")}});
    unit("O", "OC90", "FLT", ivanov); // sold without a cost: re-attributed
    // The ELT W unit is reserved and the O unit is re-attributed, so both now carry this invoice.
    post(key, "OC90", "FLT", 2, "100");
    // Another type's invoice with the same number and date keeps its units.
    const InvoiceKey pn = addInvoice("B-1", QDate(2026, 3, 2), "AVT", "ПН");
    post(pn, "GDB1330", "BRK", 1, "400");

    // The edit returns the new key; the old key no longer finds the invoice.
    const InvoiceKey moved = IncomingInvoices::edit(
        store(), accountant(), key, {QDate(2026, 3, 4), QStringLiteral("AVT"), QStringLiteral("A-1a"), {}, {}, {}}, today());
    EXPECT_EQ(moved.date, QDate(2026, 3, 4));
    EXPECT_FALSE(IncomingInvoices::find(store(), key));
    EXPECT_EQ(IncomingInvoices::lines(store(), moved).size(), 1);
    // Both units follow the new number A-1a and the new date, while the waiting ELT unit keeps its
    // own supplier.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"),
                    QStringLiteral("PRIH_NAKL_TYPE = 'ПР' AND PRIH_NAKL_SUPP = 'A-1a' AND PRIH_NAKL_DATA = '2026-03-04'")),
              2);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SUPPLIER FROM skltovar WHERE RECNO = %1").arg(waitingElt)),
              QStringLiteral("ELT"));
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("PRIH_NAKL_TYPE = 'ПН' AND PRIH_NAKL_SUPP = 'B-1'")), 1);
    // The record of the re-attribution moved too: the line still may not be deleted.
    EXPECT_EQ(message([&] {
                  IncomingInvoices::deleteLine(store(), accountant(), moved, QStringLiteral("OC90"), QStringLiteral("FLT"));
              }),
              IncomingInvoices::notOnStockText());

    // The supplier of an invoice with goods stays; an empty invoice may change it.
    EXPECT_EQ(message([&] {
                  IncomingInvoices::edit(store(), accountant(), moved,
                                         {moved.date, QStringLiteral("ELT"), QStringLiteral("A-1a"), {}, {}, {}}, today());
              }),
              IncomingInvoices::supplierChangeText());
    // C-1 has no lines, so its supplier may change to ELT.
    const InvoiceKey empty = addInvoice("C-1");
    IncomingInvoices::edit(store(), accountant(), empty,
                           {empty.date, QStringLiteral("ELT"), QStringLiteral("C-1"), {}, {}, {}}, today());
    EXPECT_EQ(IncomingInvoices::find(store(), empty)->supplier, QStringLiteral("ELT"));
}

TEST_P(IncomingInvoicesTest, PriceChangeMatchesPartAndGroupAndReachesSoldUnits)
{
    const InvoiceKey key = addInvoice("A-1");
    unit("O", "OC90", "FLT", motor); // re-attributed, sold
    post(key, "OC90", "FLT", 2, "100");
    post(key, "OC90", "FLT2", 1, "100");
    // Only the FLT units change: the re-attributed sold one and the created one, which makes 2
    // units at 80.
    IncomingInvoices::changeLinePrice(store(), accountant(), key, QStringLiteral("OC90"), QStringLiteral("FLT"), money("80"));
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("GROUPCODE = 'FLT' AND PRICE_WO_NDS_VHOD = %1")
                                                              .arg(money("80").raw())),
              2);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("GROUPCODE = 'FLT2' AND PRICE_WO_NDS_VHOD = %1")
                                                              .arg(money("100").raw())),
              1);
    // 96 is 80 plus 20 %. Goods are 2 × 80 + 1 × 100 = 260, and VAT 52 is 20 % of 260.
    EXPECT_EQ(lineValue(key, "OC90", "FLT", "PRICE_W_NDS"), QString::number(money("96").raw()));
    EXPECT_EQ(IncomingInvoices::totals(store(), key).goods, money("260"));
    EXPECT_EQ(IncomingInvoices::totals(store(), key).vat, money("52"));
}

TEST_P(IncomingInvoicesTest, LineDeleteOnlyWhileEveryUnitIsStillInTheShop)
{
    const InvoiceKey key = addInvoice("A-1", QDate(2026, 3, 2), "AVT", "ПР", money("10.05"));
    const auto del = [&](const char *part, const char *group) {
        return message([&] {
            IncomingInvoices::deleteLine(store(), accountant(), key, QString::fromUtf8(part), QString::fromUtf8(group));
        });
    };

    // A unit was issued: refused, nothing changes.
    post(key, "GDB1330", "BRK", 2, "400");
    // Marks the lowest-RECNO GDB1330 unit as issued to client motor, so not every unit of that
    // line is still in the shop.
    store().execute(QStringLiteral("UPDATE skltovar SET STATE = 'K', CLIENT_NR = %1 WHERE RECNO = (SELECT MIN(RECNO) "
                                   "FROM skltovar WHERE PARTNUMBER = 'GDB1330')").arg(motor));
    const QStringList issued = units();
    EXPECT_EQ(del("GDB1330", "BRK"), IncomingInvoices::notOnStockText());
    EXPECT_EQ(units(), issued);

    // The line re-attributed a reserved zero-cost unit: its S and R units number the count, still refused.
    const qint64 reservedZero = unit("R", "OC90", "FLT2", motor);
    post(key, "OC90", "FLT2", 1, "100");
    // The reserved zero-cost unit taken over by this line keeps the line from being deleted, and
    // it stays R.
    EXPECT_EQ(del("OC90", "FLT2"), IncomingInvoices::notOnStockText());
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT STATE FROM skltovar WHERE RECNO = %1").arg(reservedZero)),
              QStringLiteral("R"));

    // Free units go, a unit reserved for a client waits for delivery again with its cost.
    const qint64 waiting = unit("W", "OC90", "FLT", motor);
    // Count 3 reserves waiting and creates two free units.
    post(key, "OC90", "FLT", 3, "100");
    const qint64 before = count(store(), QStringLiteral("skltovar"));
    EXPECT_EQ(del("OC90", "FLT"), QString());
    // The two free units are deleted, and the reserved one goes back to W keeping its cost and
    // invoice.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), before - 2);
    EXPECT_EQ(units(QStringLiteral("RECNO = %1").arg(waiting)),
              QStringList{u(waiting, "W:AVT:100.00:0001:2026-03-02")});
    EXPECT_FALSE(IncomingInvoices::line(store(), key, QStringLiteral("OC90"), QStringLiteral("FLT")));
    // 900 = 2 × 400 for GDB1330 + 1 × 100 for the FLT2 line, both still present.
    EXPECT_EQ(IncomingInvoices::totals(store(), key).goods, money("900"));
    // 3 matches the three units this delete touched: two deleted and one returned to W.
    EXPECT_EQ(count(store(), QStringLiteral("operation"), QStringLiteral("OPERATION LIKE 'Delete prihnakl%'")), 3);

    // Without lines the goods total is 0 and the VAT is that of the transport alone.
    const InvoiceKey other = addInvoice("B-1", QDate(2026, 3, 2), "AVT", "ПР", money("10.05"));
    post(other, "OC90", "FLT", 1, "5");
    IncomingInvoices::deleteLine(store(), accountant(), other, QStringLiteral("OC90"), QStringLiteral("FLT"));
    EXPECT_EQ(IncomingInvoices::totals(store(), other).goods, Money());
    // 2.01 is 20 % of the 10.05 transport.
    EXPECT_EQ(IncomingInvoices::totals(store(), other).vat, money("2.01"));
}

TEST_P(IncomingInvoicesTest, InvoiceDeleteNeedsAnEmptyInvoiceAndAYes)
{
    const InvoiceKey key = addInvoice("A-1");
    post(key, "OC90", "FLT", 1, "100");
    QStringList asked;
    const Confirm yes = [&](const QString &q) { asked << q; return true; };
    // The invoice is refused while a line exists, before any question, so asked stays empty.
    EXPECT_EQ(message([&] { IncomingInvoices::remove(store(), accountant(), key, yes); }),
              IncomingInvoices::deleteLinesFirstText());
    EXPECT_TRUE(asked.isEmpty());
    IncomingInvoices::deleteLine(store(), accountant(), key, QStringLiteral("OC90"), QStringLiteral("FLT"));
    // A no answer leaves the invoice in place, and remove returns false.
    EXPECT_FALSE(IncomingInvoices::remove(store(), accountant(), key, [](const QString &) { return false; }));
    EXPECT_TRUE(IncomingInvoices::find(store(), key));
    EXPECT_TRUE(IncomingInvoices::remove(store(), accountant(), key, yes));
    // Only the confirmed call went through yes, so one question was recorded; it shows the number
    // without the year.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы действительно хотите удалить накладную\r№ ПР-0001 от 02.03.2026 ?")});
    EXPECT_FALSE(IncomingInvoices::find(store(), key));
}

TEST_P(IncomingInvoicesTest, PostRefusesBadLinesAndChangesNothing)
{
    const InvoiceKey key = addInvoice("A-1");
    unit("W");
    struct Case { const char *part, *group; int count; QString expected; };
    // -1 and 32768 lie outside the accepted count. The other cases name a part and group that the
    // price list does not hold as a pair.
    const Case cases[] = {
        {"OC90", "FLT", -1, IncomingInvoices::countRangeText()},
        {"OC90", "FLT", 32768, IncomingInvoices::countRangeText()},
        {"NOPE", "FLT", 1, IncomingInvoices::notInPriceText()},
        {"OLD1", "FLT", 1, IncomingInvoices::notInPriceText()}, // retired row
        {"OC90", "BRK", 1, IncomingInvoices::notInPriceText()}, // the picked row is another part's group
    };
    for (const Case &c : cases)
        EXPECT_EQ(message([&] { post(key, c.part, c.group, c.count, "10"); }), c.expected) << c.part << " " << c.count;
    EXPECT_EQ(message([&] {
                  IncomingInvoices::postLine(store(), manager(), key,
                                             {QStringLiteral("OC90"), QStringLiteral("FLT"), 1, money("1"), {}});
              }),
              IncomingInvoices::rightsRefused());
    // The one valid post; posting the same part and group again is refused.
    post(key, "OC90", "FLT", 1, "10");
    EXPECT_FALSE(message([&] { post(key, "OC90", "FLT", 1, "10"); }).isEmpty());
    // One line and one unit remain: the W unit reserved by the valid post. None of the refused
    // posts left a row behind.
    EXPECT_EQ(count(store(), QStringLiteral("prihtovar")), 1);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar")), 1);
}

TEST_P(IncomingInvoicesTest, PurchasePriceMoreThanFivePercentAboveTheListWarns)
{
    struct Case { const char *withVat, *list; bool warns; };
    // The limit is 5 % above the list price. 525.00 against 500 is exactly 5 % and passes, 525.01
    // warns, and a zero list price never warns.
    for (const Case &c : {Case{"525.01", "500", true}, Case{"525", "500", false}, Case{"1000", "0", false}})
        EXPECT_EQ(IncomingInvoices::priceWarning(money(c.withVat), money(c.list)).has_value(), c.warns) << c.withVat;
    const InvoiceKey key = addInvoice("A-1");
    // The same net price warns for GDB1330 and not for FREE1, so each part's list price decides.
    EXPECT_EQ(post(key, "GDB1330", "BRK", 1, "437.51").warnings,
              QStringList{QStringLiteral("Разница между входной и прайсовой ценой\rбольше 5% не в нашу пользу!")});
    EXPECT_TRUE(post(key, "FREE1", "FLT", 1, "437.51").warnings.isEmpty());
}

// Lines whose total leaves the money range are refused on both engines (SQLite's sum overflows, PostgreSQL's
// NUMERIC sum does not convert), never summed up as a zero total.
TEST_P(IncomingInvoicesTest, ATotalBeyondTheMoneyRangeIsRefusedNotReadAsZero)
{
    const InvoiceKey key = addInvoice("HUGE");
    // Each line holds 4700000000000000000 raw. Two of them sum to 9.4 × 10^18, past the largest
    // signed 64-bit value of 9223372036854775807.
    for (const char *part : {"A1", "A2"})
        RowWriter::insert(store(), QStringLiteral("prihtovar"),
                          {{QStringLiteral("PRIH_NAKL_TYPE"), key.type},
                           {QStringLiteral("PRIH_NAKL_DATA"), key.date},
                           {QStringLiteral("PRIH_NAKL_NUM"), key.number},
                           {QStringLiteral("PARTNUMBER"), QString::fromLatin1(part)},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")},
                           {QStringLiteral("PARTCOUNT"), 1},
                           {QStringLiteral("PRICE_WO_NDS"), QVariant::fromValue(Money::fromRaw(4700000000000000000LL))},
                           {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")}});
    // A StoreError is expected instead of a total computed as zero.
    EXPECT_THROW(InvoiceReceipt::recomputeTotals(store(), key), StoreError);
}

INSTANTIATE_ENGINES(IncomingInvoicesTest);
