// Receiving a 1,000-line incoming invoice into a store of 1M stock units (SQLite):
//   - line by line, one postLine per line, as the invoice window and `invoice-line` do;
//   - the import of a 1,000-line goods file.
// Each is compared with a baseline run just before it: the same number of invoice lines and units
// inserted with prepared statements in one transaction (the least any receipt must write).
// Usage: invoice_post_bench [--dir DIR] [--units N]   (the store is generated once into DIR and reused)

#include "exchange/InvoiceImport.h"
#include "purchasing/IncomingInvoices.h"
#include "shell/ActingUser.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int Lines = 1000;
const ActingUser Accountant{QStringLiteral("Admin"), QStringLiteral("A")};

QString part(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }

// 1M units of other parts in every state; the invoice parts get a few waiting and zero-cost sold units.
void generate(const QString &file, int units)
{
    Store store({Engine::Sqlite, file, {}, true});
    store.open();
    StoreSetup::initialize(store, QStringLiteral("bench"));
    Transaction tx(store);
    store.execute(QStringLiteral("UPDATE settings SET NDS = 20"));
    store.execute(QStringLiteral("INSERT INTO supplier (SUPPLIER, NAME) VALUES ('BEN', 'Поставщик')"));
    store.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, PRICE_WO_NDS_VHOD, CLIENT_NR) "
        "SELECT 'BEN', 'X' || (i % 200000), 'G', 'Деталь', substr('SSSRRKPONZW', (i % 11) + 1, 1), 100000, "
        "i % 3 FROM n")
                      .arg(units - 1));
    SqlQuery price(store, QStringLiteral("INSERT INTO price (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, CROSSNUMBER, "
                                         "PRICE, ROZNICA) VALUES ('BEN', :p, 'G', 'Деталь', '0000000001', 100000, 150000)"));
    SqlQuery unit(store, QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, "
                                        "PRICE_WO_NDS_VHOD, CLIENT_NR) VALUES ('BEN', :p, 'G', 'Деталь', :s, 0, :c)"));
    for (int i = 0; i < 2 * Lines; ++i) {
        price.bind(QStringLiteral("p"), part(i)).exec();
        if (i % 5 == 0)
            unit.bind(QStringLiteral("p"), part(i)).bind(QStringLiteral("s"), QStringLiteral("W")).bind(QStringLiteral("c"), 1).exec();
        if (i % 10 == 0)
            unit.bind(QStringLiteral("p"), part(i)).bind(QStringLiteral("s"), QStringLiteral("O")).bind(QStringLiteral("c"), 2).exec();
    }
    tx.commit();
}

InvoiceKey newInvoice(Store &store, const QString &number)
{
    return IncomingInvoices::add(store, Accountant, QStringLiteral("ПР"),
                                 {QDate::currentDate(), QStringLiteral("BEN"), number, std::nullopt, {}, {}},
                                 QDate::currentDate());
}

// What every receipt writes at least: the lines and as many new units, prepared once, one transaction.
double baseline(Store &store, int first)
{
    QElapsedTimer t;
    t.start();
    // Rolled back when it ends: the baseline leaves the store as it found it.
    Transaction tx(store);
    SqlQuery line(store, QStringLiteral("INSERT INTO prihtovar (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, PARTNUMBER, "
                                        "GROUPCODE, PARTNAME, PARTCOUNT, PRICE_WO_NDS, CROSSNUMBER) VALUES ('ПН', "
                                        ":d, 'B', :p, 'G', 'Деталь', 2, 1000, '0000000001')"));
    SqlQuery unit(store, QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, STATE, PRICE_WO_NDS_VHOD, "
                                        "PRIH_NAKL_TYPE, PRIH_NAKL_NUM, PRIH_NAKL_DATA) VALUES ('BEN', :p, 'G', 'S', 1000, "
                                        "'ПН', 'B', :d)"));
    for (int i = first; i < first + Lines; ++i) {
        line.bind(QStringLiteral("d"), QDate::currentDate()).bind(QStringLiteral("p"), part(i)).exec();
        for (int k = 0; k < 2; ++k)
            unit.bind(QStringLiteral("p"), part(i)).bind(QStringLiteral("d"), QDate::currentDate()).exec();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dir = QStringLiteral("/tmp/invoice_bench");
    int units = 1'000'000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
        else if (args[i] == QLatin1String("--units"))
            units = args[i + 1].toInt();
    }
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("store.sqlite"));
    if (!QFileInfo::exists(file)) {
        QElapsedTimer g;
        g.start();
        generate(file, units);
        std::printf("generated %d units in %.1f s\n", units, double(g.elapsed()) / 1000);
    }
    // Each run works on a copy, so runs compare alike.
    const QString work = QDir(dir).filePath(QStringLiteral("work.sqlite"));
    QFile::remove(work);
    QFile::copy(file, work);
    Store store({Engine::Sqlite, work, {}, false});
    store.open();

    const double base1 = baseline(store, 0);
    const InvoiceKey byLine = newInvoice(store, QStringLiteral("L%1").arg(QDateTime::currentMSecsSinceEpoch() % 1000000000));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Lines; ++i)
        IncomingInvoices::postLine(store, Accountant, byLine, {part(i), QStringLiteral("G"), 2, Money::fromInt(10), {}});
    const double posted = double(t.nsecsElapsed()) / 1e6;
    std::printf("post %d lines one by one: %.0f ms (baseline %.0f ms, ratio %.1f)\n", Lines, posted, base1,
                posted / base1);

    const QString goods = QDir(dir).filePath(QStringLiteral("goods.txt"));
    QFile f(goods);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (int i = Lines; i < 2 * Lines; ++i)
        f.write(part(i).toLatin1() + "\t2\t1000\r\n");
    f.close();
    const double base2 = baseline(store, Lines);
    const InvoiceKey imported = newInvoice(store, QStringLiteral("F%1").arg(QDateTime::currentMSecsSinceEpoch() % 1000000000));
    t.restart();
    const InvoiceImportResult r = InvoiceImport::run(store, Accountant, imported, goods, dir);
    const double importMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("import a %d-line file: %.0f ms, %d lines imported, %d errors (baseline %.0f ms, ratio %.1f)\n",
                Lines, importMs, r.imported, r.errors, base2, importMs / base2);
    return 0;
}
