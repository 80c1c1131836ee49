/*
 * Tests SupplierOrders::dispatch, which writes one order file per supplier for the units in state
 * Z into the orders directory, moves those units to W and records each file in sendorders. SetUp
 * adds 18 units whose states, in RECNO order, are allStates. The tests compare file names and
 * bytes with expected files, check unit states and journal rows, and check that a failed or
 * interrupted run leaves the store and the directory as they were.
 */
#include "PurchasingFixture.h"

#include "purchasing/SupplierOrders.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>

class SupplierOrdersTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        if (IsSkipped())
            return;
        // Twelve A1 units alternate between client 0 and client 5. With B2, AVT has 13 units in Z
        // and ELT has 3; the W and S units must not be sent.
        for (int i = 0; i < 12; ++i)
            unit(QStringLiteral("AVT"), QStringLiteral("A1"), QStringLiteral("G"), QStringLiteral("Z"), i % 2 ? 5 : 0);
        unit(QStringLiteral("AVT"), QStringLiteral("B2"), QStringLiteral("G"), QStringLiteral("Z"));
        for (int i = 0; i < 3; ++i)
            unit(QStringLiteral("ELT"), QStringLiteral("ABCDE"), QStringLiteral("G"), QStringLiteral("Z"));
        unit(QStringLiteral("AVT"), QStringLiteral("A1"), QStringLiteral("G"), QStringLiteral("W"));
        unit(QStringLiteral("AVT"), QStringLiteral("A1"), QStringLiteral("G"), QStringLiteral("S"));
    }
    QString ordersDir() { return db().home().ordersDir(); }
    // Sorted by name so list comparisons do not depend on directory order; directories are listed
    // too.
    QStringList files() { return QDir(ordersDir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // Returns an empty array when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    const QDateTime now{QDate(2026, 12, 2), QTime(10, 30)};
    // 16 units in Z, then the W unit, then the S unit.
    const QString allStates = QStringLiteral("ZZZZZZZZZZZZZZZZWS");
};

TEST_P(SupplierOrdersTest, OneFilePerSupplierAndEveryUnitWrittenMovesToW)
{
    const DispatchResult r = SupplierOrders::dispatch(store(), manager(), ordersDir(), now);
    ASSERT_EQ(r.orders.size(), 2);
    // A file name is the year's last two digits followed by a sequence number, starting at 1 in
    // this empty store, one number per order.
    EXPECT_EQ(r.orders[0].file, QStringLiteral("26000001.txt"));
    EXPECT_EQ(r.orders[0].units, 13);
    EXPECT_EQ(r.orders[1].file, QStringLiteral("26000002.txt"));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("26000001.txt"), QStringLiteral("26000002.txt")}));
    EXPECT_EQ(read(QDir(ordersDir()).filePath(QStringLiteral("26000001.txt"))),
              read(QStringLiteral(DETALIX_TEST_DATA_DIR "/purchasing/expected/order_avt.txt")));
    EXPECT_EQ(read(QDir(ordersDir()).filePath(QStringLiteral("26000002.txt"))),
              read(QStringLiteral(DETALIX_TEST_DATA_DIR "/purchasing/expected/order_elt.txt")));
    // All 16 Z units move to W, while the W and S units keep their states.
    EXPECT_EQ(unitStates(), QStringLiteral("WWWWWWWWWWWWWWWWWS"));

    SqlQuery q(store(), QStringLiteral("SELECT ID, FILE, DIRECTION, DATA, STATE, USERNAME FROM sendorders ORDER BY ID"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(q.integer(QStringLiteral("ID")))
                    .arg(q.text(QStringLiteral("FILE")), q.text(QStringLiteral("DIRECTION")),
                         q.timestamp(QStringLiteral("DATA")).toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                         q.text(QStringLiteral("STATE")), q.text(QStringLiteral("USERNAME")));
    // DIRECTION holds the supplier code, the state is F and USERNAME is the acting user's login.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 26000001.txt AVT 02.12.2026 10:30 F ivanov"),
                                 QStringLiteral("2 26000002.txt ELT 02.12.2026 10:30 F ivanov")}));

    // Nothing left to send: no file, no row.
    EXPECT_TRUE(SupplierOrders::dispatch(store(), manager(), ordersDir(), now).orders.isEmpty());
    EXPECT_EQ(files().size(), 2);
    EXPECT_EQ(count(store(), QStringLiteral("sendorders")), 2);
}

TEST_P(SupplierOrdersTest, AUnitMadeDuringTheRunStaysInZForTheNextOne)
{
    std::unique_ptr<Store> other;
    // On Postgres a second connection inserts while the run is in progress; SQLite uses the same
    // store.
    if (engine() == Engine::Postgres)
        other = db().connect(); // a second workstation; SQLite lets no one else write meanwhile
    Store &writer = other ? *other : store();
    bool added = false;
    // The progress callback runs per written order, and the unit is inserted only on the first
    // call.
    const DispatchResult r = SupplierOrders::dispatch(store(), manager(), ordersDir(), now, [&](const SentOrder &) {
        if (!added)
            RowWriter::insert(writer, QStringLiteral("skltovar"),
                              {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}, {QStringLiteral("PARTNUMBER"), QStringLiteral("A1")},
                               {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("STATE"), QStringLiteral("Z")}});
        added = true;
    });
    // 13 + 3 units were sent. The unit inserted mid-run stays in Z, and AVT's file bytes are
    // unchanged.
    EXPECT_EQ(r.units(), 16);
    EXPECT_EQ(unitStates(), QStringLiteral("WWWWWWWWWWWWWWWWWSZ"));
    EXPECT_EQ(read(QDir(ordersDir()).filePath(QStringLiteral("26000001.txt"))),
              read(QStringLiteral(DETALIX_TEST_DATA_DIR "/purchasing/expected/order_avt.txt")));
    const DispatchResult next = SupplierOrders::dispatch(store(), manager(), ordersDir(), now);
    ASSERT_EQ(next.orders.size(), 1);
    // The sequence continues at 3 rather than reusing a number.
    EXPECT_EQ(next.orders[0].file, QStringLiteral("26000003.txt"));
    EXPECT_EQ(next.orders[0].units, 1);
}

TEST_P(SupplierOrdersTest, AFailedRunMovesNothingAndLeavesNoFile)
{
    const QString dir = ordersDir();
    const QString sent = QDir(dir).filePath(QStringLiteral("26000001.txt"));
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        SupplierOrders::Progress progress;
        ActingUser user;
        const char *message;
    };
    // Cases run in order and share the directory. The first creates 26000001.txt, the second
    // removes it, and the third deletes the orders directory. The accountant case therefore runs
    // with no directory yet gets the rights message, so rights are checked before the directory.
    const Case cases[] = {
        // A file of the first order's name is not ours to overwrite.
        {"existing file", [&] {
             QFile f(sent);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("sent before");
         }, {}, manager(), "В каталоге заказов уже есть файл 26000001.txt"},
        // The run breaks after the first file: it is taken back with everything else.
        {"failure after a file", [&] { QFile::remove(sent); },
         [](const SentOrder &) { throw StoreError(QStringLiteral("диск заполнен")); }, manager(), "диск заполнен"},
        {"no orders directory", [&] { QDir(dir).removeRecursively(); }, {}, manager(), "Нет каталога заказов"},
        {"accountant", [] {}, {}, accountant(), "Выгрузка заказов поставщикам доступна только"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QStringList before = files();
        try {
            // Each failure must reach the caller as a StoreError whose message starts with the
            // case's text.
            SupplierOrders::dispatch(store(), c.user, dir, now, c.progress);
            ADD_FAILURE() << "dispatched";
        } catch (const StoreError &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(unitStates(), allStates);
        EXPECT_EQ(count(store(), QStringLiteral("sendorders")), 0);
        EXPECT_EQ(files(), before);
    }
    // The sequence is written in hexadecimal over six places, so 26 becomes 00001A.
    EXPECT_EQ(SupplierOrders::fileName(QDate(2004, 1, 5), 26), QStringLiteral("0400001A.txt"));
}

// A run killed between its commit and the renames leaves "<name>.part" files: the next run renames those
// the store committed and drops those it never did.
TEST_P(SupplierOrdersTest, PendingFilesOfAnInterruptedRunAreFinishedOrDropped)
{
    const DispatchResult r = SupplierOrders::dispatch(store(), manager(), ordersDir(), now);
    ASSERT_EQ(r.orders.size(), 2);
    const QDir dir(ordersDir());
    // Turns a finished file back into ".part", as if the run had committed but never renamed it.
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("26000001.txt")), dir.filePath(QStringLiteral("26000001.txt.part"))));
    // Sequence 9 was never committed, so this pending file must be dropped.
    QFile stray(dir.filePath(QStringLiteral("26000009.txt.part")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    // No Z units remain, so there are no new orders, but the pending files are settled all the
    // same.
    EXPECT_TRUE(SupplierOrders::dispatch(store(), manager(), ordersDir(), now).orders.isEmpty());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("26000001.txt"), QStringLiteral("26000002.txt")}));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("26000001.txt"))),
              read(QStringLiteral(DETALIX_TEST_DATA_DIR "/purchasing/expected/order_avt.txt")));
}

INSTANTIATE_ENGINES(SupplierOrdersTest);
