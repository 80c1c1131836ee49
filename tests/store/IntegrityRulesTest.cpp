/*
 * Tests the store's integrity rules. These cover the discount cap, the texts of delete
 * confirmations, calculated fields that turn blank when an operand is missing, and, on each
 * engine, the follow-up updates after a client's kind or an incoming invoice changes. The pure
 * functions are checked from tables of cases. FollowUpsTest inserts units for a client with
 * unit(), then reads the client's states in key order with states(). aboveCap turns a user level
 * letter into the shell's answer for the right to exceed the cap.
 */
#include "shell/UserLevel.h"
#include "store/IntegrityRules.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "support/TestStore.h"

namespace {
// The gates of the shell decide who may give more than the cap; the store rule only applies the answer.
bool aboveCap(const char *level)
{
    return UserLevel::may(QString::fromLatin1(level), UserLevel::Right::discountAboveCap);
}
} // namespace

TEST(DiscountCap, TableOfCases)
{
    // Each case has a group discount, a firm limit, the discount asked, a user level, the expected
    // acceptance, and the expected warning, which is empty when accepted.
    struct Case { int group, limit, discount; const char *level; bool accepted; const char *warning; };
    const Case cases[] = {
        {30, 5, 25, "M", true, ""},
        {30, 5, 0, "M", true, ""},
        {30, 5, 26, "M", false, "Для этой группы скидка должна быть от 0% до 25% !"},
        {30, 5, 26, "A", false, "Для этой группы скидка должна быть от 0% до 25% !"},
        {30, 5, 26, "D", true, ""},
        {3, 5, 1, "M", false, "Для этой группы скидка должна быть от 0% до 0% !"},
        {3, 5, 0, "B", true, ""},
        {30, 0, 30, "M", true, ""},
        {30, 5, -1, "M", false, "Для этой группы скидка должна быть от 0% до 25% !"},
    };
    for (const Case &c : cases) {
        // From the cases, the cap is the group discount minus the firm limit, never below zero.
        // For example, 30 - 5 gives 25, so 26 is refused, and 3 - 5 gives 0%. Level "D" may go
        // above the cap, while "M" and "A" may not, and a negative discount is always refused.
        const DiscountCheck r = DiscountCap::check(c.group, c.limit, c.discount, aboveCap(c.level));
        EXPECT_EQ(r.accepted, c.accepted) << c.group << " " << c.limit << " " << c.discount << " " << c.level;
        EXPECT_EQ(r.warning, QString::fromUtf8(c.warning));
    }
}

TEST(DeleteQuestions, TextsAndTheShopClient)
{
    // Client 0 gets no question at all, whatever its name.
    EXPECT_FALSE(DeleteQuestions::client(0, QStringLiteral("Склад")).has_value());
    // "\r" separates the two lines of the question.
    EXPECT_EQ(*DeleteQuestions::client(12, QStringLiteral("СТО")), QStringLiteral("Вы действительно хотите удалить клиента\r№12  СТО ?"));
    EXPECT_EQ(DeleteQuestions::incomingInvoice(QStringLiteral("ПР"), QStringLiteral("0002"), QDate(2003, 6, 11)),
              QStringLiteral("Вы действительно хотите удалить накладную\r№ ПР-0002 от 11.06.2003 ?"));
    // The payment number joins the type, the two-digit year of the date and the number: ОР03-0005.
    EXPECT_EQ(DeleteQuestions::supplierPayment(QStringLiteral("ОР"), QDate(2003, 6, 11), QStringLiteral("0005")),
              QStringLiteral("Вы действительно хотите удалить оплату ОР03-0005 ?"));
    EXPECT_EQ(DeleteQuestions::user(QStringLiteral("ivanov"), QStringLiteral("M")),
              QStringLiteral("Вы действительно хотите удалить пользователя\rivanov [M] ?"));
}

TEST(Calculated, DocumentNumberDueDateAndTotalsWithBlankOperands)
{
    EXPECT_EQ(Calculated::documentNumber(QStringLiteral("ПР"), QDate(2003, 6, 11), QStringLiteral("0002")), QStringLiteral("ПР03-0002"));
    // An invalid date makes the whole document number empty.
    EXPECT_EQ(Calculated::documentNumber(QStringLiteral("ПР"), QDate(), QStringLiteral("0002")), QString());
    EXPECT_EQ(Calculated::paymentDue(QDate(2003, 6, 11), 14), QDate(2003, 6, 25));
    // A missing term gives an invalid date instead of a due date.
    EXPECT_FALSE(Calculated::paymentDue(QDate(2003, 6, 11), std::nullopt).isValid());
    const Money a = Money::parse(QStringLiteral("100.10")), b = Money::parse(QStringLiteral("5")), c = Money::parse(QStringLiteral("20.02"));
    // 100.10 + 5 + 20.02 = 125.12. If any operand is missing, there is no total.
    EXPECT_EQ(*Calculated::incomingTotal(a, b, c), Money::parse(QStringLiteral("125.12")));
    EXPECT_FALSE(Calculated::incomingTotal(a, std::nullopt, c).has_value());
    // 100.10 + 20.02 = 120.12, and a missing first operand gives no total.
    EXPECT_EQ(*Calculated::returnTotal(a, c), Money::parse(QStringLiteral("120.12")));
    EXPECT_FALSE(Calculated::returnTotal(std::nullopt, c).has_value());
}

class FollowUpsTest : public EngineTest
{
protected:
    void unit(qint64 client, const char *state, const Row &extra = {})
    {
        // Every unit gets supplier AVT unless extra overrides it. r + extra appends the extra
        // columns.
        Row r = {{QStringLiteral("CLIENT_NR"), client}, {QStringLiteral("STATE"), QString::fromLatin1(state)},
                 {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}};
        RowWriter::insert(store(), QStringLiteral("skltovar"), r + extra);
    }
    QString states(qint64 client)
    {
        // Ordering by RECNO returns states in insertion order, so "KPTKS" can be compared
        // directly.
        SqlQuery q(store(), QStringLiteral("SELECT STATE FROM skltovar WHERE CLIENT_NR = :c ORDER BY RECNO"));
        q.bind(QStringLiteral("c"), client).exec();
        QString s;
        while (q.next())
            s += q.text(QStringLiteral("STATE"));
        return s;
    }
};

TEST_P(FollowUpsTest, ClientKindChangeMovesIssuedUnitsBetweenKAndP)
{
    // Client 7 gets one unit in each of the states K, P, T, K and S, while client 8 serves as a
    // control.
    for (const char *s : {"K", "P", "T", "K", "S"})
        unit(7, s);
    unit(8, "K");
    struct Step { const char *from, *to; const char *expected; };
    const Step steps[] = {
        {"Магазин", "СТО", "KPTKS"},          // between two other kinds nothing changes
        {"СТО", "Партнер", "PPTPS"},          // K -> P; T stays
        {"Партнер", "Партнер", "PPTPS"},
        {"Партнер", "Магазин", "KKTKS"},      // P -> K
    };
    for (const Step &s : steps) {
        // The steps run in order on the same rows, so each expected string follows from the state
        // left by the previous step.
        FollowUps::clientTypeChanged(store(), 7, QString::fromUtf8(s.from), QString::fromUtf8(s.to));
        EXPECT_EQ(states(7), QString::fromLatin1(s.expected)) << s.from << " -> " << s.to;
    }
    // Changes to client 7 never touch client 8's unit.
    EXPECT_EQ(states(8), QStringLiteral("K"));
}

TEST_P(FollowUpsTest, InvoiceFollowUpsRunOnlyWhenNumberOrDateChanged)
{
    const QDate d1(2026, 3, 1), d2(2026, 3, 5);
    const Row invoiceCols = {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")}, {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0001")},
                             {QStringLiteral("PRIH_NAKL_DATA"), d1}, {QStringLiteral("PRIH_NAKL_SUPP"), QStringLiteral("A-1")}};
    unit(0, "S", invoiceCols);
    // A waiting unit ordered from another supplier and filled by this invoice follows it too.
    unit(0, "R", invoiceCols + Row{{QStringLiteral("SUPPLIER"), QStringLiteral("ELT")}});
    // A unit on invoice 0002 must stay untouched by changes to 0001.
    unit(0, "S", Row{{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")}, {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0002")},
                     {QStringLiteral("PRIH_NAKL_DATA"), d1}, {QStringLiteral("PRIH_NAKL_SUPP"), QStringLiteral("A-1")}});
    // One line of invoice 0001 in prihtovar, to show a date change also reaches the invoice's
    // lines.
    RowWriter::insert(store(), QStringLiteral("prihtovar"),
                      {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")}, {QStringLiteral("PRIH_NAKL_DATA"), d1},
                       {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0001")}, {QStringLiteral("PARTNUMBER"), QStringLiteral("X")},
                       {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")}});
    // Invoice ПР 0001 is fixed. The arguments are the old date and supplier number, then the new
    // ones, and the result says whether follow-ups ran.
    auto change = [&](QDate oldD, QString oldN, QDate newD, QString newN) {
        return FollowUps::incomingInvoiceChanged(store(), QStringLiteral("ПР"), QStringLiteral("0001"),
                                                 oldD, oldN, newD, newN);
    };
    // Nothing changed, so nothing runs.
    EXPECT_FALSE(change(d1, QStringLiteral("A-1"), d1, QStringLiteral("A-1")));
    EXPECT_TRUE(change(d1, QStringLiteral("A-1"), d1, QStringLiteral("A-2")));
    // Both units of invoice 0001 now carry A-2, and the 0002 unit does not.
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("PRIH_NAKL_SUPP = 'A-2'")), 2);
    EXPECT_TRUE(change(d1, QStringLiteral("A-2"), d2, QStringLiteral("A-2")));
    SqlQuery q(store(), QStringLiteral("SELECT COUNT(*) AS C FROM skltovar WHERE PRIH_NAKL_DATA = :d"));
    q.bind(QStringLiteral("d"), d2).exec();
    ASSERT_TRUE(q.next());
    // The date moved on both units of invoice 0001.
    EXPECT_EQ(q.integer(QStringLiteral("C")), 2);
    SqlQuery l(store(), QStringLiteral("SELECT COUNT(*) AS C FROM prihtovar WHERE PRIH_NAKL_DATA = :d"));
    l.bind(QStringLiteral("d"), d2).exec();
    ASSERT_TRUE(l.next());
    // The invoice's one line in prihtovar also moved to the new date.
    EXPECT_EQ(l.integer(QStringLiteral("C")), 1);
}

TEST_P(FollowUpsTest, DiscountCapReadsTheGroupAndTheFirmLimit)
{
    RowWriter::insert(store(), QStringLiteral("groups"), {{QStringLiteral("CODE"), QStringLiteral("FLT")},
                                                          {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                                                          {QStringLiteral("DISCOUNT"), 25}});
    // With group discount 25 and firm limit 5 the cap is 20, so 20 passes and 21 is refused with a
    // warning naming 20.
    SqlQuery(store(), QStringLiteral("UPDATE settings SET DISCOUNTLIMIT = :l")).bind(QStringLiteral("l"), 5).exec();
    EXPECT_TRUE(DiscountCap::check(store(), QStringLiteral("FLT"), QStringLiteral("AVT"), 20, aboveCap("M")).accepted);
    const DiscountCheck refused = DiscountCap::check(store(), QStringLiteral("FLT"), QStringLiteral("AVT"), 21, aboveCap("M"));
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.warning, QStringLiteral("Для этой группы скидка должна быть от 0% до 20% !"));
    EXPECT_TRUE(DiscountCap::check(store(), QStringLiteral("FLT"), QStringLiteral("AVT"), 21, aboveCap("D")).accepted);
    // An unknown group gives no cap to apply, and the discount is refused.
    EXPECT_FALSE(DiscountCap::check(store(), QStringLiteral("NONE"), QStringLiteral("AVT"), 1, aboveCap("M")).accepted);
}

INSTANTIATE_ENGINES(FollowUpsTest);
