#include "ExchangeFilesFixture.h"

#include "exchange/PriceImport.h"
#include "exchange/PriceListExport.h"
#include "store/StoreError.h"

using namespace ExchangeFiles;

namespace {

const QDate Today(2026, 3, 5);

// A shop "SHOP" with its own stock in WH0 and warehouses WH0 (KV) and WH2 (LV): WH1 is a gap.
// AVT and VIP are offered, ELT is not.
//   FLT/OC-90: AVT row with 2 at LV, an ELT row of the same part and group, own units under two names
//   BRK/BP-1: no supplier stock, own units S, P (counted) and R (not)
//   BRAKE/NEG-1: VIP, availability -1 at WH2 (a client order took more than there was), 4 at WH8
//   NOGRP/X-1: its group is not in the directory; VIP/ZZ/N-1 is retired
class PriceListExportTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        Store &s = store();
        setFirm(s, QStringLiteral("SHOP"), QStringLiteral("Магазин Деталь"), QStringLiteral("WH0"));
        addWarehouse(s, QStringLiteral("WH2"), QStringLiteral("LV"));
        addWarehouse(s, QStringLiteral("WH0"), QStringLiteral("KV"));
        addSupplier(s, QStringLiteral("AVT"), true);
        addSupplier(s, QStringLiteral("ELT"), false);
        addSupplier(s, QStringLiteral("VIP"), true);
        addGroup(s, QStringLiteral("FLT"), QStringLiteral("AVT"), 10);   // EXPCODE 1
        addGroup(s, QStringLiteral("BRK"), QStringLiteral("AVT"), 0);    // 2
        addGroup(s, QStringLiteral("FLT"), QStringLiteral("ELT"), 0);    // 3
        addGroup(s, QStringLiteral("BRAKE"), QStringLiteral("VIP"), 0);  // 4
        addPrice(s, {"AVT", "OC-90", "FLT", "Фильтр масляный \"Knecht\"", "0000000001", "123.45", {0, 0, 2}});
        addPrice(s, {"ELT", "OC-90", "FLT", "Фильтр ELT", "0000000001", "99", {0, 7, 0}});
        addPrice(s, {"AVT", "BP-1", "BRK", "Колодки", "0000000002", "800", {}});
        addPrice(s, {"VIP", "NEG-1", "BRAKE", "Диск", "0000000006", "500.004", {0, 0, -1, 0, 0, 0, 0, 0, 4}});
        addPrice(s, {"AVT", "X-1", "NOGRP", "Без группы", "0000000007", "10", {0, 5}});
        addPrice(s, {"VIP", "N-1", "ZZ", "Списан", "0000000000", "10", {0, 5}});
        addUnit(s, "AVT", "OC-90", "FLT", "Фильтр масляный", "S");
        addUnit(s, "AVT", "OC-90", "FLT", "Фильтр", "S");
        addUnit(s, "ELT", "OC-90", "FLT", "Фильтр ELT", "S"); // not offered: not counted
        addUnit(s, "AVT", "BP-1", "BRK", "Колодки", "S");
        addUnit(s, "AVT", "BP-1", "BRK", "Колодки", "P");
        addUnit(s, "AVT", "BP-1", "BRK", "Колодки", "R");
    }
    QString dir() { return db().home().reportsDir(); }
    PriceExportResult run(PriceListExport::Kind kind, const QString &level = QStringLiteral("M"))
    {
        QDir().mkpath(dir());
        return PriceListExport::run(store(), level, kind, dir(), Today);
    }
};

TEST_P(PriceListExportTest, UniPriceFileByteForByte)
{
    const PriceExportResult r = run(PriceListExport::Kind::Uni);
    EXPECT_EQ(r.path, QDir(dir()).filePath(QStringLiteral("shop.uni")));
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.missingGroups, QStringList{QStringLiteral("NOGRP (AVT)")});
    // Stock fields follow the header's cities: KV (WH0, own stock), then LV (WH2). Own units are
    // counted once per part and group whatever their names; a negative availability is no stock.
    EXPECT_EQ(readAll(r.path),
              cp1251Lines({QStringLiteral("UNIPRICE\tSHOP\tМагазин Деталь\t05.03.2026\t100\tKV\tLV"),
                           QStringLiteral("SHOP4\tNEG-1\tДиск\t50000"),
                           QStringLiteral("SHOP2\tBP-1\tКолодки\t80000\t2"),
                           QStringLiteral("SHOP1\tOC-90\tФильтр масляный \"Knecht\"\t12345\t2\t2")}));
}

TEST_P(PriceListExportTest, ClientFileByteForByte)
{
    const PriceExportResult r = run(PriceListExport::Kind::Client, QStringLiteral("A"));
    EXPECT_EQ(r.path, QDir(dir()).filePath(QStringLiteral("import.txt")));
    EXPECT_EQ(readAll(r.path),
              cp1251Lines({QStringLiteral("SHOP4\tNEG-1\tNEG1\tДиск\t0000000006\t500,004\t\t\t\t\t\t\t\t\t4"),
                           QStringLiteral("SHOP2\tBP-1\tBP1\tКолодки\t0000000002\t800\t2"),
                           QStringLiteral("SHOP1\tOC-90\tOC90\tФильтр масляный Knecht\t0000000001\t123,45\t2\t\t2")}));
}

TEST_P(PriceListExportTest, RefusalsLeaveThePreviousFile)
{
    QDir().mkpath(dir());
    const QString old = writeBytes(QDir(dir()).filePath(QStringLiteral("shop.uni")), "old");
    try {
        run(PriceListExport::Kind::Uni, QStringLiteral("B"));
        ADD_FAILURE() << "an accountant exported";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), PriceListExport::refusedText());
    }
    SqlQuery(store(), QStringLiteral("UPDATE supplier SET SHOW = :b")).bind(QStringLiteral("b"), false).exec();
    try {
        run(PriceListExport::Kind::Uni);
        ADD_FAILURE() << "exported without suppliers";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не указаны поставщики для выгрузки прайса."));
    }
    EXPECT_EQ(readAll(old), QByteArray("old"));

    SqlQuery(store(), QStringLiteral("UPDATE supplier SET SHOW = :b")).bind(QStringLiteral("b"), true).exec();
    EXPECT_THROW(PriceListExport::run(store(), QStringLiteral("M"), PriceListExport::Kind::Uni,
                                      QDir(dir()).filePath(QStringLiteral("missing/dir")), Today),
                 StoreError);
}

TEST_P(PriceListExportTest, UniFileLoadsIntoAnotherShopIntact)
{
    const PriceExportResult r = run(PriceListExport::Kind::Uni);

    // The partner keeps the same cities in other columns.
    TestStore partner(engine());
    Store &p = partner.store();
    addWarehouse(p, QStringLiteral("WH5"), QStringLiteral("KV"));
    addWarehouse(p, QStringLiteral("WH3"), QStringLiteral("LV"));
    QDir().mkpath(partner.home().importDir());
    EXPECT_EQ(PriceImport::inspect(p, r.path).priceDate, Today);
    const PriceImportResult loaded =
        loadUni(p, r.path, QDir(partner.home().importDir()).filePath(QStringLiteral("errors.log")));
    ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.counters.errors, 0);

    SqlQuery q(p, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, ROZNICA, WH3, WH5 FROM price "
                                 "ORDER BY PARTNUMBER"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QStringList{q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("PARTNUMBER")),
                            q.text(QStringLiteral("GROUPCODE")), q.text(QStringLiteral("PARTNAME")),
                            q.money(QStringLiteral("ROZNICA")).toPlainString(), q.text(QStringLiteral("WH3")),
                            q.text(QStringLiteral("WH5"))}
                    .join(QLatin1Char('|'));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("SHOP|BP-1|SHOP2|Колодки|800.00|0|2"),
                                 QStringLiteral("SHOP|NEG-1|SHOP4|Диск|500.00|0|0"),
                                 QStringLiteral("SHOP|OC-90|SHOP1|Фильтр масляный \"Knecht\"|123.45|2|2")}));
}

INSTANTIATE_ENGINES(PriceListExportTest);

} // namespace
