/*
 * Prepares the printed documents of one issued note and its payments through DocumentPrint, then
 * checks the parameters the report project receives. SetUp reserves the units and issues them as a
 * note. payAll marks them for payment by that note and then pays cash or by bank; the cheque and
 * tax invoice reports read the result by cheque or note keys. Every prepare call adds the client's
 * ID and fails the test on any warning.
 */
#include "SalesRoadFixture.h"

#include "documents/DocumentPrint.h"
#include "documents/ReportProject.h"
#include "documents/SummPropis.h"
#include "sales/ClientPayments.h"
#include "sales/GoodsIssue.h"
#include "sales/StockMarking.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"

// The documents of Мотор's note 0001 of 05.12: two oil filters at 108.315 (retail 120.35), one lamp at
// 15.50. Net 232.13, VAT 46.43, gross 278.56; retail 256.20, discount 24.07 = 9.40 % of retail.
class SalesDocumentsTest : public SalesRoadTest
{
protected:
    void SetUp() override
    {
        SalesRoadTest::SetUp();
        if (IsSkipped())
            return;
        // The client gets a tax code before the note is issued.
        SqlQuery(store(), QStringLiteral("UPDATE clients SET COD_NDS = '123456789012' WHERE ID = :id"))
            .bind(QStringLiteral("id"), motor)
            .exec();
        // units collects the reserved unit numbers; payAll later marks and pays exactly these.
        units = reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"),
                        QStringLiteral("120.35"));
        units += reserve(motor, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
        note = GoodsIssue::issueReserved(store(), manager(), motor, day(5)).note;
    }

    // Reads a parameter value as the last prepare left it in the project.
    QString param(const char *name) const { return project.parameter(QString::fromLatin1(name)); }
    void prepare(const char *report, const QVariantMap &keys)
    {
        QVariantMap k = keys;
        k.insert(QStringLiteral("iClientID"), motor);
        const DocumentPrint::Result r = DocumentPrint::prepare(store(), project, QString::fromLatin1(report), k);
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QStringLiteral("; ")).toStdString();
    }
    QVariantMap noteKeys() const
    {
        return {{QStringLiteral("sRashNaklNum"), note.number}, {QStringLiteral("dRashNaklData"), note.issued}};
    }
    Payment payAll(bool cash)
    {
        // PayNote selection for the client, narrowed to the note's number and issue date.
        StockMarking::Selection s{StockMarking::Mode::PayNote, motor};
        s.note = note.number;
        s.issued = note.issued;
        StockMarking::move(store(), s, units);
        return cash ? ClientPayments::payCash(store(), manager(), motor, units, day(7))
                    : ClientPayments::payBank(store(), manager(), motor, units, day(7));
    }

    ReportProject project;
    QList<qint64> units;
    NoteKey note;
};

TEST_P(SalesDocumentsTest, TheDeliveryNoteAndItsInvoiceTotalTheNote)
{
    const Money gross = Money::parse(QStringLiteral("278.56"));
    // Both delivery note variants and the invoice must agree on the same totals, amount in words
    // and note number.
    for (const char *report : {"RashNaklD", "RashNakl", "InvoiceD"}) {
        SCOPED_TRACE(report);
        prepare(report, noteKeys());
        // Net 232.13 = 2 × 108.315 + 15.50, formatted with the regional currency format.
        EXPECT_EQ(param("StringVariable2"), Regional::formatCurrency(Money::parse(QStringLiteral("232.13"))));
        EXPECT_EQ(param("StringVariable1"), Regional::formatCurrency(Money::parse(QStringLiteral("46.43"))));
        EXPECT_EQ(param("StringVariable"), Regional::formatCurrency(gross));
        EXPECT_EQ(param("InvoiceSummPropis"), SummPropis(gross));
        EXPECT_EQ(param("StringVariable6"), QStringLiteral("ВН26-0001"));
    }
}

TEST_P(SalesDocumentsTest, TheTaxInvoiceShowsTheDiscountAndTheTermsOfEachPayment)
{
    prepare("NalogNaklD", noteKeys());
    // The tax invoice pads its amounts to ten characters instead of using the regional currency
    // format.
    EXPECT_EQ(param("StringVariable2"), QStringLiteral("    278.56"));
    EXPECT_EQ(param("StringVariable5"), QStringLiteral("    256.20"));
    EXPECT_EQ(param("StringVariable6"), QStringLiteral("     24.07"));
    // The percentage is printed with one decimal and no trailing zero.
    EXPECT_EQ(param("StringVariable7"), QStringLiteral("9.4%"));
    EXPECT_EQ(param("StringVariable8"), QStringLiteral("ВН26-0001"));
    // Keyed by the note alone, the terms line is the bank-account text with the 14-day term.
    EXPECT_EQ(param("StringVariable10"), QStringLiteral("Оплата з розр. рахунку протягом 14 дн."));

    const Payment cash = payAll(true);
    // The cheque report is keyed by cheque number and payment date.
    prepare("ChequeD", {{QStringLiteral("sChequeNr"), cash.cheque}, {QStringLiteral("dOplCl"), day(7)}});
    EXPECT_EQ(param("StringVariable"), Regional::formatCurrency(cash.gross));
    EXPECT_EQ(param("StringVariable3"), SummPropis(cash.gross));
    EXPECT_EQ(param("StringVariable6"), QStringLiteral("ЧК26-0001"));
    // Keyed by cheque, the tax invoice keeps the gross but takes the cheque's number with a date
    // suffix, and switches basis and terms to the cash texts.
    prepare("NalogNaklD", {{QStringLiteral("sChequeNr"), cash.cheque}, {QStringLiteral("dOplCl"), day(7)}});
    EXPECT_EQ(param("StringVariable2"), QStringLiteral("    278.56"));
    EXPECT_EQ(param("StringVariable8"), QStringLiteral("ЧК26-0001/0712"));
    EXPECT_EQ(param("StringVariable9"), QStringLiteral("Згідно чека"));
    EXPECT_EQ(param("StringVariable10"), QStringLiteral("Оплата готівкою"));
}

TEST_P(SalesDocumentsTest, ABankPaidTaxInvoiceAndOneWithoutRetailPrices)
{
    payAll(false);
    // After a bank payment, keyed by note number and payment day, it fills the net amount and the
    // invoice basis instead.
    prepare("NalogNaklD", {{QStringLiteral("sRashNakl"), note.number}, {QStringLiteral("dOplCl"), day(7)}});
    EXPECT_EQ(param("StringVariable4"), QStringLiteral("    232.13"));
    EXPECT_EQ(param("StringVariable8"), QStringLiteral("ВН26-0001/0712"));
    EXPECT_EQ(param("StringVariable9"), QStringLiteral("Згідно рахунка"));

    // A note whose units carry no retail price: no discount, and nothing divided by zero.
    const QList<qint64> bare = reserve(motor, 13, orderDate, QStringLiteral("X1"), 1, QStringLiteral("10"));
    SqlQuery(store(), QStringLiteral("UPDATE skltovar SET PRICE_WO_NDS_ROZN = 0 WHERE RECNO = :r"))
        .bind(QStringLiteral("r"), bare[0])
        .exec();
    const NoteKey second = GoodsIssue::issueReserved(store(), manager(), motor, day(8)).note;
    prepare("NalogNaklD", {{QStringLiteral("sRashNaklNum"), second.number},
                           {QStringLiteral("dRashNaklData"), second.issued}});
    EXPECT_EQ(param("StringVariable5"), QStringLiteral("      0.00"));
    // Zero retail prints the percentage without decimals.
    EXPECT_EQ(param("StringVariable7"), QStringLiteral("0%"));
}

INSTANTIATE_ENGINES(SalesDocumentsTest);
