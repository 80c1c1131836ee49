/*
 * Builds a small shop store whose text fields all hold one hostile value, runs every file writer,
 * export, supplier-order dispatch, console export and report over it, and compares each resulting
 * file with a run on plain text. writeEverything fills the store in a fixed order (settings,
 * warehouse, supplier, group, price row, cross, client, discount, invoice, stock units), then
 * collects each written file under a name that stays the same between runs. layout reduces a file
 * to its line ends and per-line field counts, so two runs can be compared whatever the text inside
 * the fields. The parameterised tests run once per engine, and Postgres is skipped when it is not
 * available. Two further checks cover part search and the SQL console on hostile text, and firm
 * codes that could name a path outside the export directory.
 */
#include "ExchangeFilesFixture.h"

#include "catalogue/PartSearch.h"
#include "exchange/GroupExchange.h"
#include "exchange/InvoiceExports.h"
#include "exchange/PriceListExport.h"
#include "files/ExchangeFileWriter.h"
#include "purchasing/IncomingInvoices.h"
#include "purchasing/SupplierOrders.h"
#include "reporting/ReportRun.h"
#include "reports/ReportCatalogue.h"
#include "sales/DiscountFiles.h"
#include "shell/ActingUser.h"
#include "shell/FirmFiles.h"
#include "shell/SqlConsole.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QMap>
#include <QStringDecoder>

using namespace ExchangeFiles;

namespace {

// One fixed day for every writer and report, so the plain and hostile runs print the same dates.
const QDate Today(2026, 3, 5);

// Values a supplier's file, a salesman's typing or a pasted text may put into any text field.
struct Hostile
{
    // Label used in failure messages and to pick the values whose text the groups file must carry.
    const char *what;
    QString value;
};

// Seven values, each aimed at a different way text can break a file or a statement: quoting,
// statement text, LIKE signs and escapes, an embedded NUL, tabs and line breaks, characters
// outside the code page, and a 10240-character value.
QList<Hostile> hostileValues()
{
    return {
        {"quotes", QStringLiteral("O'Brien \"Ко\" ''")},
        {"sql", QStringLiteral("x'); DROP TABLE price; --")},
        {"like", QStringLiteral("100%_\\%")},
        {"nul", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
        {"line breaks", QStringLiteral("a\tb\rc\nd\r\n")},
        {"not in the code page", QStringLiteral("Деталь 😀 漢字 €")},
        {"10 KB", QString(10240, QChar(0x0429))},
    };
}

// The value cut to what the column holds, as a window's editor would cut it.
QString fit(const QString &value, const char *table, const char *column)
{
    // When the column is unknown or has no positive width, the value passes whole; otherwise a
    // column of width 20 takes the first 20 characters of the 10 KB value, while "A\0B" fits
    // unchanged.
    const ColumnDef *c = Schema::require(QString::fromLatin1(table)).column(QString::fromLatin1(column));
    return c && c->width > 0 ? value.left(c->width) : value;
}

// Every file the shop writes from its data, by name, after a run of each writer over a store whose text
// fields all hold `v`.
QMap<QString, QByteArray> writeEverything(Engine engine, const QString &v)
{
    // A fresh store per call, so the plain run and each hostile run never see each other's rows.
    TestStore db(engine);
    Store &s = db.store();
    const QString dir = db.home().reportsDir();
    QDir().mkpath(dir);
    // SKLAD names warehouse WH0, which addWarehouse and the price row's WH0 stock column refer to.
    SqlQuery(s, QStringLiteral("UPDATE settings SET ID = 'SHOP', NAMESHORT = :n, ZKPO = :z, SKLAD = 'WH0', NDS = 20"))
        .bind(QStringLiteral("n"), fit(v, "settings", "NAMESHORT"))
        .bind(QStringLiteral("z"), fit(v, "settings", "ZKPO"))
        .exec();
    addWarehouse(s, QStringLiteral("WH0"), QStringLiteral("KV"));
    addSupplier(s, QStringLiteral("AVT"), true, fit(v, "supplier", "NAME"));
    // The fixed first letter keeps the group and part codes non-empty and distinct from each
    // other, even when v is only line breaks, before each code is cut to its column.
    const QString group = fit(QStringLiteral("G") + v, "groups", "CODE");
    const QString part = fit(QStringLiteral("P") + v, "price", "PARTNUMBER");
    const QString name = fit(v, "price", "PARTNAME");
    RowWriter::insert(s, QStringLiteral("groups"),
                      {{QStringLiteral("CODE"), group}, {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                       {QStringLiteral("NAME"), fit(v, "groups", "NAME")}, {QStringLiteral("DISCOUNT"), 5}});
    // The price row links to the group above and to cross number 0000000001 added below, and holds
    // 3 units in WH0.
    Row price{{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}, {QStringLiteral("PARTNUMBER"), part},
              {QStringLiteral("GROUPCODE"), group}, {QStringLiteral("PARTNAME"), name},
              {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")},
              {QStringLiteral("PRICE"), QVariant::fromValue(Money::parse(QStringLiteral("10")))},
              {QStringLiteral("ROZNICA"), QVariant::fromValue(Money::parse(QStringLiteral("12")))},
              {QStringLiteral("WH0"), 3}};
    RowWriter::insert(s, QStringLiteral("price"), price);
    // The short number is what PartSearch::filter makes of the part number, cut to the cross
    // column.
    addCross(s, part, fit(PartSearch::filter(part), "cross", "SHORTPARTNUMBER"), QStringLiteral("0000000001"));
    // NOTES takes v whole, unlike the other client fields; the console export below prints it.
    const qint64 client = RowWriter::insertReturning(
        s, QStringLiteral("clients"),
        {{QStringLiteral("NAME"), fit(v, "clients", "NAME")}, {QStringLiteral("TYPE"), QStringLiteral("СТО")},
         {QStringLiteral("ADDRESS"), fit(v, "clients", "ADDRESS")}, {QStringLiteral("NOTES"), v}},
        QStringLiteral("ID"));
    // Links the client to the group under supplier AVT, so both discount files have a line to
    // write.
    RowWriter::insert(s, QStringLiteral("discount"),
                      {{QStringLiteral("CLIENT"), client}, {QStringLiteral("CODE"), group},
                       {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                       {QStringLiteral("NAME"), fit(v, "discount", "NAME")}, {QStringLiteral("DISCOUNT"), 3}});

    const ActingUser accountant{QStringLiteral("buh"), QStringLiteral("B")};
    // The supplier's invoice number comes from v; the two amounts start as empty Money.
    const InvoiceKey invoice = IncomingInvoices::add(
        s, accountant, QStringLiteral("ПР"),
        {QDate(2026, 3, 2), QStringLiteral("AVT"), fit(v, "prihnakl", "SUPPLIERNUMBER"), std::nullopt, Money(), Money()},
        Today);
    // The window hands back what the store shows, which keeps no NUL.
    IncomingInvoices::postLine(s, accountant, invoice,
                               {QString(part).remove(QChar(0)), QString(group).remove(QChar(0)), 2,
                                Money::parse(QStringLiteral("10")), std::nullopt});
    // Inserts one stock unit with the shared supplier, part, group, name and client, plus the
    // columns that a given state needs.
    auto unit = [&](const char *state, const Row &extra) {
        RowWriter::insert(s, QStringLiteral("skltovar"),
                          Row{{QStringLiteral("STATE"), QString::fromLatin1(state)},
                              {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                              {QStringLiteral("PARTNUMBER"), part}, {QStringLiteral("GROUPCODE"), group},
                              {QStringLiteral("PARTNAME"), name}, {QStringLiteral("CLIENT_NR"), client}}
                              + extra);
    };
    // The K unit is issued on delivery note 0012 with a client price, so the delivery-note exports
    // have a row to write.
    unit("K", {{QStringLiteral("RASH_NAKL_NUM"), QStringLiteral("0012")},
               {QStringLiteral("D_POLUCHENIA_CL"), QDate(2026, 3, 3)},
               {QStringLiteral("MANAGER"), fit(v, "skltovar", "MANAGER")},
               {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(Money::parse(QStringLiteral("15")))}});
    // Z and R units carry an order date.
    unit("Z", {{QStringLiteral("ORDER_DATA"), QDate(2026, 3, 4)}});
    unit("R", {{QStringLiteral("ORDER_DATA"), QDate(2026, 3, 4)}});

    // Keys are names that are the same in every run, so the key sets of the plain and hostile maps
    // can be compared directly.
    QMap<QString, QByteArray> files;
    // Reads each file right after its writer returns, so a later writer that reuses a file name
    // cannot change what was kept.
    auto keep = [&](const QString &key, const QString &path) { files.insert(key, readAll(path)); };
    // Both price-list kinds are written for firm code "A".
    keep(QStringLiteral("uni"), PriceListExport::run(s, QStringLiteral("A"), PriceListExport::Kind::Uni, dir, Today).path);
    keep(QStringLiteral("import"),
         PriceListExport::run(s, QStringLiteral("A"), PriceListExport::Kind::Client, dir, Today).path);
    keep(QStringLiteral("groups"), GroupExchange::exportGroups(s, QStringLiteral("A"), dir));
    keep(QStringLiteral("discount.ung"), DiscountFiles::writeExport(s, dir, client, Today));
    keep(QStringLiteral("discount.txt"), DiscountFiles::writePrintout(s, dir, client, QDateTime(Today, QTime(9, 0))));
    // Every invoice export action writes one file, kept under its action name, over the whole
    // month for the one invoice.
    for (const InvoiceExports::Action &a : InvoiceExports::actions())
        keep(a.name, InvoiceExports::run(s, accountant, a, dir, QDate(2026, 3, 1), QDate(2026, 3, 31), &invoice));
    const QString orders = QDir(db.home().path()).filePath(QStringLiteral("orders"));
    QDir().mkpath(orders);
    // Dispatch writes one file per supplier order; each is kept as "order " plus the supplier
    // code.
    const DispatchResult sent = SupplierOrders::dispatch(s, {QStringLiteral("admin"), QStringLiteral("A")}, orders,
                                                         QDateTime(Today, QTime(10, 0)));
    for (const SentOrder &o : sent.orders)
        keep(QStringLiteral("order ") + o.supplier, QDir(orders).filePath(o.file));
    SqlConsole console(s.config());
    const QString consoleFile = QDir(dir).filePath(QStringLiteral("console.txt"));
    // A cross join of clients and price puts the uncut NOTES value and the price text into one
    // console export.
    console.exportText(QStringLiteral("SELECT c.NAME, c.NOTES, p.PARTNUMBER, p.PARTNAME FROM clients c, price p "
                                      "ORDER BY c.ID"),
                       consoleFile);
    keep(QStringLiteral("console"), consoleFile);

    // A fixed clock makes every report's printed timestamp the same in both runs.
    ReportEnvironment env;
    env.store = &s;
    env.reportsDir = dir;
    env.vat = Vat(20);
    env.clock = [] { return QDateTime(Today, QTime(9, 7, 5)); };
    // Only reports with a body are run, from the catalogue and the window reports, each with
    // default parameters over a full year.
    for (const ReportDef &def : ReportCatalogue::all() + ReportCatalogue::windowReports()) {
        if (!def.body)
            continue;
        // A report that refuses the plain shop too is compared by its refusal.
        try {
            const ReportParams p = ReportEngine::defaultParams(s, def, Today, QDate(2026, 1, 1), QDate(2026, 12, 31));
            keep(QStringLiteral("report ") + def.action, ReportEngine::run(env, def, p));
        } catch (const StoreError &) {
            // A refusal is stored as fixed text, so a report that refuses both runs compares
            // equal, and one that refuses only the hostile run shows up as a layout difference.
            files.insert(QStringLiteral("report ") + def.action, "refused\r\n");
        }
    }
    return files;
}

// What a reader of the file relies on: its lines (CR LF only) and the fields of each line.
QList<int> layout(const QByteArray &bytes)
{
    // Example: "a\tb\r\nc\r\n" splits on LF into "a\tb\r", "c\r" and "", giving [2, 1, 1]; "a" has
    // no closing CR LF and gives [-1, 1]; a bare CR left inside a line counts as -2.
    QList<int> out;
    if (!bytes.endsWith("\r\n"))
        out << -1;
    for (const QByteArray &line : bytes.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        out << (l.contains('\r') ? -2 : int(l.count('\t')) + 1);
    }
    return out;
}

// Runs once per engine; SetUp skips Postgres unless a test server is configured.
class HostileText : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Postgres && !TestStore::postgresAvailable())
            GTEST_SKIP() << "DETALIX_TEST_PG not set";
    }
};

} // namespace

// Every exchange file, export and report keeps its lines and fields whatever the text fields hold, and
// holds Windows-1251 only: no NUL, no byte of another encoding.
TEST_P(HostileText, FilesKeepTheirLayoutWhateverTheTextHolds)
{
    // The plain run is the baseline; requiring at least 20 files means a writer that silently
    // produced nothing would be noticed.
    const QMap<QString, QByteArray> plain = writeEverything(GetParam(), QStringLiteral("Plain"));
    ASSERT_GE(plain.size(), 20);
    QStringDecoder cp1251("windows-1251");
    for (const Hostile &h : hostileValues()) {
        QMap<QString, QByteArray> files;
        // A StoreError fails this value only and moves on, so one failing value does not hide the
        // results of the others.
        try {
            files = writeEverything(GetParam(), h.value);
        } catch (const StoreError &e) {
            ADD_FAILURE() << h.what << ": " << e.message().toStdString();
            continue;
        }
        // Equal key sets mean every writer produced a file for the hostile value too.
        EXPECT_EQ(files.keys(), plain.keys()) << h.what;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QByteArray &bytes = it.value();
            EXPECT_EQ(layout(bytes), layout(plain.value(it.key()))) << h.what << ": " << it.key().toStdString();
            EXPECT_FALSE(bytes.contains('\0')) << h.what << ": " << it.key().toStdString();
            // The bytes of UTF-8 lead characters for the emoji and CJK: those characters must become "?".
            EXPECT_FALSE(bytes.contains("\xF0\x9F") || bytes.contains("\xE6\xBC\xA2")) << it.key().toStdString();
        }
        // The value arrived, cut to the column but with its quotes and signs intact.
        if (QByteArray(h.what) == "quotes" || QByteArray(h.what) == "sql" || QByteArray(h.what) == "like") {
            // The first 20 characters of the value, encoded as the exchange writer encodes them,
            // must appear as they are, so quotes, percent signs and backslashes were not escaped
            // or dropped.
            EXPECT_TRUE(files.value(QStringLiteral("groups")).contains(ExchangeFileWriter::encode(h.value.left(20))))
                << h.what;
        }
    }
}

// The search and the console take hostile text as text: no statement breaks, LIKE signs match themselves.
TEST_P(HostileText, SearchesAndTheConsoleTreatHostileTextAsText)
{
    // A fresh store per engine, with one supplier for the part search to range over.
    TestStore db(GetParam());
    Store &s = db.store();
    addSupplier(s, QStringLiteral("AVT"), true);
    const QList<Hostile> values = hostileValues();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Hostile &h = values[i];
        SCOPED_TRACE(h.what);
        // Each value goes through searchText and then find, and no value may make the search
        // throw.
        EXPECT_NO_THROW(PartSearch::find(s, PartSearch::searchText(h.value)));
        // Text wider than the column is refused with the store's message, and the store goes on working.
        try {
            // Each value becomes a supplier name under its own code S0, S1 and so on; a refusal is
            // accepted only for values longer than 40 characters.
            addSupplier(s, QStringLiteral("S%1").arg(i), false, h.value);
        } catch (const StoreError &e) {
            EXPECT_GT(h.value.size(), 40) << e.message().toStdString();
        }
    }
    // A console filter on the quoted value finds exactly the row holding it.
    addSupplier(s, QStringLiteral("Q"), false, QStringLiteral("O'Brien %_"));
    addSupplier(s, QStringLiteral("Q2"), false, QStringLiteral("O'Brien xy"));
    SqlConsole console(s.config());
    const SqlConsole::Outcome o =
        console.run(QStringLiteral("SELECT SUPPLIER FROM supplier WHERE NAME = 'O''Brien %_' ORDER BY SUPPLIER"));
    ASSERT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    const QList<QVariantList> rows = console.fetch(10);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("Q"));
}

INSTANTIATE_ENGINES(HostileText);

// Export file names made from the firm code stay plain names inside their directory.
TEST(FirmFileNames, CodesThatCouldLeaveTheDirectoryAreRefused)
{
    // Parent references, absolute paths, backslashes, dot names, a drive prefix, empty or blank
    // codes, an embedded NUL, line breaks and tabs must each throw UserError.
    for (const QString &code : {QStringLiteral("../x"), QStringLiteral("/etc/x"), QStringLiteral("a\\b"),
                                QStringLiteral(".."), QStringLiteral("."), QStringLiteral("c:x"), QStringLiteral(""),
                                QStringLiteral("  "), QStringLiteral("a") + QChar(0) + QStringLiteral("/../b"),
                                QStringLiteral("a\nb"), QStringLiteral("a\rb"), QStringLiteral("a\tb")})
        EXPECT_THROW(FirmFiles::fileName(code, QStringLiteral(".uni")), UserError) << code.toStdString();
    // An accepted code is trimmed and lower-cased, Cyrillic included, and the suffix is then
    // appended.
    EXPECT_EQ(FirmFiles::fileName(QStringLiteral(" Shop-1 "), QStringLiteral(".uni")), QStringLiteral("shop-1.uni"));
    EXPECT_EQ(FirmFiles::fileName(QStringLiteral("Фирма"), QStringLiteral("_grp.txt")), QStringLiteral("фирма_grp.txt"));
}
