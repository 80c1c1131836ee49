/*
 * Measures how many database statements each step of the sales and purchasing road costs, reading
 * the store's statement counter before and after each call. road() seeds its own rows under a tag,
 * so it can run twice in one store. It then walks order, incoming invoice, hand-over marking,
 * issue, payment marking, cash payment, two returns and supplier dispatch in that order, most
 * steps consuming the units the step before produced. The test compares the per-step counts for 4
 * and 40 units and caps each at Budget. All seeding runs outside measure, so its inserts never
 * enter the counts.
 */
#include "purchasing/IncomingInvoices.h"
#include "purchasing/SupplierOrders.h"
#include "sales/ClientOrders.h"
#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/GoodsIssue.h"
#include "sales/PreorderBasket.h"
#include "sales/StockMarking.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Transaction.h"
#include "support/TestStore.h"

#include <QDir>
#include <functional>
#include <map>

// Every action of the road costs a fixed number of statements, however many units it moves: on a
// server each statement is a round trip. The road runs once with a few units and once with ten times
// as many; the counts must match and stay within the budget.
class RoadStatementsTest : public EngineTest
{
protected:
    // The ceiling on every single action, checked on the 40-unit run.
    static constexpr int Budget = 20;
    // A level A user, also written as a salesman row in SetUp.
    const ActingUser user{QStringLiteral("bench"), QStringLiteral("A")};
    const QDate today = QDate::currentDate();
    // Set by SetUp to the generated ID of the one client every road action serves.
    qint64 client = 0;

    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped engine leaves no store to seed.
        if (IsSkipped())
            return;
        // The shop's seed rows are written in one transaction and committed together.
        Transaction tx(store());
        store().execute(QStringLiteral("UPDATE settings SET NDS = 20, NAMESHORT = 'Test', ZKPO = '1'"));
        RowWriter::insert(store(), QStringLiteral("salesman"),
                          {{QStringLiteral("NAME"), user.name},
                           {QStringLiteral("FLN"), user.name},
                           {QStringLiteral("PASS"), QStringLiteral("-")},
                           {QStringLiteral("LEVEL"), user.level}});
        RowWriter::insert(store(), QStringLiteral("sklady"),
                          {{QStringLiteral("ID"), QStringLiteral("WH0")},
                           {QStringLiteral("SROK"), 1},
                           {QStringLiteral("PRIORITET"), 1},
                           {QStringLiteral("MAIN"), true}});
        RowWriter::insert(store(), QStringLiteral("supplier"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("NAME"), QStringLiteral("Авто")}});
        client = RowWriter::insertReturning(store(), QStringLiteral("clients"),
                                            {{QStringLiteral("NAME"), QStringLiteral("Клиент")},
                                             {QStringLiteral("TYPE"), QStringLiteral("СТО")}},
                                            QStringLiteral("ID"));
        tx.commit();
    }

    // Adds one price row for the part under supplier AVT and group G with the given cross number.
    void price(const QString &part, const QString &cross)
    {
        RowWriter::insert(store(), QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("PARTNUMBER"), part},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                           {QStringLiteral("PARTNAME"), QStringLiteral("Деталь")},
                           {QStringLiteral("CROSSNUMBER"), cross},
                           {QStringLiteral("PRICE"), qlonglong(500000)},
                           {QStringLiteral("ROZNICA"), qlonglong(1000000)},
                           {QStringLiteral("WH0"), 2}});
    }

    // `n` units per action: an order of n lines (every other one on stock), an invoice line filling n
    // waiting units, marking, issue, payment marking, a cash payment and the return of the paid line, the
    // return of an issued line of n units and a dispatch of 10 × n units.
    std::map<std::string, qint64> road(const QString &tag, int n)
    {
        // v is the part that arrives on the invoice and is then issued, paid and returned; u is
        // the part already issued, used by the issued-return step. The tag keeps both runs' part
        // numbers apart.
        const QString v = QStringLiteral("V") + tag, u = QStringLiteral("U") + tag;
        {
            Transaction tx(store());
            // Each of the n parts gets a price row and one basket line of a single unit.
            for (int i = 0; i < n; ++i) {
                const QString part = QStringLiteral("P%1-%2").arg(tag).arg(i);
                price(part, QStringLiteral("0000000001"));
                PreorderBasket::add(store(), user,
                                    {QStringLiteral("AVT"), part, QStringLiteral("G"), QStringLiteral("AVT"),
                                     QStringLiteral("Деталь"), Money::fromInt(100)},
                                    1);
                // Even indices also get a stock unit in state S, so half the order can be served
                // from stock.
                if (i % 2 == 0)
                    RowWriter::insert(store(), QStringLiteral("skltovar"),
                                      {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                                       {QStringLiteral("PARTNUMBER"), part},
                                       {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                                       {QStringLiteral("STATE"), QStringLiteral("S")}});
            }
            price(v, QStringLiteral("0000000002"));
            // The recursive CTE yields 1..iCount, so one statement inserts n units however large n
            // is; the same prepared query runs twice with different bindings.
            SqlQuery w(
                store(),
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :iCount) "
                    "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, CLIENT_NR, "
                    "ORDER_NR, ORDER_DATA, PRICE_WO_NDS_CL, RASH_NAKL_NUM, D_POLUCHENIA_CL, "
                    "D_OPLATY_CL_ORIENTIR) SELECT 'AVT', :sPart, 'G', 'Деталь', :sState, :iClient, 7, "
                    ":dOrder, 10000, :sNote, :dIssued, :dDue FROM n"));
            w.bind(QStringLiteral("iCount"), n)
                .bind(QStringLiteral("iClient"), client)
                .bind(QStringLiteral("dOrder"), today);
            // First run: n units of v waiting in state W on client order 7, with no note or dates,
            // for the invoice line to reserve.
            w.bind(QStringLiteral("sPart"), v).bind(QStringLiteral("sState"), QStringLiteral("W"));
            w.bindNull(QStringLiteral("sNote"))
                .bindNull(QStringLiteral("dIssued"))
                .bindNull(QStringLiteral("dDue"))
                .exec();
            // Second run, rebinding every varying parameter: n units of u already in state K, with
            // note number u and today's issue and due dates, for returnIssued.
            w.bind(QStringLiteral("sPart"), u).bind(QStringLiteral("sState"), QStringLiteral("K"));
            w.bind(QStringLiteral("sNote"), u)
                .bind(QStringLiteral("dIssued"), today)
                .bind(QStringLiteral("dDue"), today)
                .exec();
            tx.commit();
        }
        std::map<std::string, qint64> counts;
        // Stores the change in the store's statement counter across work() under the action's
        // name.
        auto measure = [&](const char *action, const std::function<void()> &work) {
            const qint64 before = store().statementCount();
            work();
            counts[action] = store().statementCount() - before;
        };
        // Answers every confirmation a return asks with yes.
        const Confirm yes = [](const QString &) { return true; };

        measure("order", [&] {
            EXPECT_EQ(ClientOrders::placeFromBasket(store(), user, client, today).units.size(), n);
        });
        InvoiceInput in;
        in.date = today;
        in.supplier = QStringLiteral("AVT");
        in.supplierNumber = QStringLiteral("N") + tag;
        // The invoice header is created outside measure; only the line posting is counted.
        const InvoiceKey invoice = IncomingInvoices::add(store(), user, QStringLiteral("ПР"), in, today);
        measure("invoice line", [&] {
            // Posting n units of v at 50 must reserve all n waiting units seeded above.
            EXPECT_EQ(IncomingInvoices::postLine(store(), user, invoice,
                                                 {v, QStringLiteral("G"), n, Money::fromInt(50), {}})
                          .reserved,
                      n);
        });
        // Receive marking for client order 7 of today and part v; the unit numbers are listed
        // before measuring, so only the move is counted.
        const StockMarking::Selection receive{StockMarking::Mode::Receive, client, 7, today, v};
        QList<qint64> units;
        for (const StockMarking::Unit &x : StockMarking::list(store(), receive))
            units << x.recno;
        measure("hand-over marking", [&] { EXPECT_EQ(StockMarking::move(store(), receive, units), n); });
        IssuedNote note;
        measure("issue", [&] { note = GoodsIssue::issueBasket(store(), user, client, today); });
        EXPECT_EQ(note.units.size(), n);
        // PayNote marking selects by the note just issued and today's date, and the same unit
        // numbers are moved on.
        const StockMarking::Selection pay{
            StockMarking::Mode::PayNote, client, 0, {}, {}, note.note.number, today};
        measure("payment marking", [&] { EXPECT_EQ(StockMarking::move(store(), pay, units), n); });
        Payment paid;
        measure("cash payment", [&] { paid = ClientPayments::payCash(store(), user, client, units, today); });
        EXPECT_EQ(paid.units.size(), n);
        measure("paid return", [&] {
            // Returning part v of the cheque must give one refund row per paid unit.
            EXPECT_EQ(ClientReturns::returnCash(store(), user, client, paid.cheque, v, yes, today)
                          .refundRows.size(),
                      n);
        });
        measure("issued return", [&] {
            EXPECT_EQ(
                ClientReturns::returnIssued(store(), user, client, u, u, today, today, yes, n).units.size(),
                n);
        });
        // Clears any Z rows already in the store, so dispatch sees exactly the 10 × n rows
        // inserted next.
        store().execute(QStringLiteral("DELETE FROM skltovar WHERE STATE = 'Z'"));
        // Inserts 10 × n units in state Z spread by i % 5 and i % 7 over five suppliers and seven
        // part numbers, so one dispatch call covers several suppliers.
        SqlQuery z(store(),
                   QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :iCount) "
                       "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, STATE, CLIENT_NR) "
                       "SELECT 'S' || (i % 5), 'Z' || (i % 7), 'G', 'Z', 0 FROM n"));
        z.bind(QStringLiteral("iCount"), 10 * n).exec();
        const QString orders = db().home().ordersDir();
        // dispatch writes into the home's orders directory, which is created first.
        QDir().mkpath(orders);
        measure("dispatch", [&] {
            EXPECT_EQ(SupplierOrders::dispatch(store(), user, orders, QDateTime::currentDateTime()).units(),
                      10 * n);
        });
        return counts;
    }
};

TEST_P(RoadStatementsTest, EachActionTakesTheSameFewStatementsForFewAndForManyUnits)
{
    // 4 and 40 units: any count that grows with the units would differ between the two runs.
    const auto few = road(QStringLiteral("a"), 4);
    const auto many = road(QStringLiteral("b"), 40);
    // All nine actions must be recorded; few.at throws on a name missing from few.
    ASSERT_EQ(few.size(), 9u);
    for (const auto &[action, statements] : many) {
        // Equal counts for both runs mean no per-unit statements, and the budget bounds the fixed
        // cost.
        EXPECT_EQ(statements, few.at(action)) << action;
        EXPECT_LE(statements, Budget) << action;
    }
}

INSTANTIATE_ENGINES(RoadStatementsTest);
