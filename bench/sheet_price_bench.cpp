// Supplier sheet benchmark: the same price lines as a UNI list, as a .csv and as an .xlsx in a supplier's own
// layout (a title block above the header row, the columns in another order, prices with a thousands separator
// and stock words in the csv, shared strings in the xlsx), each loaded into a fresh store through a mapping
// profile. Every load runs in a process of its own, so that the peak memory printed is that load's alone.
// Prints time, cpu time and peak RSS per load and the ratio of each sheet load to the UNI load.
//
//   sheet_price_bench [--dir DIR] [--lines 1000000] [--engine sqlite|postgres] [--connection STR]
//                     [--kinds uni,csv,xlsx]
#include "exchange/PriceImport.h"
#include "exchange/sheets/PriceProfile.h"
#include "exchange/sheets/SheetPriceImport.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/StoreSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <zip.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// ru_maxrss is reported in kilobytes on Linux, so dividing by 1024 gives whole megabytes, rounded
// down. It is the peak of the whole process so far, which is why each load runs in a child process
// of its own.
long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// One price line, the same in every file.
struct Line
{
    QByteArray group, part, name;
    // The range is 100 to 1000099 hundredths, i.e. 1,00 to 10 000,99.
    qint64 price = 0; // hundredths
    // Each warehouse draws r from 0 to 9. It is stocked when r < 4, about 40% of the time, so a
    // stocked quantity is always 0, 3, 6 or 9. The 9 is the value the csv writes as a stock word.
    int stock[9] = {};
    bool stocked[9] = {};
};

// Seed 42 and a running counter make the sequence deterministic. Each writer builds its own Lines
// and so emits exactly the same lines in the same order, which is what makes the three files
// comparable.
class Lines
{
public:
    Lines()
        : m_rng(42)
    {
        const QString names[] = {QStringLiteral("Фильтр масляный"),
                                 QStringLiteral("Колодки тормозные передние"), QStringLiteral("Ремень ГРМ"),
                                 QStringLiteral("Свеча зажигания"),
                                 QStringLiteral("Амортизатор задний газовый")};
        for (const QString &n : names)
            m_names << n.toUtf8();
    }
    Line next()
    {
        Line l;
        l.group = "G" + QByteArray::number(m_i % 2000);
        l.part = "K" + QByteArray::number(m_i * 7 + 13) + "-" + QByteArray::number(m_i % 97) + "/L";
        l.name = m_names[m_i % 5] + " " + QByteArray::number(m_i % 1000);
        // The draws happen in a fixed order, one for the price and then nine for stock, so the
        // same seed yields the same values in every file.
        l.price = 100 + m_rng() % 1000000;
        for (int s = 0; s < 9; ++s) {
            const unsigned r = m_rng() % 10;
            l.stocked[s] = r < 4;
            l.stock[s] = int(r * 3);
        }
        ++m_i;
        return l;
    }

private:
    std::mt19937 m_rng;
    QList<QByteArray> m_names;
    qint64 m_i = 0;
};

// These texts serve three places: the csv header, the xlsx header row and the profile's column
// mapping. The profile therefore finds each warehouse column by exactly the text written.
const char *const stockHeaders[] = {"Склад 1", "Склад 2", "Склад 3", "Склад 4", "Склад 5",
                                    "Склад 6", "Склад 7", "Склад 8", "Склад 9"};

// Bytes are collected in memory and written out in chunks of over 1 MiB. The destructor writes
// whatever remains, so a file is complete only once its Writer has gone out of scope.
class Writer
{
public:
    explicit Writer(const QString &path)
        : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    ~Writer() { flush(); }
    Writer &operator<<(const QByteArray &b)
    {
        m_buffer += b;
        if (m_buffer.size() > (1 << 20))
            flush();
        return *this;
    }
    Writer &operator<<(const char *s) { return *this << QByteArray(s); }
    void flush()
    {
        m_file.write(m_buffer);
        m_buffer.clear();
    }

private:
    QFile m_file;
    QByteArray m_buffer;
};

void writeUni(const QString &path, qint64 count)
{
    // Only the supplier and part names need converting to windows-1251. Groups, part numbers and
    // prices are plain ASCII.
    QStringEncoder enc("windows-1251");
    Writer w(path);
    // The header line gives the supplier code "SHB", the same code the sheet profile uses.
    w << "UNIPRICE\tSHB\t" << QByteArray(enc(QStringLiteral("Поставщик для замера")))
      << "\t01.12.2026\t100\r\n";
    Lines lines;
    for (qint64 i = 0; i < count; ++i) {
        const Line l = lines.next();
        w << l.group << "\t" << l.part << "\t" << QByteArray(enc(QString::fromUtf8(l.name))) << "\t"
          << QByteArray::number(l.price);
        for (int s = 0; s < 9; ++s) {
            // The tab is written even for an empty warehouse, so every line keeps nine stock
            // fields.
            w << "\t";
            if (l.stocked[s])
                w << QByteArray::number(l.stock[s]);
        }
        w << "\r\n";
    }
}

// "1 234,56": the supplier's own separators.
QByteArray priceText(qint64 hundredths)
{
    QByteArray whole = QByteArray::number(hundredths / 100);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, ' ');
    return whole + "," + QByteArray::number(hundredths % 100).rightJustified(2, '0');
}

void writeCsv(const QString &path, qint64 count)
{
    Writer w(path);
    // A UTF-8 byte order mark comes first, then two title lines and an empty line, each padded
    // with semicolons, so the header only appears on the fourth line.
    w << "\xEF\xBB\xBF"
      << "Прайс-лист ООО \"Поставщик для замера\";;;\r\n"
      << "на 01.12.2026;;;\r\n;;;\r\n";
    w << "Наименование;Артикул;Группа;Цена, руб";
    for (const char *h : stockHeaders)
        w << ";" << h;
    w << "\r\n";
    Lines lines;
    for (qint64 i = 0; i < count; ++i) {
        const Line l = lines.next();
        w << "\"" << l.name << "\";" << l.part << ";" << l.group << ";" << priceText(l.price);
        for (int s = 0; s < 9; ++s) {
            w << ";";
            if (l.stocked[s])
                w << (l.stock[s] == 9 ? QByteArray("много") : QByteArray::number(l.stock[s]));
        }
        w << "\r\n";
    }
}

// The column is a single letter, so this only covers columns 0 to 25. Column 3 in row 5 gives
// "D5", and the widest column used here is 12, "M".
QByteArray cellRef(int column, qint64 row)
{
    return QByteArray(1, char('A' + column)) + QByteArray::number(row);
}

// The sheet and shared strings are streamed into two work files, then zipped together with three
// small fixed parts. Titles, headers, names and groups are shared-string cells, while prices and
// stock are numeric cells.
void writeXlsx(const QString &path, const QString &workDir, qint64 count)
{
    const QString sheetPath = QDir(workDir).filePath(QStringLiteral("sheet1.xml"));
    const QString sstPath = QDir(workDir).filePath(QStringLiteral("sharedStrings.xml"));
    {
        Writer sheet(sheetPath);
        Writer sst(sstPath);
        // Maps each repeating text to its shared-string index, so the 5000 name variants and 2000
        // groups are each stored once.
        QHash<QByteArray, qint64> strings;
        qint64 stringCount = 0;
        sst << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // Part numbers are all different and are not kept in the table; names and groups repeat.
        auto stringIndex = [&](const QByteArray &text, bool repeats) {
            if (repeats) {
                const auto it = strings.constFind(text);
                if (it != strings.constEnd())
                    return *it;
                strings.insert(text, stringCount);
            }
            // The escaping covers the quotes in the title as well as any &, < or >.
            sst << "<si><t>" << QByteArray(QString::fromUtf8(text).toHtmlEscaped().toUtf8()) << "</t></si>";
            return stringCount++;
        };
        auto textCell = [&](int column, qint64 row, const QByteArray &text, bool repeats) {
            sheet << "<c r=\"" << cellRef(column, row) << "\" t=\"s\"><v>"
                  << QByteArray::number(stringIndex(text, repeats)) << "</v></c>";
        };
        sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        sheet << "<row r=\"1\">";
        textCell(0, 1, "Прайс-лист ООО \"Поставщик для замера\"", true);
        sheet << "</row><row r=\"2\">";
        textCell(0, 2, "на 01.12.2026", true);
        // Row 3 is left out, so it reads as blank, matching the csv's empty third line. The header
        // sits in row 4 and data starts at row 5.
        sheet << "</row><row r=\"4\">";
        const QByteArray headers[] = {"Наименование", "Артикул", "Группа", "Цена, руб"};
        for (int c = 0; c < 4; ++c)
            textCell(c, 4, headers[c], true);
        for (int s = 0; s < 9; ++s)
            textCell(4 + s, 4, stockHeaders[s], true);
        sheet << "</row>";
        Lines lines;
        for (qint64 i = 0; i < count; ++i) {
            const Line l = lines.next();
            const qint64 row = 5 + i;
            sheet << "<row r=\"" << QByteArray::number(row) << "\">";
            textCell(0, row, l.name, true);
            textCell(1, row, l.part, false);
            textCell(2, row, l.group, true);
            // A numeric cell carries the price with a dot and no thousands separator. Example:
            // 123456 hundredths becomes 1234.56.
            sheet << "<c r=\"" << cellRef(3, row) << "\"><v>" << QByteArray::number(l.price / 100) << "."
                  << QByteArray::number(l.price % 100).rightJustified(2, '0') << "</v></c>";
            // An empty warehouse gets no cell at all, just as the csv leaves its field empty.
            for (int s = 0; s < 9; ++s)
                if (l.stocked[s])
                    sheet << "<c r=\"" << cellRef(4 + s, row) << "\"><v>" << QByteArray::number(l.stock[s])
                          << "</v></c>";
            sheet << "</row>";
        }
        sheet << "</sheetData></worksheet>";
        sst << "</sst>";
    }
    static const QByteArray types = "<?xml version=\"1.0\"?><Types "
                                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    static const QByteArray workbook =
        "<?xml version=\"1.0\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Прайс\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    static const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    // Removing the file first, together with ZIP_TRUNCATE, means nothing from an earlier run is
    // carried into the archive.
    QFile::remove(path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        std::fprintf(stderr, "zip_open %s failed: %d\n", qPrintable(path), error);
        std::exit(2);
    }
    // libzip reads its sources only at zip_close, and freep 0 leaves ownership with the caller.
    // The bytes must therefore outlive the close, which the static arrays ensure.
    auto addBuffer = [&](const char *name, const QByteArray &bytes) {
        zip_file_add(z, name, zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0),
                     ZIP_FL_ENC_UTF_8);
    };
    // The file is also read at zip_close, so the work files are removed only after it succeeds.
    auto addFile = [&](const char *name, const QString &file) {
        zip_file_add(z, name, zip_source_file(z, QFile::encodeName(file).constData(), 0, -1),
                     ZIP_FL_ENC_UTF_8);
    };
    addBuffer("[Content_Types].xml", types);
    addBuffer("xl/workbook.xml", workbook);
    addBuffer("xl/_rels/workbook.xml.rels", rels);
    addFile("xl/worksheets/sheet1.xml", sheetPath);
    addFile("xl/sharedStrings.xml", sstPath);
    if (zip_close(z) != 0) {
        std::fprintf(stderr, "zip_close %s failed\n", qPrintable(path));
        std::exit(2);
    }
    QFile::remove(sheetPath);
    QFile::remove(sstPath);
}

// Logical fields map to the header texts, with WH0 to WH8 mapping to the nine warehouse headers.
// The comma decimal and space thousands separator undo priceText, and the stock word maps back to
// 9. The same profile is saved to the store and passed in the load options.
PriceProfile profile()
{
    PriceProfile p;
    p.name = QStringLiteral("ЗАМЕР");
    p.supplier = QStringLiteral("SHB");
    p.columns = {{QStringLiteral("name"), QStringLiteral("Наименование")},
                 {QStringLiteral("part"), QStringLiteral("Артикул")},
                 {QStringLiteral("group"), QStringLiteral("Группа")},
                 {QStringLiteral("price"), QStringLiteral("Цена, руб")}};
    for (int s = 0; s < 9; ++s)
        p.columns.insert(QStringLiteral("WH%1").arg(s), QString::fromUtf8(stockHeaders[s]));
    p.decimal = QStringLiteral(",");
    p.thousands = QStringLiteral(" ");
    p.stockWords = {{QStringLiteral("много"), 9}};
    return p;
}

// For Postgres, where names a schema, which is added to the connection string as the search_path
// option. For SQLite, where is the store file.
StoreConfig configFor(bool pg, const QString &where, const QString &connection)
{
    StoreConfig c;
    if (pg) {
        c.engine = Engine::Postgres;
        c.pgConnection = connection + QStringLiteral(" options='-c search_path=%1'").arg(where);
    } else {
        c.sqliteFile = where;
    }
    return c;
}

// The child: one load, timed, then its figures on one line for the parent.
int loadOnce(const QString &kind, const QString &file, const StoreConfig &config, const QString &dir)
{
    Store store(config);
    store.open();
    PriceImportListener listener;
    const QString log = QDir(dir).filePath(QStringLiteral("errors-%1.log").arg(kind));
    QElapsedTimer clock;
    PriceImportResult r;
    double cpu0 = 0;
    if (kind == QLatin1String("uni")) {
        PriceImport import(store, listener);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = QStringLiteral("Поставщик для замера");
        o.coefficient = Money::fromInt(1);
        o.priceDate = QDate(2026, 12, 1);
        o.errorLog = log;
        clock.start();
        cpu0 = cpuSeconds();
        r = import.run(o);
    } else {
        PriceProfiles::save(store, profile());
        SheetPriceImport import(store, listener);
        SheetImportOptions o;
        o.file = file;
        o.profile = profile();
        o.supplierName = QStringLiteral("Поставщик для замера");
        o.priceDate = QDate(2026, 12, 1);
        o.errorLog = log;
        clock.start();
        cpu0 = cpuSeconds();
        r = import.load(o);
    }
    // elapsed() gives milliseconds.
    const double seconds = clock.elapsed() / 1000.0, cpu = cpuSeconds() - cpu0;
    if (!r.error.isEmpty())
        std::fprintf(stderr, "%s: load error at line %lld: %s\n", qPrintable(kind), r.errorLine,
                     qPrintable(r.error));
    // The parent splits this line on spaces into exactly seven fields: tag, kind, seconds, cpu,
    // peak MB, lines and errors.
    std::printf("RESULT %s %.3f %.3f %ld %lld %lld\n", qPrintable(kind), seconds, cpu, peakMb(),
                r.counters.lines, r.counters.errors);
    return r.error.isEmpty() ? 0 : 1;
}

} // namespace

// One binary plays both roles: with --child it performs a single load; otherwise it generates the
// files and starts one child per kind.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Returns the argument after "--name". When the option is absent or is the last argument, it
    // returns the default instead. The child's kind is read the same way, as the value after
    // "--child".
    auto opt = [&](const QString &name, const QString &def) {
        const int i = args.indexOf(QStringLiteral("--") + name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
    };
    const bool pg = opt(QStringLiteral("engine"), QStringLiteral("sqlite")) == QLatin1String("postgres");
    const QString connection = opt(QStringLiteral("connection"), qEnvironmentVariable("DETALIX_TEST_PG"));
    try {
        if (args.contains(QStringLiteral("--child"))) {
            return loadOnce(opt(QStringLiteral("child"), QString()), opt(QStringLiteral("file"), QString()),
                            configFor(pg, opt(QStringLiteral("store"), QString()), connection),
                            opt(QStringLiteral("dir"), QString()));
        }
        const qint64 lines = opt(QStringLiteral("lines"), QStringLiteral("1000000")).toLongLong();
        // The temporary directory is removed when main returns. With --dir, the lists, stores and
        // error logs stay in the given directory instead.
        QTemporaryDir tmp;
        const QString dir = opt(QStringLiteral("dir"), tmp.path());
        QDir().mkpath(dir);
        const QStringList kinds =
            opt(QStringLiteral("kinds"), QStringLiteral("uni,csv,xlsx")).split(QLatin1Char(','));

        QElapsedTimer t;
        QHash<QString, QString> files;
        for (const QString &kind : kinds) {
            t.start();
            const QString file = QDir(dir).filePath(QStringLiteral("list.%1").arg(kind));
            if (kind == QLatin1String("uni"))
                writeUni(file, lines);
            else if (kind == QLatin1String("csv"))
                writeCsv(file, lines);
            else if (kind == QLatin1String("xlsx"))
                writeXlsx(file, dir, lines);
            else {
                std::fprintf(stderr, "unknown kind %s\n", qPrintable(kind));
                // An unknown kind stops the run before any load.
                return 2;
            }
            files.insert(kind, file);
            std::printf("generated %-5s %lld lines, %.1f MB in %.1f s\n", qPrintable(kind), lines,
                        QFile(file).size() / 1048576.0, t.elapsed() / 1000.0);
            std::fflush(stdout);
        }

        struct Figures
        {
            double seconds = 0, cpu = 0;
            long peak = 0;
        };
        QHash<QString, Figures> figures;
        for (const QString &kind : kinds) {
            // A fresh store for each load: every list meets the same empty price table.
            QString where;
            if (pg) {
                where = QStringLiteral("dx_sheetbench_%1").arg(kind);
                Store admin(configFor(true, QStringLiteral("public"), connection));
                admin.open();
                // A schema named from the kind, e.g. dx_sheetbench_csv, is dropped and recreated
                // so that the load starts on an empty schema.
                admin.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(where));
                admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(where));
            } else {
                where = QDir(dir).filePath(QStringLiteral("store-%1.sqlite").arg(kind));
                // The -wal and -shm files are removed along with the store, so that stale journal
                // files from a previous run cannot attach to the new file.
                for (const char *suffix : {"", "-wal", "-shm"})
                    QFile::remove(where + QLatin1String(suffix));
            }
            {
                // The store is created and set up in the parent and closed before the child
                // starts, keeping setup out of the child's figures.
                StoreConfig c = configFor(pg, where, connection);
                c.create = true;
                Store s(c);
                s.open();
                StoreSetup::initialize(s, QStringLiteral("bench"));
            }
            QProcess child;
            // The child's stderr, where load errors go, passes straight to the terminal, while its
            // stdout is captured for the RESULT line.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QStringList childArgs{QStringLiteral("--child"), kind,
                                  QStringLiteral("--file"),  files.value(kind),
                                  QStringLiteral("--store"), where,
                                  QStringLiteral("--dir"),   dir};
            if (pg)
                childArgs << QStringLiteral("--engine") << QStringLiteral("postgres")
                          << QStringLiteral("--connection") << connection;
            child.start(QCoreApplication::applicationFilePath(), childArgs);
            // -1 waits with no timeout, since a million-line load can run for a long time.
            child.waitForFinished(-1);
            // Trimming drops the trailing newline. Any other output the child writes to stdout
            // would break the RESULT check that follows.
            const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
            if (out.size() < 7 || out[0] != "RESULT") {
                std::fprintf(stderr, "the %s load gave no figures\n", qPrintable(kind));
                return 1;
            }
            Figures f{out[2].toDouble(), out[3].toDouble(), out[4].toLong()};
            figures.insert(kind, f);
            std::printf("%-5s load %8.2f s (cpu %6.2f s)  peak RSS %4ld MB  lines %s errors %s\n",
                        qPrintable(kind), f.seconds, f.cpu, f.peak, out[5].constData(), out[6].constData());
            std::fflush(stdout);
            if (pg) {
                Store admin(configFor(true, QStringLiteral("public"), connection));
                admin.open();
                // The schema is dropped once its load is done, so nothing stays behind in the
                // database.
                admin.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(where));
            }
        }
        // Ratios are printed only when the UNI load ran. Example: csv at 12.0 s against uni at 8.0
        // s prints 1.50x.
        if (figures.contains(QStringLiteral("uni"))) {
            const Figures uni = figures.value(QStringLiteral("uni"));
            for (const QString &kind : kinds)
                if (kind != QLatin1String("uni"))
                    std::printf("%-5s against UNI: %.2fx time, %.2fx cpu\n", qPrintable(kind),
                                figures[kind].seconds / uni.seconds, figures[kind].cpu / uni.cpu);
        }
    } catch (const StoreError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
