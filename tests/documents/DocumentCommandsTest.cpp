/*
 * Runs the command-line tool through runCli, passing the argument list, optional output and error
 * strings and extra environment entries; the tests compare the result with 0 for success and 1 for
 * failure. The words command prints an amount in words, in hryvnias or, with --dollars, in
 * dollars. PrintCommand creates a demo shop home in a fresh temporary directory for each test.
 * print renders a named report to PDF: one test reads the text back with pdftotext, and the other
 * uses a broken project file and checks three errors and that no PDF is left.
 */
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(DocumentCommands, WordsPrintsTheAmountInWords)
{
    QString out, err;
    ASSERT_EQ(runCli({QStringLiteral("words"), QStringLiteral("1234.56")}, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("Одна тисяча двісті тридцять чотири гривні 56 копійок\n"));
    // --words-kopecks spells the kopecks in words too, where the default prints them as figures.
    ASSERT_EQ(
        runCli({QStringLiteral("words"), QStringLiteral("1.21"), QStringLiteral("--words-kopecks")}, &out),
        0);
    EXPECT_EQ(out, QStringLiteral("Одна гривня двадцять одна копійка\n"));
    ASSERT_EQ(runCli({QStringLiteral("words"), QStringLiteral("3"), QStringLiteral("--dollars")}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("Три долари 00 центів США\n"));
    // 10^12 is outside the accepted range, giving status 1 and a range message on the error
    // stream.
    EXPECT_EQ(runCli({QStringLiteral("words"), QStringLiteral("1000000000000")}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("вне допустимых пределов"))) << err.toStdString();
    // Input that is not a number fails with status 1 as well.
    EXPECT_EQ(runCli({QStringLiteral("words"), QStringLiteral("двадцять")}, &out, &err), 1);
}

class PrintCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = dir.filePath(QStringLiteral("shop"));
        QString err;
        // The demo password is passed as an environment entry through runCli's fourth argument.
        ASSERT_EQ(runCli({QStringLiteral("demo"), QStringLiteral("--home"), home}, nullptr, &err,
                         {QStringLiteral("DETALIX_DEMO_PASSWORD=x")}),
                  0)
            << err.toStdString();
    }
    QTemporaryDir dir;
    QString home;
};

TEST_F(PrintCommand, RendersAReportToPdfWithTheGivenParameters)
{
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    QString out, err;
    // Order 4 of the demo shop is dated by the demo's own clock; take its date from the store.
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), home,
                      QStringLiteral("SELECT ORDER_DATA FROM skltovar WHERE ORDER_NR = 4 AND STATE = 'W'")},
                     &out),
              0);
    const QString date = QDate::fromString(out.split(QLatin1Char('\n')).value(1).left(10), Qt::ISODate)
                             .toString(QStringLiteral("dd.MM.yyyy"));
    // StringVariable6 is given explicitly, so the title must show exactly this number.
    ASSERT_EQ(runCli({QStringLiteral("print"), QStringLiteral("OrderD"), QStringLiteral("--home"), home,
                      QStringLiteral("--param"), QStringLiteral("iClientID=4"), QStringLiteral("--param"),
                      QStringLiteral("iOrderNr=4"), QStringLiteral("--param"),
                      QStringLiteral("iOrderDt=") + date, QStringLiteral("--param"),
                      QStringLiteral("StringVariable6=ЗАМ-ТЕСТ-77"), QStringLiteral("--pdf"), pdf},
                     &out, &err),
              0)
        << err.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Замовлення покупця № ЗАМ-ТЕСТ-77"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("від ") + date)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ТОВ \"Транслогистик\""))) << text.toStdString();
}

TEST_F(PrintCommand, AMissingLayoutReportOrDocumentIsAClearErrorAndNoFile)
{
    // The project maps OrderD to a layout that does not exist and names no other report.
    const QString project = dir.filePath(QStringLiteral("broken.rav"));
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OrderD = gone.html\n");
    f.close();
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    QString err;
    // OplNakl is not in this project, yet the error names the payment document, whose number is
    // built from the type, the two-digit year of the date and the number.
    EXPECT_EQ(runCli({QStringLiteral("print"), QStringLiteral("OplNakl"), QStringLiteral("--home"), home,
                      QStringLiteral("--project"), project, QStringLiteral("--param"),
                      QStringLiteral("cDocType=ОР"), QStringLiteral("--param"),
                      QStringLiteral("cDocNum=0001"), QStringLiteral("--param"),
                      QStringLiteral("dDocData=01.01.2020"), QStringLiteral("--pdf"), pdf},
                     nullptr, &err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("Оплата поставщику ОР20-0001 не найден"))) << err.toStdString();
    // OrderD for demo order 4 is listed in the project, so the failure is the missing layout, and
    // the message includes its path.
    EXPECT_EQ(runCli({QStringLiteral("print"), QStringLiteral("OrderD"), QStringLiteral("--home"), home,
                      QStringLiteral("--project"), project, QStringLiteral("--param"),
                      QStringLiteral("iClientID=4"), QStringLiteral("--param"), QStringLiteral("iOrderNr=4"),
                      QStringLiteral("--param"), QStringLiteral("iOrderDt=01.01.2020"),
                      QStringLiteral("--pdf"), pdf},
                     nullptr, &err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("Не найден макет отчета OrderD:"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("gone.html"))) << err.toStdString();
    // InvoiceD is absent from this project file, which gives the report-not-found message.
    EXPECT_EQ(runCli({QStringLiteral("print"), QStringLiteral("InvoiceD"), QStringLiteral("--home"), home,
                      QStringLiteral("--project"), project, QStringLiteral("--param"),
                      QStringLiteral("iClientID=4"), QStringLiteral("--param"), QStringLiteral("iOrderNr=4"),
                      QStringLiteral("--param"), QStringLiteral("iOrderDt=01.01.2020"),
                      QStringLiteral("--pdf"), pdf},
                     nullptr, &err),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("Отчет InvoiceD не найден в файле отчетов")))
        << err.toStdString();
    // None of the three failures leaves a PDF behind.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

} // namespace
