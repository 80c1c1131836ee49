#include "ReportFixture.h"

#include "store/RowWriter.h"

#include <tuple>

using namespace ReportTest;

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// An amount as a report prints it: "1 234,56", "-400,00" or "665,00 грн.".
Money amount(QString text)
{
    text.remove(u(" грн."));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Money> m = Money::tryParse(text);
    EXPECT_TRUE(m.has_value()) << "not an amount: " << text.toStdString();
    return m.value_or(Money());
}

// The fields of the first line that starts with `prefix`, split at the bars.
QStringList fieldsOf(const QString &text, const QString &prefix)
{
    for (const QString &line : text.split(u("\r\n")))
        if (line.startsWith(prefix))
            return line.split(QLatin1Char('|'));
    ADD_FAILURE() << "no line starting with " << prefix.toStdString() << " in\n" << text.toStdString();
    return {};
}

struct Turnover
{
    Money sales;  // client prices without VAT, refunds negative
    Money profit; // sales minus purchases, a refund taking its sale's purchase back
    bool operator==(const Turnover &) const = default;
};

void PrintTo(const Turnover &t, std::ostream *os)
{
    *os << "sales " << t.sales.toDouble() << ", profit " << t.profit.toDouble();
}

// Sums the month cells of a yearly report's lines; `lead` is the number of fields before the months
// (name, type, manager for clients; the name for suppliers). Lines for which `take` says no are skipped.
Turnover yearlySums(const QString &text, int lead, const std::function<bool(const QStringList &)> &take = {})
{
    Turnover sum;
    int lines = 0;
    for (const QString &line : text.split(u("\r\n"))) {
        const QStringList f = line.split(QLatin1Char('|'));
        // A data line has its name in the first field; headings start with blanks or a title, rulers with '-'.
        if (f.size() != lead + 3 * 13 || f[0].trimmed().isEmpty() || line.startsWith(QLatin1Char('-'))
            || f[0].startsWith(u("Клиент")) || f[0].startsWith(u("Поставщик")))
            continue;
        if (take && !take(f))
            continue;
        ++lines;
        for (int m = 0; m < 13; ++m) {
            sum.sales += amount(f[lead + 3 * m + 1]);
            sum.profit += amount(f[lead + 3 * m + 2]);
        }
    }
    EXPECT_GT(lines, 0) << text.toStdString();
    return sum;
}

// The report shop with one more sale: a transport line ("ДОСТАВКА") paid in cash. Its supplier is the
// firm itself and its group a pseudo-group, neither of which has a row of its own.
class CrossReportTurnover : public ReportFixtureTest
{
protected:
    void SetUp() override
    {
        ReportFixtureTest::SetUp();
        if (IsSkipped())
            return;
        RowWriter::insert(store(), u("skltovar"),
                          {{u("STATE"), u("N")},
                           {u("SUPPLIER"), u("FRM")},
                           {u("PARTNUMBER"), u("ДОСТАВКА FRM")},
                           {u("GROUPCODE"), u("TRANSP-RASH")},
                           {u("PARTNAME"), u("Транспортные расходы")},
                           {u("CLIENT_NR"), ivanov2},
                           {u("PRICE_WO_NDS_VHOD"), QVariant::fromValue(transport.sales - transport.profit)},
                           {u("PRICE_WO_NDS_ROZN"), QVariant::fromValue(transport.sales)},
                           {u("PRICE_WO_NDS_CL"), QVariant::fromValue(transport.sales)},
                           {u("D_POLUCHENIA_CL"), QDate(2026, 3, 3)},
                           {u("D_OPLATY_CL"), QDate(2026, 3, 3)}});

        // A cash sale of a unit whose incoming invoice is not in the store (taken over from an old stock
        // list).
        RowWriter::insert(store(), u("skltovar"),
                          {{u("STATE"), u("N")},
                           {u("SUPPLIER"), u("BOS")},
                           {u("PARTNUMBER"), u("0451103316")},
                           {u("GROUPCODE"), u("FLT")},
                           {u("PARTNAME"), u("Фильтр масляный")},
                           {u("CLIENT_NR"), ivanov1},
                           {u("PRICE_WO_NDS_VHOD"), QVariant::fromValue(withoutInvoice.sales - withoutInvoice.profit)},
                           {u("PRICE_WO_NDS_ROZN"), QVariant::fromValue(Money::parse(u("100")))},
                           {u("PRICE_WO_NDS_CL"), QVariant::fromValue(withoutInvoice.sales)},
                           {u("D_POLUCHENIA_CL"), QDate(2026, 3, 2)},
                           {u("D_OPLATY_CL"), QDate(2026, 3, 2)}});

        // A bank sale in December refunded in January: nets out in every report, across the year's end.
        RowWriter::insert(store(), u("prihnakl"),
                          {{u("PRIH_NAKL_TYPE"), u("ПН")}, {u("PRIH_NAKL_NUM"), u("0005")},
                           {u("PRIH_NAKL_DATA"), QDate(2025, 12, 1)}, {u("SUPPLIER"), u("BOS")},
                           {u("SUPPLIERNUMBER"), u("C-1")}});
        for (const auto &[state, sale, paid] : {std::tuple{"O", "150.55", QDate(2025, 12, 20)},
                                                std::tuple{"Y", "-150.55", QDate(2026, 1, 15)}})
            RowWriter::insert(store(), u("skltovar"),
                              {{u("STATE"), u(state)},
                               {u("SUPPLIER"), u("BOS")},
                               {u("PARTNUMBER"), u("0986494")},
                               {u("GROUPCODE"), u("BRK")},
                               {u("PARTNAME"), u("Колодки")},
                               {u("CLIENT_NR"), motor},
                               {u("PRICE_WO_NDS_VHOD"), QVariant::fromValue(Money::parse(u("100.25")))},
                               {u("PRICE_WO_NDS_ROZN"), QVariant::fromValue(Money::parse(u("160")))},
                               {u("PRICE_WO_NDS_CL"), QVariant::fromValue(Money::parse(u(sale)))},
                               {u("CHEQUE_NR"), u("БНал")},
                               {u("PRIH_NAKL_TYPE"), u("ПН")},
                               {u("PRIH_NAKL_NUM"), u("0005")},
                               {u("PRIH_NAKL_DATA"), QDate(2025, 12, 1)},
                               {u("PRIH_NAKL_SUPP"), u("C-1")},
                               {u("D_POLUCHENIA_CL"), QDate(2025, 12, 20)},
                               {u("D_OPLATY_CL"), paid}});
    }

    // The period of the yearly reports on the fixture's day, 05.03.2026: thirteen months to March.
    QString period(const char *action) { return runPeriod(action, QDate(2025, 3, 1), QDate(2026, 3, 31)); }

    const Turnover transport{Money::parse(u("25")), Money::parse(u("24.99"))};
    const Turnover withoutInvoice{Money::parse(u("70")), Money::parse(u("20"))};
};

} // namespace

// Every report that shows the turnover of the period shows the same sales and profit, except where its
// definition leaves sales out, and then by exactly what it leaves out: transport lines drop out of the
// reports that join groups, suppliers or incoming invoices; "Обороты по клиентам" also leaves out units
// whose incoming invoice is missing; the manager report leaves out clients whose manager is no user.
TEST_P(CrossReportTurnover, TheSameSalesGiveTheSameTurnoverWhereverTwoReportsShowIt)
{
    // The shop's goods sold from March 2025 to March 2026: 90 + 95 + 400 + 100 - 400 (refund) + 380 in
    // February, bought for 80 + 80 + 300 + 75 - 300 + 300; the December sale and its refund net out.
    const Turnover invoiced{Money::parse(u("665")), Money::parse(u("130"))};
    const Turnover goods{invoiced.sales + withoutInvoice.sales, invoiced.profit + withoutInvoice.profit};
    const Turnover all{goods.sales + transport.sales, goods.profit + transport.profit};

    QStringList f = fieldsOf(period("actionReportsGrOborot"), u("Итого по всем группам"));
    EXPECT_EQ((Turnover{amount(f.value(3)), amount(f.value(4))}), goods) << "by groups";

    f = fieldsOf(period("actionReportsKlOborotS"), u(" Всего (без НДС)"));
    EXPECT_EQ((Turnover{amount(f.value(4)) + amount(f.value(9)) + amount(f.value(13)), amount(f.value(16))}),
              invoiced)
        << "by clients: cash + bank + refunds, of units with their invoice";

    f = fieldsOf(period("actionReportsKlOborot"), u("ИТОГО по клиентам без НДС : "));
    EXPECT_EQ(amount(f.value(0).mid(28)), goods.sales) << "by clients, detailed";

    for (const char *income : {"actionReportsDohodR", "actionReportsDohodRxls"}) {
        f = fieldsOf(period(income), u("ИТОГО без НДС"));
        EXPECT_EQ((Turnover{amount(f.value(3)), amount(f.value(4))}), goods) << income;
    }

    EXPECT_EQ(yearlySums(run("actionReportsSupOborotGnc"), 1), goods) << "suppliers by month";

    // Transport counts where a sale needs no more than its client.
    for (const char *yearly : {"actionReportsKlOborotG", "actionReportsKlOborotGnc"})
        EXPECT_EQ(yearlySums(run(yearly), 3), all) << yearly;

    f = fieldsOf(period("actionReportsClients"), u("Всего (без НДС)"));
    EXPECT_EQ(amount(f.value(2)), all.sales) << "client list";

    // The daily report shows receipts with VAT (20 %): cash and bank totals, refunds netted.
    // The label is followed directly by the first total, so the cash total is the third field.
    f = fieldsOf(period("actionReportsDay"), u("ИТОГО с НДС"));
    EXPECT_EQ(amount(f.value(2)) + amount(f.value(5)), Vat(20).gross(all.sales)) << "daily receipts";

    // The manager report: the clients the yearly client report shows with a manager.
    const Turnover managed =
        yearlySums(run("actionReportsKlOborotG"), 3, [](const QStringList &f) { return !f[2].trimmed().isEmpty(); });
    EXPECT_LT(managed.sales, all.sales) << "the fixture has a client whose manager is no user";
    f = fieldsOf(period("actionReportsMnOborotG"), u("Итого (без НДС)"));
    EXPECT_EQ((Turnover{amount(f.value(3)), amount(f.value(4))}), managed) << "by managers";
}

INSTANTIATE_ENGINES(CrossReportTurnover);
