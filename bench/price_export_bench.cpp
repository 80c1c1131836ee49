// Price list export benchmark: loads a generated UNI list of N parts (with stock) into a store through the
// price import, adds own stock units for a tenth of the parts, then times the UNIPRICE export of those
// parts against the import loading the exported file back into a fresh store (the baseline, measured in
// the same run). Prints both times and their ratio; the export should be the faster.
//
//   price_export_bench [--dir DIR] [--parts 1000000]
#include "exchange/PriceImport.h"
#include "exchange/PriceListExport.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

// Writes a tab-separated list in windows-1251: a UNIPRICE header line, then one CRLF-terminated
// line per part with group, part number, name, price and four stock columns. The fixed seed 7
// makes every run write the same file. For i = 1 the part is "P18-1" in group "G1".
void writeList(const QString &path, qint64 parts)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QStringEncoder enc("windows-1251");
    const QByteArray names[] = {enc(QStringLiteral("Фильтр масляный")), enc(QStringLiteral("Колодки тормозные")),
                                enc(QStringLiteral("Ремень ГРМ")), enc(QStringLiteral("Свеча зажигания"))};
    std::mt19937 rng(7);
    QByteArray buf = "UNIPRICE\tAVT\t" + enc(QStringLiteral("Поставщик")) + "\t01.12.2026\t100\r\n";
    for (qint64 i = 0; i < parts; ++i) {
        // Groups cycle over 500 values and names over four. Prices fall in 100..500099 and each
        // stock column in 0..3.
        buf += "G" + QByteArray::number(i % 500) + "\tP" + QByteArray::number(i * 7 + 11) + "-" + QByteArray::number(i % 89)
            + "\t" + names[i % 4] + "\t" + QByteArray::number(100 + rng() % 500000);
        for (int s = 0; s < 4; ++s)
            buf += '\t' + QByteArray::number(rng() % 4);
        buf += "\r\n";
        // The buffer is written out once it passes 1 MiB, so memory stays bounded for any part
        // count. The final write flushes whatever remains.
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
}

// Deletes any earlier file first so each store starts empty. The Store is kept in the caller's
// unique_ptr, so the returned reference stays valid after this returns.
Store &open(std::unique_ptr<Store> &s, const QString &file)
{
    StoreConfig c;
    c.sqliteFile = file;
    c.create = true;
    QFile::remove(file);
    s = std::make_unique<Store>(c);
    s->open();
    StoreSetup::initialize(*s, QStringLiteral("bench"));
    return *s;
}

// Takes the supplier name and coefficient from the file's own header through inspect, so the same
// call loads both the generated list and the exported file. The price date is fixed.
PriceImportResult load(Store &s, const QString &file, const QString &log)
{
    PriceImportListener l;
    PriceImport import(s, l);
    const UniFileInfo info = PriceImport::inspect(s, file);
    PriceImportOptions o;
    o.file = file;
    o.supplierName = info.header.name;
    o.coefficient = info.coefficient;
    o.priceDate = QDate(2026, 12, 1);
    o.errorLog = log;
    return import.run(o);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after "--name", or the default when the flag is absent or is the last
    // argument.
    auto opt = [&](const QString &name, const QString &def) {
        const int i = args.indexOf(QStringLiteral("--") + name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
    };
    const qint64 parts = opt(QStringLiteral("parts"), QStringLiteral("1000000")).toLongLong();
    // Without --dir the files go into a temporary directory, which is removed when tmp goes out of
    // scope at the end of main.
    QTemporaryDir tmp;
    const QString dir = opt(QStringLiteral("dir"), tmp.path());
    QDir().mkpath(dir);
    try {
        const QString list = QDir(dir).filePath(QStringLiteral("list.uni"));
        writeList(list, parts);
        std::unique_ptr<Store> shop;
        Store &s = open(shop, QDir(dir).filePath(QStringLiteral("shop.sqlite")));
        QElapsedTimer t;
        // This time covers only the fill of the first store, not the list generation.
        t.start();
        const PriceImportResult filled = load(s, list, QDir(dir).filePath(QStringLiteral("errors.log")));
        std::printf("filled the shop: %lld parts in %.1f s (errors %lld)\n", filled.counters.lines, t.elapsed() / 1000.0,
                    filled.counters.errors);
        {
            // All the setup below runs in one transaction and is committed only after the last
            // insert.
            Transaction tx(s);
            s.execute(QStringLiteral("UPDATE settings SET ID = 'BN', SKLAD = 'WH0'"));
            s.execute(QStringLiteral("UPDATE supplier SET SHOW = TRUE"));
            // Adds four warehouses, WH0..WH3, with cities C0..C3.
            for (int n = 0; n < 4; ++n)
                s.execute(QStringLiteral("INSERT INTO sklady (ID, GORODID) VALUES ('WH%1', 'C%1')").arg(n));
            // Own stock: two units of every tenth part.
            s.execute(QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE) "
                                     "SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, 'S' FROM price "
                                     "WHERE (rowid % 10) = 0"));
            // Repeats the selection of rows whose rowid is a multiple of ten with another STATE,
            // so each such part gets two rows.
            s.execute(QStringLiteral("INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE) "
                                     "SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, 'P' FROM price "
                                     "WHERE (rowid % 10) = 0"));
            tx.commit();
        }

        // The timer restarts here so the export time excludes the setup above.
        t.restart();
        const PriceExportResult exported =
            PriceListExport::run(s, QStringLiteral("A"), PriceListExport::Kind::Uni, dir, QDate(2026, 12, 2));
        const double exportSeconds = t.elapsed() / 1000.0;
        std::printf("export:  %lld parts in %.2f s (%.1f MB)\n", exported.lines, exportSeconds,
                    QFile(exported.path).size() / 1048576.0);

        std::unique_ptr<Store> partner;
        // The baseline imports into a second, fresh store, so it does not write over the parts of
        // the first.
        Store &p = open(partner, QDir(dir).filePath(QStringLiteral("partner.sqlite")));
        t.restart();
        const PriceImportResult back = load(p, exported.path, QDir(dir).filePath(QStringLiteral("errors2.log")));
        const double importSeconds = t.elapsed() / 1000.0;
        std::printf("import of the exported file: %lld lines in %.2f s (errors %lld)\n", back.counters.lines,
                    importSeconds, back.counters.errors);
        // A ratio below 1 means the export was faster than the import; for example, 2.0 s against
        // 8.0 s prints 0.25.
        std::printf("export / import = %.2f\n", exportSeconds / importSeconds);
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
