/*
 * Builds, once per process, an in-memory SQLite shop that every fuzz target imports into, and
 * brackets each input with a transaction that is rolled back afterwards. shop() does the setup on
 * its first call: it makes a QCoreApplication if none exists, opens the store, then adds settings,
 * two suppliers, three cross rows, five price rows and one incoming invoice of AVT. store(),
 * invoice() and workDir() all reach that shop through shop(). writeInput puts the raw bytes into
 * the shop's temporary directory. Round begins a transaction when it is made and, when destroyed,
 * rolls back until none is open.
 */
#include "support/FuzzStore.h"

#include "shell/ActingUser.h"
#include "store/Money.h"
#include "store/RowWriter.h"
#include "store/StoreSetup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace FuzzShop {

namespace {

struct Shop
{
    // Its path is what workDir() returns; each target's input, error log and other scratch files
    // go here.
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    InvoiceKey invoice;
};

// Inserts one price row whose purchase PRICE and retail ROZNICA are the same parsed amount, and
// whose PARTNAME is "Деталь " plus the part number, so part OC1 gets the name "Деталь OC1".
void addPrice(Store &s, const char *supplier, const char *part, const char *group, const char *cross,
              const char *price)
{
    RowWriter::insert(s, QStringLiteral("price"),
                      {{QStringLiteral("SUPPLIER"), QString::fromUtf8(supplier)},
                       {QStringLiteral("PARTNUMBER"), QString::fromUtf8(part)},
                       {QStringLiteral("GROUPCODE"), QString::fromUtf8(group)},
                       {QStringLiteral("PARTNAME"), QStringLiteral("Деталь ") + QString::fromUtf8(part)},
                       {QStringLiteral("CROSSNUMBER"), QString::fromUtf8(cross)},
                       {QStringLiteral("PRICE"), QVariant::fromValue(Money::parse(QString::fromUtf8(price)))},
                       {QStringLiteral("ROZNICA"), QVariant::fromValue(Money::parse(QString::fromUtf8(price)))}});
}

Shop &shop()
{
    // The lambda initialises a function-local static, so the setup runs once, on the first call of
    // any accessor.
    static Shop *s = [] {
        // argc and argv are static because QCoreApplication keeps referring to them for as long as
        // it exists.
        static int argc = 1;
        static char name[] = "detalix-fuzz";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        auto *sh = new Shop;
        StoreConfig c;
        c.engine = Engine::Sqlite;
        // An in-memory database, so nothing the fuzz run writes is left on disk.
        c.sqliteFile = QStringLiteral(":memory:");
        c.create = true;
        sh->store = std::make_unique<Store>(c);
        sh->store->open();
        Store &st = *sh->store;
        StoreSetup::initialize(st, QStringLiteral("admin"));
        st.execute(QStringLiteral("UPDATE settings SET NDS = 20, ID = 'shop'"));
        for (const char *code : {"AVT", "ELIT"})
            RowWriter::insert(st, QStringLiteral("supplier"),
                              {{QStringLiteral("SUPPLIER"), QString::fromLatin1(code)},
                               {QStringLiteral("NAME"), QString::fromLatin1(code)}});
        struct Cross { const char *part, *cross; };
        // OC2 and A1 share cross number 0000000002, which gives the imports an existing two-part
        // cross group to meet.
        for (const Cross &x : {Cross{"OC1", "0000000001"}, Cross{"OC2", "0000000002"}, Cross{"A1", "0000000002"}})
            RowWriter::insert(st, QStringLiteral("cross"),
                              {{QStringLiteral("PARTNUMBER"), QString::fromLatin1(x.part)},
                               {QStringLiteral("SHORTPARTNUMBER"), QString::fromLatin1(x.part)},
                               {QStringLiteral("CROSSNUMBER"), QString::fromLatin1(x.cross)}});
        addPrice(st, "AVT", "OC1", "FLT", "0000000001", "90");
        addPrice(st, "AVT", "OC2", "FLT", "0000000002", "0");
        // OLD carries cross number 0000000000 and has no cross row, the one kind of price row that
        // the orphan check in uni.cpp leaves out.
        addPrice(st, "AVT", "OLD", "FLT", "0000000000", "10");
        addPrice(st, "ELIT", "OC1", "FLT", "0000000001", "80");
        addPrice(st, "ELIT", "A1", "BRK", "0000000002", "12.5");
        // The invoice is added before any Round begins, so it survives every rollback; invoice()
        // returns this key.
        sh->invoice = IncomingInvoices::add(st, ActingUser{QStringLiteral("buh"), QStringLiteral("B")}, QStringLiteral("ПР"),
                                            {QDate(2026, 3, 2), QStringLiteral("AVT"), QStringLiteral("A-1"),
                                             std::nullopt, Money(), Money()},
                                            QDate(2026, 3, 2));
        return sh;
    }();
    return *s;
}

} // namespace

Store &store() { return *shop().store; }
const InvoiceKey &invoice() { return shop().invoice; }
QString workDir() { return shop().dir.path(); }

QString writeInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = QDir(workDir()).filePath(name);
    QFile f(path);
    // A failed open or a short write stops the process, since fuzzing over a partial file would
    // test a different input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        qFatal("cannot write the fuzz input to %s", qPrintable(path));
    return path;
}

Round::Round() { store().begin(); }

Round::~Round()
{
    // A reader that threw half-way may leave its own savepoints open: they go with the outer rollback.
    while (store().inTransaction())
        store().rollback();
}

} // namespace FuzzShop
