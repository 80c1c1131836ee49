/*
 * Tests the stock balance report. It checks the exact bytes written for an empty store and for a
 * small stock. Further tests cover the total with VAT, overwriting on a second run, the error when
 * the file cannot be created, and runs from the command line, including unknown and unbuilt
 * reports. The fixture inserts units straight into the store, one with an over-long part number
 * that bypasses the width check. A second fixture checks which command-line values defaultParams
 * keeps for each kind of report dialog.
 */
#include "ReportTestSupport.h"
#include "reports/ReportCatalogue.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>

using namespace ReportTest;

namespace {

class StockBalance : public EngineTest
{
protected:
    // Dereferences the catalogue's result directly, so the action must be in the catalogue.
    const ReportDef &report() const { return *ReportCatalogue::find(QStringLiteral("actionReportsOst")); }

    // Runs with the fixed date and no explicit period or filters; only the VAT percent varies.
    QString run(int vatPercent)
    {
        const ReportEnvironment env = environment(store(), db().home().reportsDir(), vatPercent);
        return ReportEngine::run(
            env, report(), ReportEngine::defaultParams(store(), report(), fixedNow().date()));
    }

    void unit(const QString &partNumber, const QString &partName, const char *state, const char *price)
    {
        RowWriter::insert(store(), QStringLiteral("skltovar"),
                          Row{{QStringLiteral("SUPPLIER"), QStringLiteral("BOS")},
                              {QStringLiteral("PARTNUMBER"), partNumber},
                              {QStringLiteral("PARTNAME"), partName},
                              {QStringLiteral("STATE"), QString::fromLatin1(state)},
                              {QStringLiteral("PRICE_WO_NDS_VHOD"),
                               QVariant::fromValue(Money::parse(QString::fromLatin1(price)))}});
    }

    // Part numbers are 22 characters wide in the store; a longer one can only come from an older store,
    // so the test lifts the width check for one row.
    void overlongUnit(const QString &partNumber, const QString &partName, const char *price)
    {
        // SQLite switches the check off for this insert and back on afterwards; on the other
        // engine the named constraint is dropped and not restored.
        if (engine() == Engine::Sqlite)
            store().execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        else
            store().execute(QStringLiteral("ALTER TABLE skltovar DROP CONSTRAINT dxw_skltovar_partnumber"));
        // A raw insert with bound values, unlike RowWriter, so only these five columns are set.
        SqlQuery q(store(), QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, PARTNAME, STATE, "
                                           "PRICE_WO_NDS_VHOD) VALUES ('BOS', :pn, :name, 'S', :price)"));
        q.bind(QStringLiteral("pn"), partNumber)
            .bind(QStringLiteral("name"), partName)
            .bind(QStringLiteral("price"), Money::parse(QString::fromLatin1(price)))
            .exec();
        if (engine() == Engine::Sqlite)
            store().execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    }

    // Units in states S, R and B are on hand: 10.50 + 10.50 + 11.00 + 5.00 + 1234.5678 + 0.10 =
    // 1271.6678, the sum the VAT test uses.
    void fillSmallStock()
    {
        unit(QStringLiteral("A100"), QStringLiteral("Фильтр масляный"), "S", "10.50");
        unit(QStringLiteral("A100"), QStringLiteral("Фильтр масляный"), "S", "10.50");
        unit(QStringLiteral("A100"), QStringLiteral("Фильтр масляный"), "R", "11.00");
        // The same part number with an empty name.
        unit(QStringLiteral("A100"), QString(), "S", "5.00");
        unit(QStringLiteral("B200"), QStringLiteral("Колодки тормозные передние дисковые ATE X"), "B",
            "1234.5678");
        // 23 characters, one more than the store's 22-character width.
        overlongUnit(QStringLiteral("12345678901234567890123"), QStringLiteral("Свеча"), "0.10");
        // Units that are not on hand: issued, ordered, paid, returned to the supplier.
        unit(QStringLiteral("A100"), QStringLiteral("Фильтр масляный"), "K", "10.50");
        unit(QStringLiteral("C300"), QStringLiteral("Ремень"), "W", "0");
        unit(
            QStringLiteral("B200"), QStringLiteral("Колодки тормозные передние дисковые ATE X"), "O", "1200");
        unit(QStringLiteral("D400"), QStringLiteral("Диск"), "X", "300");
    }

    void expectFile(const QString &path, const char *expectedName)
    {
        // Compares raw bytes, so the encoding, the CR LF endings and the padding must all match.
        const QByteArray actual = readFile(path);
        const QByteArray expected = expectedFile(QString::fromLatin1(expectedName));
        ASSERT_FALSE(expected.isEmpty()) << expectedName;
        EXPECT_EQ(actual, expected) << decoded(actual).toStdString();
    }
};

} // namespace

TEST_P(StockBalance, EmptyStockGivesHeadingsRulersAndZeroTotals)
{
    const QString path = run(20);
    // The report always writes report.txt in the store home's reports directory.
    EXPECT_EQ(path, QDir(db().home().reportsDir()).filePath(QStringLiteral("report.txt")));
    expectFile(path, "stock_balance_empty.txt");
}

TEST_P(StockBalance, SmallStockCutsLongNamesAndLetsLongPartNumbersWidenTheLine)
{
    fillSmallStock();
    expectFile(run(0), "stock_balance_small_vat0.txt");
}

TEST_P(StockBalance, SumWithVatIsTheSumTimesOnePlusTheRate)
{
    fillSmallStock();
    // 1526.00136 is printed as 1 526,00, with a space between thousands and a decimal comma.
    const QString text = decoded(readFile(run(20)));
    // 1271.6678 * 1.2 = 1526.00136
    EXPECT_TRUE(text.contains(
        QStringLiteral("                        Сумма товара на складе c НДС:     1 526,00 грн.\r\n")))
        << text.toStdString();
}

TEST_P(StockBalance, RunningAgainOverwritesTheFile)
{
    fillSmallStock();
    run(20);
    // After the delete the output must equal the empty form byte for byte, so nothing from the
    // longer first file may remain.
    store().execute(QStringLiteral("DELETE FROM skltovar"));
    expectFile(run(20), "stock_balance_empty.txt");
}

TEST_P(StockBalance, AFileThatCannotBeCreatedEndsTheReportWithItsError)
{
    const QString blocked = QDir(db().home().reportsDir()).filePath(QStringLiteral("report.txt"));
    // A directory at the report's path makes creating the file fail.
    ASSERT_TRUE(QDir().mkpath(blocked));
    try {
        run(20);
        FAIL() << "the report must fail";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().contains(blocked)) << e.what();
    }
}

TEST_P(StockBalance, CommandLineWritesTheFileAndPrintsItsPath)
{
    // One unit at 10.50; with the store's 20 % VAT the total with VAT is 10.50 * 1.2 = 12.60.
    unit(QStringLiteral("A100"), QStringLiteral("Фильтр масляный"), "S", "10.50");
    QString out, err;
    ASSERT_EQ(runCli({QStringLiteral("report"), QStringLiteral("actionReportsOst"), QStringLiteral("--home"),
                      db().home().path()},
                     &out, &err),
              0)
        << err.toStdString();
    const QString path = QDir(db().home().reportsDir()).filePath(QStringLiteral("report.txt"));
    EXPECT_EQ(out.trimmed(), QDir::toNativeSeparators(path));
    const QString text = decoded(readFile(path));
    EXPECT_TRUE(text.contains(QStringLiteral("     1|A100                  |Фильтр масляный")));
    // The store's VAT (20 % in a new store's settings row) is used.
    EXPECT_TRUE(text.contains(QStringLiteral("c НДС:        12,60 грн.\r\n"))) << text.toStdString();

    // An unknown action exits non-zero, and the error names valid actions such as
    // actionReportsOst.
    EXPECT_NE(runCli({QStringLiteral("report"), QStringLiteral("actionNoSuchReport"),
                         QStringLiteral("--home"), db().home().path()},
                  nullptr, &err),
        0);
    EXPECT_TRUE(err.contains(QStringLiteral("actionReportsOst"))) << err.toStdString();
    // A report whose body is not built yet, while there is one.
    for (const ReportDef &d : ReportCatalogue::all()) {
        if (d.isBuilt())
            continue;
        EXPECT_NE(runCli({QStringLiteral("report"), d.action, QStringLiteral("--home"), db().home().path()},
                      nullptr, &err),
            0);
        EXPECT_TRUE(err.contains(QStringLiteral("еще не реализован"))) << err.toStdString();
        break;
    }
}

INSTANTIATE_ENGINES(StockBalance);

namespace {

class DefaultParams : public EngineTest
{
};

} // namespace

TEST_P(DefaultParams, CommandLineValuesApplyOnlyWhereTheReportsDialogOffersThem)
{
    RowWriter::insert(store(), QStringLiteral("supplier"),
                      Row{{QStringLiteral("SUPPLIER"), QStringLiteral("MAN")},
                          {QStringLiteral("NAME"), QStringLiteral("Манн Фильтр")}});
    // Today is 15.03.2026, while the given period is January, so the test can tell which dates
    // were kept.
    const QDate today(2026, 3, 15);
    const QDate from(2026, 1, 1), to(2026, 1, 31);
    const auto params = [&](const char *action, const QString &type, const QString &supplier) {
        return ReportEngine::defaultParams(store(), *ReportCatalogue::find(QString::fromLatin1(action)), today,
                                           from, to, type, supplier);
    };

    // No dialog: nothing to set, the run's date stands for both ends.
    ReportParams p = params("actionReportsOst", QStringLiteral("СТО"), QStringLiteral("MAN"));
    EXPECT_EQ(p.begin, today);
    EXPECT_EQ(p.end, today);
    EXPECT_FALSE(p.hasClientType());
    EXPECT_FALSE(p.hasSupplier());

    // Turnover by clients: editable period, client type and supplier.
    p = params("actionReportsKlOborotS", QStringLiteral("СТО"), QStringLiteral("MAN"));
    EXPECT_EQ(p.begin, from);
    EXPECT_EQ(p.end, to);
    EXPECT_EQ(p.clientType, QStringLiteral("СТО"));
    EXPECT_EQ(p.supplier, QStringLiteral("MAN"));
    EXPECT_EQ(p.supplierName, QStringLiteral("Манн Фильтр"));
    // The all-clients value sets no client-type filter; an empty type still keeps the given
    // period.
    EXPECT_FALSE(params("actionReportsKlOborotS", QStringLiteral("Все клиенты"), {}).hasClientType());
    EXPECT_EQ(params("actionReportsKlOborotS", {}, {}).begin, from);

    // Dates fixed to today, a supplier may be chosen.
    p = params("actionReportsDolgPostav", QStringLiteral("СТО"), QStringLiteral("MAN"));
    EXPECT_EQ(p.begin, today);
    EXPECT_FALSE(p.hasClientType());
    EXPECT_TRUE(p.hasSupplier());

    // Managers: the supplier box is checked and disabled.
    EXPECT_FALSE(params("actionReportsMnOborotG", {}, QStringLiteral("MAN")).hasSupplier());
    EXPECT_EQ(params("actionReportsMnOborotG", {}, {}).begin, from);

    // XXX is not a supplier in the store and Оптовик is not a client type here, so each throws
    // UserError.
    EXPECT_THROW(params("actionReportsKlOborotS", {}, QStringLiteral("XXX")), UserError);
    EXPECT_THROW(params("actionReportsKlOborotS", QStringLiteral("Оптовик"), {}), UserError);
}

INSTANTIATE_ENGINES(DefaultParams);
