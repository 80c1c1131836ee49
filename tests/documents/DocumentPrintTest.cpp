/*
 * Prepares documents from the demo shop through DocumentPrint and the report project kept under
 * the source data directory. The tests then check the rendered text and the parameters prepare
 * leaves in the project. keysOf runs a query and turns its first row into the named key map.
 * renderPdf prepares a report, executes it, writes a PDF and returns its text from pdftotext
 * -layout. The tests cover each report's title, number, seller details and totals, the VAT
 * arithmetic, a failing query reported as a warning, and errors for missing keys, layouts and
 * reports.
 */
#include "demo/DemoShop.h"
#include "documents/DocumentPrint.h"
#include "documents/ReportProject.h"
#include "documents/SummPropis.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString projectFile()
{
    // DETALIX_SOURCE_DATA_DIR is a string macro, and the project is read from its reports folder.
    return QDir(QStringLiteral(DETALIX_SOURCE_DATA_DIR)).filePath(QStringLiteral("reports/detalix.rav"));
}

class DocumentPrintTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
        project.open(projectFile());
    }

    // The keys of the first document found by the statement, named as the printing windows bind them.
    QVariantMap keysOf(const QString &sql, const QStringList &names)
    {
        SqlQuery q(store(), sql);
        q.exec();
        EXPECT_TRUE(q.next()) << sql.toStdString();
        QVariantMap keys;
        for (int i = 0; i < names.size(); ++i) {
            QVariant v = q.value(i);
            // Conversion goes by name: a leading d gives a date through dateFromStore, iClient
            // names and iOrderNr give integers, and everything else becomes a string, iOrderDt
            // included, since it starts with i.
            if (names[i].startsWith(QLatin1Char('d')))
                v = dateFromStore(v);
            else if (names[i].startsWith(QLatin1String("iClient")) || names[i] == QLatin1String("iOrderNr"))
                v = v.toLongLong();
            else
                v = v.toString();
            keys.insert(names[i], v);
        }
        return keys;
    }

    QString renderPdf(const QString &report, const QVariantMap &keys)
    {
        const DocumentPrint::Result r = DocumentPrint::prepare(store(), project, report, keys);
        // Any warning from prepare fails the test, but rendering still goes on.
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QStringLiteral("; ")).toStdString();
        const QString file = QDir(dir.path()).filePath(report + QStringLiteral(".pdf"));
        // execute returns the filled document, and writePdf saves it under the report's name in
        // the temporary directory.
        ReportProject::writePdf(*project.execute(report), file);
        return pdfText(file);
    }

    ReportProject project;
    QTemporaryDir dir;
};

// One row of the table-driven test: the report name, the query that finds its keys, the key names
// in column order, and a title the output must contain.
struct Document
{
    const char *report;
    const char *sql;
    QStringList keys;
    const char *title;
};

TEST_P(DocumentPrintTest, EveryReportPrintsItsParametersAndTheSellerDetails)
{
    const QList<Document> documents = {
        {"InvoiceD",
         "SELECT CLIENT_NR, RASH_NAKL_NUM, D_POLUCHENIA_CL, STATE FROM skltovar WHERE STATE IN ('K', 'P')",
         {"iClientID", "sRashNaklNum", "dRashNaklData", "sState"},
         "Рахунок-фактура"},
        {"OrderD",
         "SELECT CLIENT_NR, ORDER_NR, ORDER_DATA FROM skltovar WHERE STATE IN ('W', 'Z', 'R')",
         {"iClientID", "iOrderNr", "iOrderDt"},
         "Замовлення покупця"},
        {"RashNaklD",
         "SELECT CLIENT_NR, RASH_NAKL_NUM, D_POLUCHENIA_CL FROM skltovar WHERE STATE IN ('K', 'P')",
         {"iClientID", "iRashNaklNum", "dRashNaklData"},
         "Видаткова накладна"},
        {"RashNakl",
         "SELECT CLIENT_NR, RASH_NAKL_NUM, D_POLUCHENIA_CL FROM skltovar WHERE STATE IN ('K', 'P')",
         {"iClientID", "iRashNaklNum", "dRashNaklData"},
         "Видаткова накладна"},
        {"NalogNaklD",
         "SELECT CLIENT_NR, CHEQUE_NR, D_OPLATY_CL FROM skltovar WHERE STATE = 'N'",
         {"iClientID", "sChequeNr", "dOplCl"},
         "ПОДАТКОВА НАКЛАДНА"},
        {"ChequeD",
         "SELECT CLIENT_NR, CHEQUE_NR, D_OPLATY_CL FROM skltovar WHERE STATE = 'N'",
         {"iClientID", "sChequeNr", "dOplCl"},
         "Товарний чек"},
        {"PrihNakl",
         "SELECT PRIH_NAKL_TYPE, PRIH_NAKL_NUM, PRIH_NAKL_DATA FROM prihnakl",
         {"sPrihNaklType", "sPrihNaklNum", "dPrihNaklData"},
         "Прибуткова накладна"},
        {"VozvNakl",
         "SELECT VOZV_NAKL_TYPE, VOZV_NAKL_NUM, VOZV_NAKL_DATA FROM vozvnakl",
         {"cType", "cNum", "dDate"},
         "повернення товару постачальнику"},
        {"OplNakl",
         "SELECT DOC_TYPE, DOC_NUM, DOC_DATA FROM oplpostav",
         {"cDocType", "cDocNum", "dDocData"},
         "Документ про оплату постачальнику"},
    };
    // Seller details come from settings in the order ZKPO, RR, MFO, BANK, COD_NDS, so last() is
    // COD_NDS, the one every document must show.
    QStringList seller;
    {
        SqlQuery q(store(), QStringLiteral("SELECT ZKPO, RR, MFO, BANK, COD_NDS FROM settings"));
        q.exec();
        ASSERT_TRUE(q.next());
        for (const char *c : {"ZKPO", "RR", "MFO", "BANK", "COD_NDS"})
            seller << q.text(QString::fromLatin1(c));
    }
    for (const Document &d : documents) {
        const QString report = QString::fromLatin1(d.report);
        SCOPED_TRACE(d.report);
        const QString text = renderPdf(report, keysOf(QString::fromLatin1(d.sql), d.keys)).simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(d.title))) << text.toStdString();
        // The tax invoice keeps its number in StringVariable8, and the other reports keep theirs
        // in StringVariable6.
        const QString number =
            project.parameter(report == QLatin1String("NalogNaklD") ? QStringLiteral("StringVariable8")
                                                                    : QStringLiteral("StringVariable6"));
        EXPECT_FALSE(number.isEmpty());
        EXPECT_TRUE(text.contains(number)) << number.toStdString();
        // Every document names the firm by its tax number; those that ask for payment give the account too.
        EXPECT_TRUE(text.contains(seller.last())) << seller.last().toStdString();
        if (report != QLatin1String("NalogNaklD") && report != QLatin1String("ChequeD")) {
            for (const QString &s : seller)
                EXPECT_TRUE(text.contains(s)) << s.toStdString();
        }
        // The total with VAT, in figures and in words (the tax invoice carries its figures only).
        const QString gross = project.parameter(QStringLiteral("StringVariable")).simplified();
        if (report != QLatin1String("NalogNaklD")) {
            EXPECT_TRUE(text.contains(gross)) << gross.toStdString();
            // The invoice, the order and both RashNakl reports take the amount in words from
            // InvoiceSummPropis. The cheque, the receipt, the return and the payment reports take
            // it from StringVariable3.
            const QString words =
                project.parameter(report == QLatin1String("InvoiceD") || report == QLatin1String("OrderD") ||
                                          report.startsWith(QLatin1String("RashNakl"))
                                      ? QStringLiteral("InvoiceSummPropis")
                                      : QStringLiteral("StringVariable3"));
            // Any ending of the kopeck word is accepted, since the word changes with the number.
            EXPECT_TRUE(words.endsWith(QStringLiteral("копійок")) ||
                        words.contains(QStringLiteral("копійк")));
            EXPECT_TRUE(text.contains(words)) << words.toStdString();
        } else {
            // The tax invoice is checked for StringVariable2 instead, which the VAT test shows to
            // be the net total.
            EXPECT_TRUE(text.contains(project.parameter(QStringLiteral("StringVariable2")).trimmed()));
        }
    }
}

TEST_P(DocumentPrintTest, TotalsFollowTheLinesAndTheFirmsVatRate)
{
    // Two units at 97.75 without VAT: net 195.50, VAT 20 % = 39.10, gross 234.60.
    SqlQuery(store(), QStringLiteral("UPDATE settings SET NDS = 20")).exec();
    // Keys of the first document in state K are read with typed getters, so the client is an
    // integer and the date a QDate without going through keysOf.
    SqlQuery q(
        store(),
        QStringLiteral("SELECT CLIENT_NR, RASH_NAKL_NUM, D_POLUCHENIA_CL FROM skltovar WHERE STATE = 'K'"));
    q.exec();
    ASSERT_TRUE(q.next());
    const QVariantMap keys = {{QStringLiteral("iClientID"), q.integer(QStringLiteral("CLIENT_NR"))},
                              {QStringLiteral("iRashNaklNum"), q.text(QStringLiteral("RASH_NAKL_NUM"))},
                              {QStringLiteral("dRashNaklData"), q.date(QStringLiteral("D_POLUCHENIA_CL"))}};
    // The expected net is summed from that document's lines, matched by number and date, so it
    // does not rest on demo constants.
    SqlQuery sum(store(), QStringLiteral("SELECT SUM(PRICE_WO_NDS_CL) AS NET FROM skltovar WHERE STATE = 'K' "
                                         "AND RASH_NAKL_NUM = :n AND D_POLUCHENIA_CL = :d"));
    sum.bind(QStringLiteral("n"), keys.value(QStringLiteral("iRashNaklNum")))
        .bind(QStringLiteral("d"), keys.value(QStringLiteral("dRashNaklData")).toDate())
        .exec();
    ASSERT_TRUE(sum.next());
    const Money net = sum.money(QStringLiteral("NET"));
    // mulDivToKopecks applies the 20 % and rounds to whole kopecks; prepare must reach the same
    // figure.
    const Money vat = net.mulDivToKopecks(20, 100);
    DocumentPrint::prepare(store(), project, QStringLiteral("RashNaklD"), keys);
    EXPECT_EQ(project.parameter(QStringLiteral("StringVariable2")), Regional::formatCurrency(net));
    EXPECT_EQ(project.parameter(QStringLiteral("StringVariable1")), Regional::formatCurrency(vat));
    EXPECT_EQ(project.parameter(QStringLiteral("StringVariable")), Regional::formatCurrency(net + vat));
    EXPECT_EQ(project.parameter(QStringLiteral("InvoiceSummPropis")), SummPropis(net + vat));
    const QDate date = keys.value(QStringLiteral("dRashNaklData")).toDate();
    // The expected number is ВН, the two-digit year of the document date, and -0001.
    EXPECT_EQ(project.parameter(QStringLiteral("StringVariable6")),
              QStringLiteral("ВН") + date.toString(QStringLiteral("yy")) + QStringLiteral("-0001"));
}

TEST_P(DocumentPrintTest, AQueryThatFailsToOpenIsAWarningAndTheReportStillRuns)
{
    {
        SqlQuery drop(store(), QStringLiteral("SELECT 1"));
        // raw() runs the DROP on the underlying connection, so the queryInvoice data set cannot
        // open when prepare runs.
        ASSERT_TRUE(drop.raw().exec(QStringLiteral("DROP TABLE clients")));
    }
    const QVariantMap keys = {{QStringLiteral("iClientID"), 3},
                              {QStringLiteral("sChequeNr"), QStringLiteral("0001")},
                              {QStringLiteral("dOplCl"), QDate(2026, 12, 3)}};
    const DocumentPrint::Result r = DocumentPrint::prepare(store(), project, QStringLiteral("ChequeD"), keys);
    // prepare returns rather than throws, with exactly one warning, for the query that failed to
    // open.
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings.first().startsWith(QStringLiteral("Ошибка открытия запроса queryInvoice")))
        << r.warnings.first().toStdString();
    const auto document = project.execute(QStringLiteral("ChequeD"));
    // The report still executes, and its text carries the title.
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("Товарний чек")));
}

TEST_P(DocumentPrintTest, MissingKeysAndUnknownReportsAreClearErrors)
{
    // An unknown report name throws UserError.
    EXPECT_THROW(DocumentPrint::prepare(store(), project, QStringLiteral("NoSuchReport"), {}), UserError);
    try {
        // Only iClientID is given. The error names dRashNaklData, though sRashNaklNum and sState
        // are missing too.
        DocumentPrint::prepare(store(), project, QStringLiteral("InvoiceD"),
                               {{QStringLiteral("iClientID"), 3}});
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не задан параметр dRashNaklData"));
    }
}

INSTANTIATE_ENGINES(DocumentPrintTest);

TEST(ReportProject, AMissingLayoutOrReportIsAClearError)
{
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath(QStringLiteral("detalix.rav")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds a # line and a single mapping from InvoiceD to a layout path that does not
    // exist.
    f.write("# test\nInvoiceD = nowhere/InvoiceD.html\n");
    f.close();
    ReportProject project;
    project.open(f.fileName());
    try {
        project.execute(QStringLiteral("InvoiceD"));
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        // The message puts a carriage return between the heading and the layout path.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не найден макет отчета InvoiceD:\r")));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("nowhere/InvoiceD.html")));
    }
    try {
        project.execute(QStringLiteral("OrderD"));
        ADD_FAILURE() << "no error";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Отчет OrderD не найден в файле отчетов")));
    }
    // Opening a missing project file throws, and so does executing on a project that was never
    // opened.
    EXPECT_THROW(ReportProject().open(QDir(dir.path()).filePath(QStringLiteral("none.rav"))), UserError);
    EXPECT_THROW(ReportProject().execute(QStringLiteral("InvoiceD")), UserError);
}

TEST(ReportProject, TheInstalledProjectNamesEveryDocumentAndItsLayoutExists)
{
    ReportProject project;
    // locate with two empty arguments gives the installed project. Each name reportNames lists
    // must execute without throwing, which needs its layout to exist.
    project.open(ReportProject::locate({}, {}));
    for (const QString &report : DocumentPrint::reportNames())
        EXPECT_NO_THROW(project.execute(report)) << report.toStdString();
}

} // namespace
