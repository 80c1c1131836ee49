#include "PurchasingFixture.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/Supersessions.h"
#include "purchasing/MinimumStock.h"
#include "purchasing/OrderSuggestions.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing/ui/OrderSuggestionsWindow.h"
#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "support/RecordingDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <QDir>
#include <QFile>

namespace {

ActingUser director() { return {QStringLiteral("boss"), QStringLiteral("D")}; }

QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

// A month of history with a fixed today (02.12.2026, so the 30 days start on 03.11.2026).
class OrderSuggestionsTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        if (IsSkipped())
            return;
        // Group 11: AVT's F1 (stock only at the second warehouse: 3 days) and ELT's interchangeable F1X.
        priceRow(s("AVT"), s("F1"), s("FILTERS"), s("Фильтр"), 0, 3, s("0000000011"));
        priceRow(s("ELT"), s("F1X"), s("FILTERS"), s("Фильтр ELT"), 5, 5, s("0000000011"));
        // Groups 21 and 22: OLDP replaced by NEWP, both offered by AVT, no stock (main warehouse: 1 day).
        priceRow(s("AVT"), s("OLDP"), s("PADS"), s("Колодки"), 0, 0, s("0000000021"));
        priceRow(s("AVT"), s("NEWP"), s("PADS"), s("Колодки нов."), 0, 0, s("0000000022"));
        // No demand at all: never listed.
        priceRow(s("AVT"), s("Q9"), s("LAMPS"), s("Лампа"), 1, 0, s("0000000031"));
        for (auto [part, cross] :
             {std::pair{"F1", "0000000011"}, std::pair{"F1X", "0000000011"}, std::pair{"OLDP", "0000000021"},
              std::pair{"NEWP", "0000000022"}, std::pair{"Q9", "0000000031"}})
            RowWriter::insert(store(), s("cross"),
                              {{s("PARTNUMBER"), s(part)},
                               {s("SHORTPARTNUMBER"), s(part)},
                               {s("CROSSNUMBER"), s(cross)}});
        Supersessions::supersede(store(), director(), s("OLDP"), s("NEWP"), today);

        // Group 11: six units into client orders within the period (one on its first day), one the day
        // before it, one refund record; ELT's free unit and AVT's unit ordered for stock count for both
        // numbers; a unit ordered for a client is no stock on the way.
        for (int daysAgo : {0, 1, 5, 10, 20, 29})
            sale("AVT", "F1", "0000000011", "N", today.addDays(-daysAgo));
        sale("AVT", "F1", "0000000011", "O", today.addDays(-30));
        sale("AVT", "F1", "0000000011", "Y", today.addDays(-3));
        sale("ELT", "F1X", "0000000011", "S", {}, 0);
        sale("AVT", "F1", "0000000011", "W", today.addDays(-2), 0);
        sale("AVT", "F1", "0000000011", "W", today.addDays(-40), 9);
        // Two searches that sold nothing; one on a day a unit of the group went to a client; one too old.
        search("F1", "0000000011", today.addDays(-2));
        search("F1X", "0000000011", today.addDays(-4));
        search("F1", "0000000011", today.addDays(-5));
        search("F1", "0000000011", today.addDays(-31));
        // Groups 21/22: three sales of the old number, a search for the new one, nothing in stock.
        for (int daysAgo : {2, 3, 4})
            sale("AVT", "OLDP", "0000000021", "K", today.addDays(-daysAgo));
        search("NEWP", "0000000022", today.addDays(-1));
    }
    void sale(const char *supplier, const char *part, const char *cross, const char *state, const QDate &day,
              qint64 client = 5)
    {
        RowWriter::insert(store(), s("skltovar"),
                          {{s("SUPPLIER"), s(supplier)},
                           {s("PARTNUMBER"), s(part)},
                           {s("GROUPCODE"), s("G")},
                           {s("PARTNAME"), s(part)},
                           {s("STATE"), s(state)},
                           {s("CLIENT_NR"), client},
                           {s("CROSSNUMBER"), s(cross)},
                           {s("ORDER_DATA"), day.isValid() ? QVariant(day) : QVariant()}});
    }
    void search(const char *number, const char *cross, const QDate &day)
    {
        RowWriter::insert(store(), s("lostdemand"),
                          {{s("SEARCHED"), QDateTime(day, QTime(12, 0))},
                           {s("SEARCH_DAY"), day},
                           {s("USERNAME"), s("ivanov")},
                           {s("TYPED"), s(number)},
                           {s("SHORTNUMBER"), s(number)},
                           {s("CROSSNUMBER"), s(cross)},
                           {s("OWNSTOCK"), false}});
    }
    QList<OrderSuggestion> suggest(int days = 30, int cover = 12)
    {
        return OrderSuggestions::compute(store(), director(), {s("AVT"), days, cover, today});
    }
    QStringList partLines(const QString &file)
    {
        QFile f(QDir(db().home().ordersDir()).filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(f.readAll()).split(s("\r\n"));
        // The head up to the ruler, whose order number differs run to run, is the dispatch's own.
        return lines.mid(lines.indexOf(s("[ORDER]")));
    }
    // What the minimum-stock run counts as held of the part and group.
    int own(const char *part, const char *group)
    {
        return int(count(
            store(), s("skltovar"),
            s("SUPPLIER = 'AVT' AND PARTNUMBER = '%1' AND GROUPCODE = '%2' AND (STATE IN ('S', 'P', 'R') "
              "OR (CLIENT_NR = 0 AND STATE IN ('W', 'Z')))")
                .arg(s(part), s(group))));
    }
};

TEST_P(OrderSuggestionsTest, DemandGroupStockUnitsOnTheWayAndLeadTimeGiveTheCount)
{
    const QList<OrderSuggestion> lines = suggest();
    ASSERT_EQ(lines.size(), 2);

    const OrderSuggestion &f1 = lines[0];
    EXPECT_EQ(f1.partNumber, s("F1"));
    EXPECT_EQ(f1.sold, 6);
    EXPECT_EQ(f1.lost, 2);
    EXPECT_EQ(f1.free, 1);
    EXPECT_EQ(f1.onTheWay, 1);
    EXPECT_EQ(f1.warehouse, s("WH1"));
    EXPECT_EQ(f1.leadDays, 3);
    // 8 units in 30 days over 3 + 12 days: 4; less one free and one on the way.
    EXPECT_EQ(f1.target, 4);
    EXPECT_EQ(f1.suggested, 2);
    EXPECT_EQ(f1.minimum, -1);

    // The replaced number's sales are the new number's demand, and the new number is what is ordered.
    const OrderSuggestion &pads = lines[1];
    EXPECT_EQ(pads.partNumber, s("NEWP"));
    EXPECT_EQ(pads.sold, 3);
    EXPECT_EQ(pads.lost, 1);
    EXPECT_EQ(pads.leadDays, 1);
    EXPECT_EQ(pads.target, 2); // 4 × 13 / 30 = 1.73
    EXPECT_EQ(pads.suggested, 2);

    // A longer cover orders more; a period that leaves the sales out orders nothing.
    EXPECT_EQ(suggest(30, 57)[0].suggested, 14);
    EXPECT_TRUE(
        OrderSuggestions::compute(store(), director(), {s("AVT"), 30, 12, today.addDays(60)}).isEmpty());

    EXPECT_THROW(OrderSuggestions::compute(store(), manager(), {s("AVT"), 30, 12, today}), UserError);
    EXPECT_THROW(OrderSuggestions::compute(store(), director(), {s("AVT"), 0, 12, today}), UserError);
}

TEST_P(OrderSuggestionsTest, SentSuggestionsEndAsTheSameOrderFileAsManualMinimums)
{
    const QList<OrderSuggestion> lines = suggest();
    const ReplenishResult sent = OrderSuggestions::send(store(), director(), s("AVT"), lines, today);
    EXPECT_EQ(sent.units(), 4);
    EXPECT_EQ(count(store(), s("skltovar"),
                    s("ORDER_NR = %1 AND STATE = 'Z' AND CLIENT_NR = 0").arg(sent.orderNr)),
              4);
    // Sourced as the minimum-stock run sources: F1 from the warehouse with stock, which drops.
    EXPECT_EQ(count(store(), s("skltovar"),
                    s("ORDER_NR = %1 AND PARTNUMBER = 'F1' AND SO_SKLADA = 'WH1'").arg(sent.orderNr)),
              2);
    EXPECT_EQ(stock(s("AVT"), s("F1"), 1), 1);
    const DispatchResult bySuggestion = SupplierOrders::dispatch(store(), director(), db().home().ordersDir(),
                                                                 QDateTime(today, QTime(10, 0)));
    ASSERT_EQ(bySuggestion.orders.size(), 1);

    // The same two counts by hand: minimums two above what the shop now holds of each part.
    MinimumStock::save(store(), manager(), {s("AVT"), s("F1"), s("FILTERS")}, own("F1", "FILTERS") + 2);
    MinimumStock::save(store(), manager(), {s("AVT"), s("NEWP"), s("PADS")}, own("NEWP", "PADS") + 2);
    const ReplenishResult manual = MinimumStock::replenish(store(), manager(), s("AVT"), today);
    EXPECT_EQ(manual.units(), 4);
    const DispatchResult byHand =
        SupplierOrders::dispatch(store(), manager(), db().home().ordersDir(), QDateTime(today, QTime(11, 0)));
    ASSERT_EQ(byHand.orders.size(), 1);
    EXPECT_EQ(partLines(bySuggestion.orders[0].file), partLines(byHand.orders[0].file));
    EXPECT_TRUE(partLines(byHand.orders[0].file).contains(s("%1%2").arg(s("NEWP"), -23).arg(s("2"), -7)));

    // Raising the minimum makes the target the part's minimum, and never lowers one.
    store().execute(s("DELETE FROM minsklad"));
    MinimumStock::save(store(), manager(), {s("AVT"), s("NEWP"), s("PADS")}, 9);
    EXPECT_EQ(OrderSuggestions::raiseMinimums(store(), director(), s("AVT"), lines), 1);
    const QList<MinStockRow> mins = MinimumStock::list(store(), s("AVT"));
    ASSERT_EQ(mins.size(), 2);
    EXPECT_EQ(mins[0].partNumber, s("F1"));
    EXPECT_EQ(mins[0].minCount, 4);
    EXPECT_EQ(mins[1].minCount, 9);
}

TEST_P(OrderSuggestionsTest, AMinimumOnAReplacedNumberOrdersTheNewestNumberTheSupplierOffers)
{
    // OLDP -> NEWP -> NEWEST, but AVT does not offer NEWEST: NEWP is ordered. The old and the new
    // numbers' units count against the minimum set on the old one.
    RowWriter::insert(store(), s("cross"),
                      {{s("PARTNUMBER"), s("NEWEST")},
                       {s("SHORTPARTNUMBER"), s("NEWEST")},
                       {s("CROSSNUMBER"), s("0000000023")}});
    Supersessions::supersede(store(), director(), s("NEWP"), s("NEWEST"), today);
    MinimumStock::save(store(), manager(), {s("AVT"), s("OLDP"), s("PADS")}, 4);
    unit(s("AVT"), s("OLDP"), s("PADS"), s("S"));
    unit(s("AVT"), s("NEWP"), s("PADS"), s("S"));
    const ReplenishResult r = MinimumStock::replenish(store(), manager(), s("AVT"), today);
    ASSERT_EQ(r.parts.size(), 1);
    EXPECT_EQ(r.parts[0].partNumber, s("OLDP"));
    EXPECT_EQ(r.parts[0].orderedPart, s("NEWP"));
    EXPECT_EQ(r.parts[0].ordered, 2);
    EXPECT_EQ(count(store(), s("skltovar"),
                    s("ORDER_NR = %1 AND PARTNUMBER = 'NEWP' AND PARTNAME = '%2'")
                        .arg(r.orderNr)
                        .arg(s("Колодки нов."))),
              2);
    EXPECT_TRUE(MinimumStock::replenish(store(), manager(), s("AVT"), today).parts.isEmpty());
    const DispatchResult d =
        SupplierOrders::dispatch(store(), manager(), db().home().ordersDir(), QDateTime(today, QTime(10, 0)));
    ASSERT_EQ(d.orders.size(), 1);
    EXPECT_EQ(partLines(d.orders[0].file).mid(2, 1),
              QStringList{s("%1%2").arg(s("NEWP"), -23).arg(s("2"), -7)});

    // Taking the first link away ends the chain at OLDP: only its own unit counts, and it is ordered itself.
    EXPECT_THROW(Supersessions::remove(store(), accountant(), s("OLDP")), UserError);
    EXPECT_TRUE(Supersessions::remove(store(), manager(), s("OLDP")));
    EXPECT_FALSE(Supersessions::remove(store(), manager(), s("OLDP")));
    const QList<CrossLogEntry> history = CrossHistory::ofPart(store(), s("OLDP"));
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.last().source, char(CrossLogEntry::ReplacementRemoved));
    EXPECT_EQ(history.last().origin, s("OLDP -> NEWP"));
    EXPECT_EQ(history.last().user, s("ivanov"));
    const ReplenishResult after = MinimumStock::replenish(store(), manager(), s("AVT"), today);
    ASSERT_EQ(after.parts.size(), 1);
    EXPECT_EQ(after.parts[0].orderedPart, s("OLDP"));
    EXPECT_EQ(after.parts[0].ordered, 3);
}

TEST_P(OrderSuggestionsTest, TheCommandLineShowsTheReasoningAndSendsTheOrder)
{
    RowWriter::insert(store(), s("salesman"),
                      {{s("NAME"), s("boss")},
                       {s("FLN"), s("boss")},
                       {s("PASS"), Passwords::hash(s("secret"))},
                       {s("LEVEL"), s("D")}});
    QString out, err;
    const QStringList common = {s("--home"),  db().home().path(), s("--user"), s("boss"),    s("--supplier"),
                                s("avt"),     s("--days"),        s("30"),     s("--cover"), s("12"),
                                s("--today"), s("02.12.2026")};
    ASSERT_EQ(runCli(QStringList{s("suggest")} + common, &out, &err, {s("DETALIX_PASSWORD=secret")}), 0)
        << err.toStdString();
    const QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], s("F1\tFILTERS\tФильтр\t6\t2\t1\t1\t3\tWH1\t4\t2\t"));
    EXPECT_EQ(rows[2], s("NEWP\tPADS\tКолодки нов.\t3\t1\t0\t0\t1\tWH0\t2\t2\t"));
    ASSERT_EQ(runCli(QStringList{s("suggest")} + common + QStringList{s("--part"), s("NEWP"), s("--order")},
                     &out, &err, {s("DETALIX_PASSWORD=secret")}),
              0)
        << err.toStdString();
    EXPECT_EQ(count(store(), s("skltovar"), s("PARTNUMBER = 'NEWP' AND STATE = 'Z'")), 2);
    EXPECT_EQ(count(store(), s("skltovar"), s("PARTNUMBER = 'F1' AND STATE = 'Z'")), 0);
}

TEST_P(OrderSuggestionsTest, TheWindowTicksWhatToOrderAndSendsTheTickedLines)
{
    RecordingDialogs dialogs;
    OrderSuggestionsWindow window(store(), dialogs);
    window.setUser(director());
    window.setToday(today);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.supplierBox()->setCurrentIndex(window.supplierBox()->findData(s("AVT")));
    window.daysEdit()->setValue(30);
    window.coverEdit()->setValue(12);
    window.action(s("actionSuggestRefresh"))->trigger();
    ASSERT_EQ(window.grid()->rowCount(), 2);
    EXPECT_EQ(window.grid()->item(0, 0)->text(), s("F1"));
    EXPECT_EQ(window.grid()->item(0, 9)->text(), s("2"));
    EXPECT_EQ(window.tickedLines().size(), 2);

    // Space on the second line takes its tick away, as a click on its box would.
    window.grid()->setFocus();
    window.grid()->setCurrentCell(1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(window.tickedLines().size(), 1);
    window.action(s("actionSuggestOrder"))->trigger();
    EXPECT_EQ(dialogs.informations.value(0), MinimumStock::doneText());
    EXPECT_EQ(count(store(), s("skltovar"), s("PARTNUMBER = 'F1' AND STATE = 'Z'")), 2);
    EXPECT_EQ(count(store(), s("skltovar"), s("PARTNUMBER = 'NEWP'")), 0);
    // Refreshed after sending: what was ordered is on the way now.
    EXPECT_EQ(window.grid()->item(0, 9)->text(), s("0"));
    EXPECT_FALSE(window.grid()->item(0, 0)->checkState() == Qt::Checked);
}

INSTANTIATE_ENGINES(OrderSuggestionsTest);
