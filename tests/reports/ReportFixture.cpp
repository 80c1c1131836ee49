/*
 * Builds the shop that the report tests share, then runs reports against it. SetUp writes the
 * settings (firm FRM, VAT 20), suppliers, groups, salesmen, a warehouse, four clients, incoming
 * invoices, a minimum-stock row and prices. It then writes one stock row per entry of a Unit
 * table, each row holding the state, prices and dates a report filters on. runBytes, run and
 * runPeriod look a report up in the catalogue and run it through ReportEngine with default
 * parameters on fixedNow's date. They return the written file as bytes or decoded text, and
 * expectFile compares bytes with a stored file.
 */
#include "ReportFixture.h"

#include "reports/ReportCatalogue.h"
#include "store/RowWriter.h"
#include "store/Store.h"

using namespace ReportTest;

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// Amounts are ASCII with a dot, such as "125.5", and Money::parse reads them without rounding
// through a double.
QVariant money(const char *text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text))); }

// A null pointer gives a null QVariant, so a date that is never set is stored as empty rather than
// as some default day.
QVariant day(const char *ddMMyyyy)
{
    return ddMMyyyy ? QVariant(QDate::fromString(QString::fromLatin1(ddMMyyyy), QStringLiteral("dd.MM.yyyy")))
                    : QVariant();
}

// One stock unit; the invoice is given by its own key.
struct Unit
{
    // Each field is given in the order of the table's initializers, and the texts are converted
    // when the row is written.
    const char *state;
    const char *supplier;
    const char *part;
    const char *group;
    const char *name;
    // 0 marks the shop's own stock, meaning no client.
    qint64 client;
    // The four invoice fields are either all set or all null. When they are null the unit gets no
    // invoice columns.
    const char *invoiceType;
    const char *invoiceNumber;
    const char *invoiceDay;
    const char *supplierInvoice;
    const char *purchase;
    const char *retail;
    const char *sale;
    // The dates default to null, so a short initializer leaves the later dates unset, which is how
    // the table models units not yet ordered, received or paid.
    const char *ordered = nullptr;
    const char *expected = nullptr; // D_POSTAVKI_ORIENTIR
    const char *received = nullptr; // D_POLUCHENIA_CL
    const char *due = nullptr;      // D_OPLATY_CL_ORIENTIR
    const char *paid = nullptr;     // D_OPLATY_CL
};

} // namespace

// Base setup must come first, because it provides the store. A skipped engine returns before any
// row is written.
void ReportFixtureTest::SetUp()
{
    EngineTest::SetUp();
    if (IsSkipped())
        return;
    Store &s = store();
    // NDS = 20 is the VAT rate that the reports apply; the tests expect 20 % in every "с НДС"
    // total.
    s.execute(u("UPDATE settings SET ID = 'FRM', NAMESHORT = 'Деталикс', NDS = 20"));
    const auto insert = [&s](const char *table, const Row &row) { RowWriter::insert(s, u(table), row); };

    insert("supplier", {{u("SUPPLIER"), u("BOS")}, {u("NAME"), u("Бош Украина")}});
    insert("supplier", {{u("SUPPLIER"), u("MAN")}, {u("NAME"), u("Манн Фильтр")}});
    // The same group code and name at two suppliers: two groups all the same.
    insert("groups", {{u("CODE"), u("FLT")}, {u("SUPPLIER"), u("BOS")}, {u("NAME"), u("Фильтры")}});
    insert("groups", {{u("CODE"), u("FLT")}, {u("SUPPLIER"), u("MAN")}, {u("NAME"), u("Фильтры")}});
    insert("groups", {{u("CODE"), u("BRK")}, {u("SUPPLIER"), u("BOS")}, {u("NAME"), u("Тормоза")}});
    // Only petrov and sidorov are salesmen, so the "ghost" manager given to the second Иванов
    // matches no user.
    for (auto [login, name] : {std::pair{"petrov", "Петров П.П."}, std::pair{"sidorov", "Сидоров С.С."}})
        insert("salesman", {{u("NAME"), u(login)}, {u("FLN"), u(name)}, {u("PASS"), u("-")}, {u("LEVEL"), u("M")}});
    insert("gorod", {{u("ID"), u("01")}, {u("GORODNAME"), u("Киев")}});
    insert("sklady", {{u("ID"), u("WH0")}, {u("GORODID"), u("01")}});

    // Inserts a client and returns its generated ID. SM_FLN is written only when a manager is
    // given.
    const auto client = [&s](const char *name, const char *type, const char *manager) {
        Row row{{u("NAME"), u(name)}, {u("TYPE"), u(type)}};
        if (manager)
            row.append({u("SM_FLN"), u(manager)});
        return RowWriter::insertReturning(s, u("clients"), row, u("ID"));
    };
    // Two clients with the same name and type, told apart only by their IDs and managers.
    ivanov1 = client("Иванов И.И.", "Частное лицо", "sidorov");
    ivanov2 = client("Иванов И.И.", "Частное лицо", "ghost");
    motor = client("СТО Мотор", "СТО", "petrov");
    partner = client("Партнер Плюс", "Партнер", nullptr);

    // Two invoices of BOS under the supplier's one number and date, told apart only by their own key.
    struct Invoice { const char *type, *number, *day, *supplier, *supplierNumber; int deferral; };
    // OTSROCHKA is the deferral in days, and the stock debt report prints it per unit (14 and 30
    // for the two "A-17" invoices).
    for (const Invoice &i : {Invoice{"ПН", "0001", "10.02.2026", "BOS", "A-17", 14},
                             Invoice{"ПР", "0002", "10.02.2026", "BOS", "A-17", 30},
                             Invoice{"ПН", "0003", "12.02.2026", "MAN", "M-5", 7},
                             Invoice{"ПН", "0004", "20.02.2026", "BOS", "B-2", 14}})
        insert("prihnakl", {{u("PRIH_NAKL_TYPE"), u(i.type)}, {u("PRIH_NAKL_NUM"), u(i.number)},
                            {u("PRIH_NAKL_DATA"), day(i.day)}, {u("SUPPLIER"), u(i.supplier)},
                            {u("SUPPLIERNUMBER"), u(i.supplierNumber)}, {u("OTSROCHKA"), i.deferral}});

    // A minimum of 5 for the BOS filter, which the stock-against-minimum report compares with the
    // units in stock.
    insert("minsklad", {{u("PARTNUMBER"), u("0451103316")}, {u("GROUPCODE"), u("FLT")}, {u("SUPPLIER"), u("BOS")},
                        {u("PARTNAME"), u("Фильтр масляный")}, {u("MINCOUNT"), 5}});
    // The filter is listed in two BOS groups at two prices; a retired row must not add a third.
    struct Price { const char *supplier, *part, *group, *cross, *retail; };
    // Four price rows for one part number: two BOS groups, the row the comment above calls
    // retired, and a MAN row whose price of 1234.5 widens the amount field.
    for (const Price &p : {Price{"BOS", "0451103316", "FLT", "0000000001", "120"},
                           Price{"BOS", "0451103316", "FLT2", "0000000001", "125.5"},
                           Price{"BOS", "0451103316", "OLD", "0000000000", "99"},
                           Price{"MAN", "0451103316", "FLT", "0000000002", "1234.5"}})
        insert("price", {{u("SUPPLIER"), u(p.supplier)}, {u("PARTNUMBER"), u(p.part)}, {u("GROUPCODE"), u(p.group)},
                         {u("CROSSNUMBER"), u(p.cross)}, {u("ROZNICA"), money(p.retail)}});

    const char *filter = "Фильтр масляный";
    const char *pads = "Колодки тормозные передние дисковые ATE X"; // 41 characters
    // Each entry's positional fields run: state, supplier, part, group, name, client, invoice
    // type, number, date, supplier's invoice number, purchase, retail and sale price, then
    // ordered, expected, received, due and paid.
    const Unit units[] = {
        // Own stock: the BOS filter from three invoices (two of them sharing "A-17"), the MAN filter,
        // and brake pads booked at no cost.
        {"S", "BOS", "0451103316", "FLT", filter, 0, "ПН", "0001", "10.02.2026", "A-17", "80", "100", "0"},
        {"S", "BOS", "0451103316", "FLT", filter, 0, "ПР", "0002", "10.02.2026", "A-17", "80", "100", "0"},
        {"S", "BOS", "0451103316", "FLT", filter, 0, "ПН", "0004", "20.02.2026", "B-2", "82", "100", "0"},
        {"S", "MAN", "0451103316", "FLT", filter, 0, "ПН", "0003", "12.02.2026", "M-5", "75", "100", "0"},
        {"S", "BOS", "0986494", "BRK", pads, 0, "ПН", "0001", "10.02.2026", "A-17", "0.009", "450", "0"},
        // Reserved: ordered after receipt, ordered before receipt, in the hand-over basket.
        {"R", "BOS", "0986494", "BRK", pads, ivanov1, "ПН", "0001", "10.02.2026", "A-17", "300", "450", "400",
         "01.03.2026"},
        {"R", "BOS", "0451103316", "FLT", filter, motor, "ПН", "0001", "10.02.2026", "A-17", "80", "100", "90",
         "05.02.2026"},
        {"B", "MAN", "0451103316", "FLT", filter, ivanov2, "ПН", "0003", "12.02.2026", "M-5", "75", "100", "100",
         "03.03.2026"},
        // On order: one client at two prices (one late), one without an expected date; one still to order.
        {"W", "BOS", "0986494", "BRK", pads, ivanov1, nullptr, nullptr, nullptr, nullptr, "0", "450", "400",
         "20.02.2026", "01.03.2026"},
        {"W", "BOS", "0986494", "BRK", pads, ivanov1, nullptr, nullptr, nullptr, nullptr, "0", "450", "410",
         "20.02.2026", "10.03.2026"},
        {"W", "BOS", "0451103316", "FLT", filter, motor, nullptr, nullptr, nullptr, nullptr, "0", "100", "90",
         "20.02.2026"},
        {"Z", "BOS", "0451103316", "FLT", filter, motor, nullptr, nullptr, nullptr, nullptr, "0", "100", "90",
         "04.03.2026"},
        // Issued and unpaid: overdue by a day, due in five days, overdue by four, a transport line, and a
        // due date never set.
        {"P", "BOS", "0451103316", "FLT", filter, partner, "ПН", "0001", "10.02.2026", "A-17", "80", "100", "100",
         "15.02.2026", nullptr, "01.03.2026", "04.03.2026"},
        {"K", "BOS", "0986494", "BRK", pads, ivanov1, "ПН", "0001", "10.02.2026", "A-17", "300", "450", "400",
         "15.02.2026", nullptr, "02.03.2026", "10.03.2026"},
        {"K", "BOS", "0986494", "BRK", pads, ivanov2, "ПН", "0001", "10.02.2026", "A-17", "300", "450", "400",
         "15.02.2026", nullptr, "02.03.2026", "01.03.2026"},
        {"K", "FRM", "ДОСТАВКА FRM", "TRANSP-RASH", "Транспортные расходы", ivanov2, nullptr, nullptr, nullptr,
         nullptr, "0.01", "25", "25", nullptr, nullptr, "02.03.2026", "01.03.2026"},
        {"K", "MAN", "0451103316", "FLT", filter, motor, "ПН", "0003", "12.02.2026", "M-5", "75", "100", "95",
         "15.02.2026", nullptr, "03.03.2026"},
        // In the payment basket.
        {"T", "BOS", "0986494", "BRK", pads, ivanov1, "ПН", "0004", "20.02.2026", "B-2", "300", "450", "390",
         "15.02.2026", nullptr, "02.03.2026", "10.03.2026"},
        // Sold in March: by bank from both BOS invoices "A-17", in cash, a refund of the cash sale; and one
        // cash sale in February.
        {"O", "BOS", "0451103316", "FLT", filter, motor, "ПН", "0001", "10.02.2026", "A-17", "80", "100", "90",
         "15.02.2026", nullptr, "01.03.2026", "02.03.2026", "02.03.2026"},
        {"O", "BOS", "0451103316", "FLT", filter, motor, "ПР", "0002", "10.02.2026", "A-17", "80", "100", "95",
         "15.02.2026", nullptr, "01.03.2026", "02.03.2026", "03.03.2026"},
        {"N", "BOS", "0986494", "BRK", pads, ivanov1, "ПН", "0001", "10.02.2026", "A-17", "300", "450", "400",
         "15.02.2026", nullptr, "01.03.2026", "04.03.2026", "04.03.2026"},
        {"N", "MAN", "0451103316", "FLT", filter, ivanov2, "ПН", "0003", "12.02.2026", "M-5", "75", "100", "100",
         "15.02.2026", nullptr, "01.03.2026", "04.03.2026", "04.03.2026"},
        {"Y", "BOS", "0986494", "BRK", pads, ivanov1, "ПН", "0001", "10.02.2026", "A-17", "300", "450", "-400",
         "15.02.2026", nullptr, "01.03.2026", "04.03.2026", "05.03.2026"},
        {"N", "BOS", "0986494", "BRK", pads, ivanov1, "ПН", "0001", "10.02.2026", "A-17", "300", "450", "380",
         "15.01.2026", nullptr, "01.02.2026", "10.02.2026", "10.02.2026"},
        // Returned to the supplier: in no report.
        {"X", "BOS", "0451103316", "FLT", filter, 0, "ПН", "0004", "20.02.2026", "B-2", "82", "100", "0"},
    };
    // Every date column is written, set or null, so each row has the same columns whatever its
    // state.
    for (const Unit &x : units) {
        Row row{{u("STATE"), u(x.state)},
                {u("SUPPLIER"), u(x.supplier)},
                {u("PARTNUMBER"), u(x.part)},
                {u("GROUPCODE"), u(x.group)},
                {u("PARTNAME"), u(x.name)},
                {u("CLIENT_NR"), x.client},
                {u("PRICE_WO_NDS_VHOD"), money(x.purchase)},
                {u("PRICE_WO_NDS_ROZN"), money(x.retail)},
                {u("PRICE_WO_NDS_CL"), money(x.sale)},
                {u("ORDER_DATA"), day(x.ordered)},
                {u("D_POSTAVKI_ORIENTIR"), day(x.expected)},
                {u("D_POLUCHENIA_CL"), day(x.received)},
                {u("D_OPLATY_CL_ORIENTIR"), day(x.due)},
                {u("D_OPLATY_CL"), day(x.paid)}};
        // The invoice key columns are added only for units that have an invoice; units on order or
        // still to order have none.
        if (x.invoiceType)
            row << QPair<QString, QVariant>{u("PRIH_NAKL_TYPE"), u(x.invoiceType)}
                << QPair<QString, QVariant>{u("PRIH_NAKL_NUM"), u(x.invoiceNumber)}
                << QPair<QString, QVariant>{u("PRIH_NAKL_DATA"), day(x.invoiceDay)}
                << QPair<QString, QVariant>{u("PRIH_NAKL_SUPP"), u(x.supplierInvoice)};
        // Units in state "W" are tied to warehouse WH0, which the SetUp inserted together with its
        // city.
        if (QByteArray(x.state) == "W")
            row << QPair<QString, QVariant>{u("SO_SKLADA"), u("WH0")};
        insert("skltovar", row);
    }
}

// The action must exist in the catalogue, since the found pointer is dereferenced. The begin and
// end are left empty, so the report uses its default period for the fixture's day. The supplier
// and client-type filters are passed through unchanged.
QByteArray ReportFixtureTest::runBytes(const char *action, const QString &supplier, const QString &clientType)
{
    const ReportDef &def = *ReportCatalogue::find(QString::fromLatin1(action));
    const ReportEnvironment env = environment(store(), db().home().reportsDir(), 20);
    const ReportParams params =
        ReportEngine::defaultParams(store(), def, fixedNow().date(), {}, {}, clientType, supplier);
    return readFile(ReportEngine::run(env, def, params));
}

// The same run as runBytes, with the file decoded into text for substring checks.
QString ReportFixtureTest::run(const char *action, const QString &supplier, const QString &clientType)
{
    return decoded(runBytes(action, supplier, clientType));
}

// Runs with an explicit period instead of the default one, with no supplier or client-type filter.
QString ReportFixtureTest::runPeriod(const char *action, const QDate &begin, const QDate &end)
{
    const ReportDef &def = *ReportCatalogue::find(QString::fromLatin1(action));
    const ReportEnvironment env = environment(store(), db().home().reportsDir(), 20);
    return decoded(readFile(
        ReportEngine::run(env, def, ReportEngine::defaultParams(store(), def, fixedNow().date(), begin, end))));
}

// An empty expected file counts as missing and stops this check. On a mismatch the decoded report
// is printed, so the difference can be read.
void ReportFixtureTest::expectFile(const QByteArray &actual, const char *expectedName)
{
    const QByteArray expected = expectedFile(QString::fromLatin1(expectedName));
    ASSERT_FALSE(expected.isEmpty()) << expectedName;
    EXPECT_EQ(actual, expected) << decoded(actual).toStdString();
}
