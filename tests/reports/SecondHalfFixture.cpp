/*
 * Implements the SecondHalfReports fixture. Small helpers insert one row each into the store's
 * tables through RowWriter, giving money as parsed Money and text from UTF-8 literals. fillShop
 * calls them in order to build the shared shop. It must run before any report that expects that
 * data, since clients' generated IDs are kept in members and used as the units' client numbers.
 * run looks up the report by action, builds the environment with the reports directory and VAT,
 * and runs it with dialog defaults at the fixed date. runText, expectFile and reportLines read the
 * written file back for the tests.
 */
#include "SecondHalfFixture.h"

#include "reports/ReportCatalogue.h"
#include "store/Money.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"

#include <tuple>

using namespace ReportTest;

namespace {

// Fixture strings are UTF-8 literals, Cyrillic included, so each goes through fromUtf8 rather than
// a Latin-1 conversion.
QString u8(const char *text) { return QString::fromUtf8(text); }
// Amounts are plain decimal text such as "1234.5678", parsed to Money and wrapped in a QVariant
// for the row.
QVariant money(const char *amount) { return QVariant::fromValue(Money::parse(QString::fromLatin1(amount))); }

} // namespace

// Inserts count identical rows, one per physical unit. An unset paid or issued date is stored as 1
// January 1900, not as null.
void SecondHalfReports::unit(const Unit &u, int count)
{
    for (int i = 0; i < count; ++i)
        RowWriter::insert(store(), QStringLiteral("skltovar"),
            Row {{QStringLiteral("SUPPLIER"), u8(u.supplier)}, {QStringLiteral("PARTNUMBER"), u8(u.part)},
                {QStringLiteral("GROUPCODE"), u8(u.group)}, {QStringLiteral("PARTNAME"), u8(u.name)},
                {QStringLiteral("STATE"), u8(u.state)},
                {QStringLiteral("PRICE_WO_NDS_VHOD"), money(u.purchase)},
                {QStringLiteral("PRICE_WO_NDS_CL"), money(u.client)},
                {QStringLiteral("PRICE_WO_NDS_ROZN"), money(u.retail)},
                {QStringLiteral("CLIENT_NR"), u.clientNr}, {QStringLiteral("CLIENT_DISCOUNT"), u.discount},
                {QStringLiteral("D_OPLATY_CL"), u.paid.isValid() ? u.paid : QDate(1900, 1, 1)},
                {QStringLiteral("D_POLUCHENIA_CL"), u.issued.isValid() ? u.issued : QDate(1900, 1, 1)},
                {QStringLiteral("RASH_NAKL_NUM"), u8(u.note)}, {QStringLiteral("CHEQUE_NR"), u8(u.cheque)},
                {QStringLiteral("PRIH_NAKL_TYPE"), u8(u.invoiceType)}});
}

// Returns the ID generated by the insert; it becomes CLIENT_NR in unit rows. Contact, phone and
// address are filled so client reports have every column.
qint64 SecondHalfReports::client(const QString &name, const QString &type, const QString &manager, int kredit)
{
    return RowWriter::insertReturning(store(), QStringLiteral("clients"),
        Row {{QStringLiteral("NAME"), name}, {QStringLiteral("TYPE"), type},
            {QStringLiteral("SM_FLN"), manager}, {QStringLiteral("KREDIT"), kredit},
            {QStringLiteral("CONTACTER"), QStringLiteral("Контакт ") + name},
            {QStringLiteral("PHONES"), QStringLiteral("044-000-00-00")},
            {QStringLiteral("ADDRESS"), QStringLiteral("Киев")}},
        QStringLiteral("ID"));
}

void SecondHalfReports::supplier(const QString &code, const QString &name)
{
    RowWriter::insert(store(), QStringLiteral("supplier"),
        Row {{QStringLiteral("SUPPLIER"), code}, {QStringLiteral("NAME"), name}});
}

void SecondHalfReports::group(const QString &code, const QString &supplier, const QString &name)
{
    RowWriter::insert(store(), QStringLiteral("groups"),
        Row {{QStringLiteral("CODE"), code}, {QStringLiteral("SUPPLIER"), supplier},
            {QStringLiteral("NAME"), name}});
}

// Goods, VAT and transport amounts are separate decimal strings, each parsed to Money.
void SecondHalfReports::incomingInvoice(const char *type, const QDate &date, const char *number,
    const char *supplier, const char *supplierNumber, const char *goods, const char *vat,
    const char *transport)
{
    RowWriter::insert(store(), QStringLiteral("prihnakl"),
        Row {{QStringLiteral("PRIH_NAKL_TYPE"), u8(type)}, {QStringLiteral("PRIH_NAKL_DATA"), date},
            {QStringLiteral("PRIH_NAKL_NUM"), u8(number)}, {QStringLiteral("SUPPLIER"), u8(supplier)},
            {QStringLiteral("SUPPLIERNUMBER"), u8(supplierNumber)},
            {QStringLiteral("SUMMA_WO_NDS"), money(goods)}, {QStringLiteral("NDS"), money(vat)},
            {QStringLiteral("TRANSPRASH"), money(transport)}});
}

void SecondHalfReports::returnNote(const char *type, const QDate &date, const char *number,
    const char *supplier, const char *goods, const char *vat)
{
    RowWriter::insert(store(), QStringLiteral("vozvnakl"),
        Row {{QStringLiteral("VOZV_NAKL_TYPE"), u8(type)}, {QStringLiteral("VOZV_NAKL_DATA"), date},
            {QStringLiteral("VOZV_NAKL_NUM"), u8(number)}, {QStringLiteral("SUPPLIER"), u8(supplier)},
            {QStringLiteral("SUMMA_WO_NDS"), money(goods)}, {QStringLiteral("NDS"), money(vat)}});
}

// The payment sum is stored as one amount with VAT, unlike invoices, which split goods and VAT.
void SecondHalfReports::payment(const char *type, const QDate &date, const char *number, const char *supplier,
    const char *sum, const char *note)
{
    RowWriter::insert(store(), QStringLiteral("oplpostav"),
        Row {{QStringLiteral("DOC_TYPE"), u8(type)}, {QStringLiteral("DOC_DATA"), date},
            {QStringLiteral("DOC_NUM"), u8(number)}, {QStringLiteral("SUPPLIER"), u8(supplier)},
            {QStringLiteral("SUMMA_W_NDS"), money(sum)}, {QStringLiteral("NOTE"), u8(note)}});
}

void SecondHalfReports::fillShop()
{
    // The short shop name is what the supplier reconciliation text prints for the shop.
    store().execute(QStringLiteral("UPDATE settings SET NAMESHORT = 'Детали Плюс'"));
    // The private Ivanov client names this salesman as manager; the partner names one with no row
    // here.
    RowWriter::insert(store(), QStringLiteral("salesman"),
        Row {{QStringLiteral("NAME"), QStringLiteral("anna")},
            {QStringLiteral("FLN"), QStringLiteral("Петренко Анна Викторовна (старший)")},
            {QStringLiteral("PASS"), QStringLiteral("x")}, {QStringLiteral("LEVEL"), QStringLiteral("M")}});

    supplier(QStringLiteral("BOS"), QStringLiteral("Бош Украина"));
    supplier(QStringLiteral("MAN"), QStringLiteral("Манн"));
    // MAN and MN2 share one name, so reports that group by supplier must tell them apart by code.
    supplier(QStringLiteral("MN2"), QStringLiteral("Манн"));
    supplier(QStringLiteral("IDL"), QStringLiteral("Без документов"));
    group(QStringLiteral("FLT"), QStringLiteral("BOS"), QStringLiteral("Фильтры"));
    // FLT exists under two suppliers with different names, so a group name depends on both code
    // and supplier.
    group(QStringLiteral("FLT"), QStringLiteral("MAN"), QStringLiteral("Фильтры воздушные"));
    group(QStringLiteral("BRK"), QStringLiteral("MN2"), QStringLiteral("Тормоза"));

    // A current price row, and a retired one that must not give its price.
    for (const auto &[supplierCode, part, cross, retail] :
        {std::tuple {"BOS", "A100", "0000000001", "199.99"}, std::tuple {"MAN", "B200", "0000000000", "999"}})
        RowWriter::insert(store(), QStringLiteral("price"),
            Row {{QStringLiteral("SUPPLIER"), u8(supplierCode)}, {QStringLiteral("PARTNUMBER"), u8(part)},
                {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")},
                {QStringLiteral("CROSSNUMBER"), u8(cross)}, {QStringLiteral("PRICE"), money("1")},
                {QStringLiteral("ROZNICA"), money(retail)}});

    // Two clients share the name Иванов but differ in type, and each has its own ID.
    m_ivanovPrivate
        = client(QStringLiteral("Иванов"), QStringLiteral("Частное лицо"), QStringLiteral("anna"), 7);
    m_ivanovWorkshop = client(QStringLiteral("Иванов"), QStringLiteral("СТО"));
    m_partner = client(QStringLiteral("Автомир"), QStringLiteral("Партнер"), QStringLiteral("nobody"), 30);

    const QDate mar1(2026, 3, 1), mar2(2026, 3, 2), mar3(2026, 3, 3), mar4(2026, 3, 4), mar5(2026, 3, 5);

    // Two units sold in cash on one note (one sale), one of them brought back the next day: the refund
    // row and the unit back on the shelf.
    Unit cash;
    cash.state = "N";
    cash.purchase = "100";
    cash.client = "150";
    cash.retail = "160";
    cash.clientNr = m_ivanovPrivate;
    cash.discount = 5;
    cash.paid = mar2;
    cash.issued = mar1;
    cash.note = "101";
    cash.cheque = "0001";
    // Two identical units at client price 150 with a 5 % discount, issued on 1 March and paid on 2
    // March on note 101 and cheque 0001.
    unit(cash, 2);
    Unit refund = cash;
    refund.state = "Y";
    refund.client = "-150";
    refund.paid = mar3;
    // A copy of the cash sale in state Y with a negative client price and paid on 3 March: the
    // refund row.
    unit(refund);
    // The returned unit back on the shelf, with the defaults BOS A100 in state S.
    unit(Unit {.purchase = "100"});

    // The transport line of that note, paid with it.
    unit(Unit {.supplier = "1",
        .part = "ДОСТАВКА 1",
        .group = "TRANSP-RASH",
        .name = "Транспортные расходы",
        .state = "N",
        .purchase = "0.01",
        .client = "50",
        .retail = "50",
        .clientNr = m_ivanovPrivate,
        .paid = mar2,
        .issued = mar1,
        .note = "101",
        .cheque = "0001"});

    // A bank sale to the workshop of the same name, one unit of it returned ("БНал").
    Unit bank;
    bank.supplier = "MAN";
    bank.part = "B200";
    bank.name = "Фильтр воздушный";
    bank.state = "O";
    bank.purchase = "200";
    bank.client = "260";
    bank.retail = "300";
    bank.clientNr = m_ivanovWorkshop;
    bank.discount = 10;
    bank.paid = mar4;
    bank.issued = mar3;
    bank.note = "102";
    bank.invoiceType = "ПР";
    // Two units of MAN B200 in state O on note 102, from a ПР invoice.
    unit(bank, 2);
    Unit bankRefund = bank;
    bankRefund.state = "Y";
    bankRefund.client = "-260";
    bankRefund.paid = mar5;
    bankRefund.cheque = "БНал";
    // The refund of one bank unit, negative price, paid on 5 March and marked by its cheque.
    unit(bankRefund);
    // The returned bank unit back in stock, with the default state S.
    unit(Unit {.supplier = "MAN",
        .part = "B200",
        .name = "Фильтр воздушный",
        .purchase = "200",
        .invoiceType = "ПР"});

    // The partner's purchases of a part bought for nothing, across the end of the year.
    Unit partner;
    partner.supplier = "MN2";
    partner.part = "C300";
    partner.group = "BRK";
    partner.name = "Колодки тормозные передние с датчиком износа (комплект)";
    partner.state = "N";
    partner.client = "80";
    partner.retail = "90";
    partner.clientNr = m_partner;
    partner.paid = QDate(2025, 12, 15);
    partner.issued = QDate(2025, 12, 15);
    partner.note = "90";
    partner.cheque = "0002";
    // Purchase stays at its default "0"; the two sales of 15.12.2025 and 10.01.2026 lie one on
    // each side of the year's end.
    unit(partner);
    partner.paid = QDate(2026, 1, 10);
    partner.issued = QDate(2026, 1, 10);
    partner.note = "95";
    partner.cheque = "0003";
    unit(partner);

    // Units in every other state.
    unit(Unit {.supplier = "MAN",
        .part = "B200",
        .name = "Фильтр воздушный",
        .state = "R",
        .purchase = "210",
        .clientNr = m_ivanovWorkshop,
        .invoiceType = "ПР"});
    unit(Unit {.state = "B", .purchase = "100", .clientNr = m_ivanovPrivate});
    unit(Unit {.state = "K",
        .purchase = "100",
        .client = "140",
        .retail = "160",
        .clientNr = m_ivanovPrivate,
        .issued = mar3,
        .note = "103"});
    unit(Unit {.supplier = "MN2",
        .part = "C300",
        .group = "BRK",
        .name = "Колодки",
        .state = "P",
        .purchase = "40",
        .client = "70",
        .retail = "90",
        .clientNr = m_partner,
        .issued = mar4,
        .note = "104"});
    unit(Unit {.state = "T",
        .purchase = "100",
        .client = "150",
        .retail = "160",
        .clientNr = m_ivanovPrivate,
        .issued = mar2,
        .note = "105"});
    unit(Unit {.state = "W", .purchase = "100", .clientNr = m_ivanovPrivate});
    unit(Unit {.state = "Z", .clientNr = m_ivanovPrivate});
    unit(Unit {.state = "X", .purchase = "100"});

    // Supplier documents: two invoices of one supplier number, both series, a year before.
    incomingInvoice("ПН", mar1, "0001", "BOS", "INV-7", "300", "60", "20");
    incomingInvoice("ПН", mar2, "0002", "BOS", "INV-7", "100", "20", "0");
    incomingInvoice("ПР", mar3, "0001", "MAN", "M-1", "500", "100", "0");
    incomingInvoice("ПН", mar4, "0003", "MN2", "Z-9", "40", "8", "0");
    incomingInvoice("ПН", QDate(2025, 12, 20), "0007", "BOS", "OLD-1", "50", "10", "5");
    returnNote("ВН", mar4, "0001", "BOS", "100", "20");
    returnNote("ВР", mar5, "0001", "MAN", "50", "10");
    payment("ОН", mar2, "0001", "BOS", "200", "касса");
    payment("ОР", mar3, "0001", "MAN", "400", "платежное поручение номер 15");
}

// Builds the parameters the report's dialog would hold at the fixed date; begin, end, supplier and
// client type apply only where that dialog offers them, and the written file's path is returned.
QString SecondHalfReports::run(const char *action, const QDate &begin, const QDate &end,
    const QString &supplier, const QString &clientType, int vatPercent)
{
    const ReportDef &def = *ReportCatalogue::find(QString::fromLatin1(action));
    const ReportEnvironment env = environment(store(), db().home().reportsDir(), vatPercent);
    return ReportEngine::run(env, def,
        ReportEngine::defaultParams(store(), def, fixedNow().date(), begin, end, clientType, supplier));
}

QString SecondHalfReports::runText(const char *action, const QDate &begin, const QDate &end,
    const QString &supplier, const QString &clientType, int vatPercent)
{
    // Reads the written file back and decodes it from Windows-1251 into a QString.
    return decoded(readFile(run(action, begin, end, supplier, clientType, vatPercent)));
}

void SecondHalfReports::expectFile(const QString &path, const char *expectedName)
{
    const QByteArray actual = readFile(path);
    const QByteArray expected = expectedFile(QString::fromLatin1(expectedName));
    // An empty expected file stops the test with its name instead of comparing against nothing.
    ASSERT_FALSE(expected.isEmpty()) << expectedName;
    // On a mismatch the decoded output is printed, which is readable where the raw bytes are not.
    EXPECT_EQ(actual, expected) << decoded(actual).toStdString();
}

// Splits on CR LF and drops one trailing empty piece; "a\r\n\r\nb\r\n" gives "a", "", "b", so
// blank lines inside are kept.
QStringList reportLines(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
