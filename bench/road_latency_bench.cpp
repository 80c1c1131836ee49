// Statements and time per action of the counter and purchasing road, on SQLite and on PostgreSQL over
// TCP, directly and with a delay added to every round trip (a workstation on a real network).
//
//   road_latency_bench [--pg CONNECTION] [--delay-us 500] [--history N]
//
// CONNECTION names the PostgreSQL server (a socket directory or a TCP host); the benchmark always
// reaches it through its own TCP relay on 127.0.0.1, once without delay and once holding every message
// of the client for --delay-us microseconds before passing it on. The relay also counts the client's
// messages, i.e. the round trips. --history gives the client that many sold units beforehand, so the
// per-action time can be compared for a new client and one with a long history.
//
// Actions (the second pass is reported; the first warms the connection up):
//   order of 100 lines (half reserved from stock, half ordered), an invoice line of 100 units filling
//   100 waiting client units, marking 100 units for hand-over, the issue of the marked units, marking
//   them for payment, the cash payment, the return of a paid cheque line of 100 units, the return of an
//   issued note line of 100 units, and a dispatch of 10,000 units to 20 suppliers.
// Targets: at most 20 statements per action whatever the number of units; the 100-line order under
// 100 ms with 0.5 ms per round trip.
#include "purchasing/IncomingInvoices.h"
#include "purchasing/SupplierOrders.h"
#include "sales/ClientOrders.h"
#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/GoodsIssue.h"
#include "sales/PreorderBasket.h"
#include "sales/StockMarking.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreSetup.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const ActingUser user{QStringLiteral("bench"), QStringLiteral("A")};

// A TCP relay on 127.0.0.1 to the server: each chunk the client sends is held for the delay before it
// is passed on, which adds the delay to every round trip; the chunks are counted.
class Relay
{
public:
    // Binding to port 0 lets the kernel choose a free loopback port, which getsockname then reads
    // back. The accept thread starts last, after m_listenPort is known, so a client can be given
    // the port as soon as the constructor returns. A failed bind or listen aborts the program.
    Relay(QString upstreamHost, int upstreamPort, int delayUs)
        : m_host(std::move(upstreamHost))
        , m_port(upstreamPort)
        , m_delayUs(delayUs)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0)
            qFatal("relay: cannot listen on 127.0.0.1");
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_listenPort = ntohs(a.sin_port);
        m_accept = std::thread([this] { acceptLoop(); });
    }
    // Teardown order matters. Shutting the listening socket down makes the blocked accept fail, so
    // acceptLoop returns and its thread can be joined before the lock is taken, and no pump is
    // added afterwards. Shutting every connection down wakes the pumps blocked in read.
    // Descriptors are closed only after all pumps have joined, so no thread reads a closed or
    // reused descriptor.
    ~Relay()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_accept.join();
        std::lock_guard lock(m_mutex);
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread &t : m_pumps)
            t.join();
        for (int fd : m_fds)
            ::close(fd);
    }
    int port() const { return m_listenPort; }
    // A running total of client chunks since the relay started; callers take the difference of two
    // readings.
    qint64 messages() const { return m_messages; }

private:
    // A host beginning with '/' is taken as a socket directory and reached by PostgreSQL's socket
    // naming, for example "/tmp" with port 5432 gives "/tmp/.s.PGSQL.5432". Otherwise inet_pton
    // reads the host as a dotted IPv4 address. A failed connect aborts the program.
    int connectUpstream() const
    {
        if (m_host.startsWith(QLatin1Char('/'))) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un u{};
            u.sun_family = AF_UNIX;
            const QByteArray path = (m_host + QStringLiteral("/.s.PGSQL.%1").arg(m_port)).toLocal8Bit();
            qstrncpy(u.sun_path, path.constData(), sizeof u.sun_path);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&u), sizeof u) != 0)
                qFatal("relay: cannot reach %s", path.constData());
            return fd;
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_port));
        ::inet_pton(AF_INET, m_host.toLatin1().constData(), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            qFatal("relay: cannot reach %s:%d", qPrintable(m_host), m_port);
        // Without TCP_NODELAY, Nagle's algorithm could hold small protocol messages back and add a
        // delay of its own on top of the configured one.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }
    // Each accepted client gets its own upstream connection and two pump threads, one per
    // direction. Only the client-to-server direction is delayed and counted.
    void acceptLoop()
    {
        while (!m_stop) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            // accept fails once the destructor shuts the listening socket down; that is the loop's
            // only way out while it waits.
            if (client < 0)
                return;
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            const int server = connectUpstream();
            // The descriptors and threads are recorded under the mutex so the destructor can shut
            // down and join all of them.
            std::lock_guard lock(m_mutex);
            m_fds << client << server;
            m_pumps.emplace_back([this, client, server] { pump(client, server, true); });
            m_pumps.emplace_back([this, client, server] { pump(server, client, false); });
        }
    }
    // A read returns whatever bytes have arrived, up to 64 KiB, so one counted chunk is not
    // necessarily exactly one protocol message. Since the client waits for the server's reply,
    // holding each of its chunks before writing adds the delay once per round trip.
    void pump(int from, int to, bool delayed)
    {
        std::vector<char> buf(1 << 16);
        for (;;) {
            const ssize_t n = ::read(from, buf.data(), buf.size());
            if (n <= 0)
                break;
            if (delayed) {
                ++m_messages;
                if (m_delayUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(m_delayUs));
            }
            // write may pass on only part of the chunk, so the loop writes until all n bytes are
            // out. It gives up silently if the peer has gone.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(to, buf.data() + done, size_t(n - done));
                if (w <= 0)
                    return;
                done += w;
            }
        }
        ::shutdown(to, SHUT_WR);
    }

    QString m_host;
    int m_port;
    int m_delayUs;
    int m_listen = -1;
    int m_listenPort = 0;
    // Atomic because it is written by the destructor and read by the accept thread.
    std::atomic<bool> m_stop{false};
    // Atomic because pump threads increment it while the benchmark thread reads it.
    std::atomic<qint64> m_messages{0};
    std::thread m_accept;
    // Guards m_fds and m_pumps, which both the accept thread and the destructor touch.
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
    QList<int> m_fds;
};

// The counts and time of one measured action; roundTrips stays -1 when no relay is used (SQLite),
// and main prints fewer columns for it.
struct Figure
{
    QString action;
    qint64 statements = 0;
    qint64 roundTrips = -1;
    double ms = 0;
};

// Builds the data one pass of the counter and purchasing actions needs, then runs the actions in
// order. Each action works on the units the previous one left, so the order cannot be changed.
// Every action is measured by statement count, relay chunks and wall time.
class Road
{
public:
    // relay is null for SQLite; the store and relay must outlive the Road.
    Road(Store &store, const Relay *relay, QString ordersDir)
        : m_store(store)
        , m_relay(relay)
        , m_orders(std::move(ordersDir))
    {
    }

    // Everything is written in one transaction. The recursive CTE always yields its first row, so
    // with history 0 it still inserts one unit, part "H1"; the later delete removes it. With
    // history 8, i = 1..8 gives the states N, K, Y, O, N, K, Y, O. Notes and cheques repeat every
    // 20,000 units, so a long history spreads over many documents.
    void setUp(qint64 history)
    {
        Transaction tx(m_store);
        m_store.execute(QStringLiteral("UPDATE settings SET NDS = 20, NAMESHORT = 'Bench', ZKPO = '1'"));
        RowWriter::insert(m_store, QStringLiteral("sklady"),
                          {{QStringLiteral("ID"), QStringLiteral("WH0")},
                           {QStringLiteral("SROK"), 1},
                           {QStringLiteral("PRIORITET"), 1},
                           {QStringLiteral("MAIN"), true}});
        RowWriter::insert(m_store, QStringLiteral("supplier"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("NAME"), QStringLiteral("Автодеталь")}});
        m_client = RowWriter::insertReturning(m_store, QStringLiteral("clients"),
                                              {{QStringLiteral("NAME"), QStringLiteral("Клиент")},
                                               {QStringLiteral("TYPE"), QStringLiteral("СТО")}},
                                              QStringLiteral("ID"));
        // The client's history: sold units over many notes and cheques, in the states the road's
        // statements look at.
        SqlQuery h(m_store,
                   QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :iUnits) "
                       "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, CLIENT_NR, "
                       "ORDER_NR, RASH_NAKL_NUM, CHEQUE_NR, PRICE_WO_NDS_CL) "
                       "SELECT 'AVT', 'H' || (i % 5000), 'G', 'Деталь', "
                       "CASE i % 4 WHEN 0 THEN 'O' WHEN 1 THEN 'N' WHEN 2 THEN 'K' ELSE 'Y' END, :iClient, "
                       "i % 20000, 'H' || (i % 20000), 'H' || (i % 20000), 10000 FROM n"));
        h.bind(QStringLiteral("iUnits"), history).bind(QStringLiteral("iClient"), m_client).exec();
        if (history == 0)
            m_store.execute(QStringLiteral("DELETE FROM skltovar WHERE PARTNUMBER LIKE 'H%'"));
        // Price lines P0000 to P0099, each with 5 in the WH0 column, are the parts the basket
        // orders in every pass.
        for (int i = 0; i < 100; ++i)
            RowWriter::insert(m_store, QStringLiteral("price"),
                              {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                               {QStringLiteral("PARTNUMBER"),
                                QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
                               {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                               {QStringLiteral("PARTNAME"), QStringLiteral("Деталь")},
                               {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")},
                               {QStringLiteral("ROZNICA"), qlonglong(1000000)},
                               {QStringLiteral("WH0"), 5}});
        tx.commit();
        // ANALYZE after the commit gives PostgreSQL's planner statistics that include the history,
        // so plans match a client with that many units.
        if (m_store.engine() == Engine::Postgres)
            m_store.execute(QStringLiteral("ANALYZE"));
    }

    // One pass of the road; `pass` keeps its documents apart from the other passes'.
    QList<Figure> run(int pass)
    {
        QList<Figure> out;
        const QDate today = QDate::currentDate();
        // Per-pass part names, for example "V2" and "U2" in pass 2, keep a pass from finding the
        // units of the one before.
        const QString v = QStringLiteral("V%1").arg(pass);
        const QString u = QStringLiteral("U%1").arg(pass);
        {
            // Half the basket lines have a free unit on stock; 100 units of V wait for the client, 100 of
            // U are issued to him on one note, 10,000 wait to be ordered from 20 suppliers.
            Transaction tx(m_store);
            // Even lines get a free unit in state S, so 50 of the 100 lines can be reserved from
            // stock and 50 must be ordered.
            for (int i = 0; i < 100; ++i) {
                const QString part = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
                PreorderBasket::add(m_store, user,
                                    {QStringLiteral("AVT"), part, QStringLiteral("G"), QStringLiteral("AVT"),
                                     QStringLiteral("Деталь"), Money::fromInt(100)},
                                    1);
                if (i % 2 == 0)
                    RowWriter::insert(m_store, QStringLiteral("skltovar"),
                                      {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                                       {QStringLiteral("PARTNUMBER"), part},
                                       {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                                       {QStringLiteral("STATE"), QStringLiteral("S")}});
            }
            RowWriter::insert(m_store, QStringLiteral("price"),
                              {{QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                               {QStringLiteral("PARTNUMBER"), v},
                               {QStringLiteral("GROUPCODE"), QStringLiteral("G")},
                               {QStringLiteral("PARTNAME"), QStringLiteral("Деталь")},
                               {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000002")},
                               {QStringLiteral("PRICE"), qlonglong(500000)},
                               {QStringLiteral("ROZNICA"), qlonglong(1000000)}});
            // ORDER_NR 7 here matches the order number the Receive selection below asks for.
            SqlQuery w(
                m_store,
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                    "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, PARTNAME, STATE, CLIENT_NR, "
                    "ORDER_NR, ORDER_DATA, PRICE_WO_NDS_CL, RASH_NAKL_NUM, D_POLUCHENIA_CL, "
                    "D_OPLATY_CL_ORIENTIR) "
                    "SELECT 'AVT', :sPart, 'G', 'Деталь', :sState, :iClient, 7, :dOrder, 10000, "
                    ":sNote, :dIssued, :dDue FROM n"));
            w.bind(QStringLiteral("sPart"), v)
                .bind(QStringLiteral("sState"), QStringLiteral("W"))
                .bind(QStringLiteral("iClient"), m_client)
                .bind(QStringLiteral("dOrder"), today)
                .bindNull(QStringLiteral("sNote"))
                .bindNull(QStringLiteral("dIssued"))
                .bindNull(QStringLiteral("dDue"))
                .exec();
            // The second insert binds only sPart, sState, sNote, dIssued and dDue again; iClient
            // and dOrder are not bound again. Its note number "U<pass>" equals u, which the
            // issued-line return below relies on.
            w.bind(QStringLiteral("sPart"), u)
                .bind(QStringLiteral("sState"), QStringLiteral("K"))
                .bind(QStringLiteral("sNote"), QStringLiteral("U%1").arg(pass))
                .bind(QStringLiteral("dIssued"), today)
                .bind(QStringLiteral("dDue"), today)
                .exec();
            // 10,000 units in state Z spread over suppliers S0 to S19 and 2,000 parts; these are
            // what the dispatch sends.
            SqlQuery z(m_store,
                       QStringLiteral(
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                           "INSERT INTO skltovar (SUPPLIER, PARTNUMBER, GROUPCODE, STATE, CLIENT_NR) "
                           "SELECT 'S' || (i % 20), 'Z' || (i % 2000), 'G', 'Z', 0 FROM n"));
            z.exec();
            tx.commit();
        }

        out << measure(QStringLiteral("order of 100 lines"), [&] {
            const PlacedOrder o = ClientOrders::placeFromBasket(m_store, user, m_client, today);
            expect(o.units.size() == 100, "order");
        });
        // The invoice header is created outside any measure, so only the line posting is timed.
        InvoiceKey invoice;
        {
            InvoiceInput in;
            in.date = today;
            in.supplier = QStringLiteral("AVT");
            in.supplierNumber = QStringLiteral("N%1").arg(pass);
            invoice = IncomingInvoices::add(m_store, user, QStringLiteral("ПР"), in, today);
        }
        out << measure(QStringLiteral("invoice line of 100 units"), [&] {
            const LinePosted p =
                IncomingInvoices::postLine(m_store, user, invoice,
                                           {v, QStringLiteral("G"), 100, Money::fromInt(50), {}});
            // All 100 units posted must fill the 100 units of v waiting for the client.
            expect(p.reserved == 100, "invoice line");
        });
        // The listing is done outside the measure. Its record numbers are reused by the payment
        // marking and the cash payment, so those act on the same 100 units.
        StockMarking::Selection receive{StockMarking::Mode::Receive, m_client, 7, today, v};
        const QList<StockMarking::Unit> reserved = StockMarking::list(m_store, receive);
        QList<qint64> recnos;
        for (const StockMarking::Unit &x : reserved)
            recnos << x.recno;
        out << measure(QStringLiteral("marking 100 units for hand-over"),
                       [&] { expect(StockMarking::move(m_store, receive, recnos) == 100, "marking"); });
        IssuedNote note;
        out << measure(QStringLiteral("issue of 100 units"), [&] {
            note = GoodsIssue::issueBasket(m_store, user, m_client, today);
            expect(note.units.size() == 100, "issue");
        });
        // The selection names the note the issue just made, so the issue must have run first.
        StockMarking::Selection pay{
            StockMarking::Mode::PayNote, m_client, 0, {}, {}, note.note.number, today};
        out << measure(QStringLiteral("marking 100 units for payment"),
                       [&] { expect(StockMarking::move(m_store, pay, recnos) == 100, "payment marking"); });
        Payment paid;
        out << measure(QStringLiteral("cash payment of 100 units"), [&] {
            paid = ClientPayments::payCash(m_store, user, m_client, recnos, today);
            expect(paid.units.size() == 100, "payment");
        });
        // Answering every confirmation with yes lets the returns run without a prompt.
        const Confirm yes = [](const QString &) { return true; };
        out << measure(QStringLiteral("return of a paid line of 100 units"), [&] {
            const ReturnResult r =
                ClientReturns::returnCash(m_store, user, m_client, paid.cheque, v, yes, today);
            expect(r.units.size() == 100, "paid return");
        });
        out << measure(QStringLiteral("return of an issued line of 100 units"), [&] {
            // u serves both as the note number and as the part, since the setup gave the issued
            // note the name "U<pass>".
            const ReturnResult r =
                ClientReturns::returnIssued(m_store, user, m_client, u, u, today, today, yes);
            expect(r.units.size() == 100, "issued return");
        });
        // The units the order placed with suppliers are not part of the dispatch measured.
        m_store.execute(QStringLiteral("DELETE FROM skltovar WHERE STATE = 'Z' AND PARTNUMBER LIKE 'P%'"));
        // The count must be exactly 10,000, which is why the order's own Z units of P parts were
        // deleted just before.
        out << measure(QStringLiteral("dispatch of 10,000 units"), [&] {
            const DispatchResult d =
                SupplierOrders::dispatch(m_store, user, m_orders, QDateTime::currentDateTime());
            expect(d.units() == 10000, "dispatch");
        });
        return out;
    }

    bool failed() const { return m_failed; }

private:
    // Both the statement count and the relay's chunk count are cumulative, so each figure is the
    // difference between readings taken just before and just after the work.
    Figure measure(const QString &action, const std::function<void()> &work)
    {
        Figure f;
        f.action = action;
        const qint64 statements = m_store.statementCount();
        const qint64 trips = m_relay ? m_relay->messages() : 0;
        QElapsedTimer t;
        t.start();
        work();
        f.ms = t.nsecsElapsed() / 1e6;
        f.statements = m_store.statementCount() - statements;
        if (m_relay)
            f.roundTrips = m_relay->messages() - trips;
        return f;
    }
    // A wrong result is recorded rather than fatal, so every figure is still printed and main then
    // returns 1.
    void expect(bool ok, const char *what)
    {
        if (!ok) {
            std::fprintf(stderr, "unexpected result of the %s\n", what);
            m_failed = true;
        }
    }

    Store &m_store;
    const Relay *m_relay;
    QString m_orders;
    qint64 m_client = 0;
    bool m_failed = false;
};

// Finds key=value in a connection string; the value ends at whitespace. For example "dbname=x
// port=5433" with "port" gives "5433", and an absent key gives an empty string.
QString keyValue(const QString &connection, const QString &key)
{
    const QRegularExpression re(QStringLiteral("(?:^|\\s)%1\\s*=\\s*(\\S+)").arg(key));
    const QRegularExpressionMatch m = re.match(connection);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Removes host, port and hostaddr so the relay's address appended later is the only one. For
// example "dbname=x host=/tmp port=5433" becomes "dbname=x".
QString withoutHostAndPort(QString connection)
{
    connection.remove(QRegularExpression(QStringLiteral("(?:^|\\s)(?:host|port|hostaddr)\\s*=\\s*\\S+")));
    return connection.trimmed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString pg;
    int delayUs = 500;
    qint64 history = 0;
    // The loop steps by one, so every argument is tried as a key and any unknown word is skipped.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--pg"))
            pg = args[i + 1];
        else if (args[i] == QLatin1String("--delay-us"))
            delayUs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--history"))
            history = args[i + 1].toLongLong();
    }
    struct Setup
    {
        QString name;
        int delayUs; // -1: SQLite
    };
    QList<Setup> setups{{QStringLiteral("SQLite"), -1}};
    if (!pg.isEmpty()) {
        setups << Setup{QStringLiteral("PostgreSQL, TCP"), 0};
        // The label shows milliseconds, for example 500 us as "0.5 ms".
        setups << Setup{QStringLiteral("PostgreSQL, TCP + %1 ms").arg(delayUs / 1000.0), delayUs};
    }
    std::printf("client history: %lld units\n", history);
    int rc = 0;
    QList<QList<Figure>> results;
    for (const Setup &s : setups) {
        // A fresh directory per setup, holding the SQLite file and the dispatch's order files,
        // removed at the end of the iteration.
        QTemporaryDir dir;
        const QString orders = dir.filePath(QStringLiteral("orders"));
        QDir().mkpath(orders);
        std::unique_ptr<Relay> relay;
        StoreConfig config;
        QString schema, direct;
        if (s.delayUs < 0) {
            config = StoreConfig{Engine::Sqlite, dir.filePath(QStringLiteral("bench.sqlite")), {}, true};
        } else {
            const QString host = keyValue(pg, QStringLiteral("host"));
            const int port = keyValue(pg, QStringLiteral("port")).isEmpty()
                ? 5432
                : keyValue(pg, QStringLiteral("port")).toInt();
            // Each PostgreSQL setup gets its own relay, so its chunk count and delay start from
            // zero.
            relay =
                std::make_unique<Relay>(host.isEmpty() ? QStringLiteral("127.0.0.1") : host, port, s.delayUs);
            // A random schema name keeps runs on a shared server apart. The admin connection goes
            // straight to the server, not through the relay, so creating and dropping the schema
            // is never counted.
            schema = QStringLiteral("b_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            direct = withoutHostAndPort(pg) + QStringLiteral(" host=127.0.0.1 port=%1").arg(relay->port());
            Store admin(StoreConfig{Engine::Postgres, {}, pg});
            admin.open();
            admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
            config = StoreConfig{Engine::Postgres,
                                 {},
                                 direct + QStringLiteral(" options='-c search_path=%1'").arg(schema)};
        }
        {
            Store store(config);
            store.open();
            StoreSetup::initialize(store, QStringLiteral("bench"));
            RowWriter::insert(store, QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), user.name},
                               {QStringLiteral("FLN"), user.name},
                               {QStringLiteral("PASS"), QStringLiteral("-")},
                               {QStringLiteral("LEVEL"), user.level}});
            Road road(store, relay.get(), orders);
            road.setUp(history);
            // The first pass warms the connection up and is discarded; only the second pass is
            // kept.
            road.run(1);
            results << road.run(2);
            if (road.failed())
                rc = 1;
        }
        if (!schema.isEmpty()) {
            Store admin(StoreConfig{Engine::Postgres, {}, pg});
            admin.open();
            admin.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
        }
    }
    std::printf("%-40s", "action");
    for (const Setup &s : setups)
        std::printf(" | %-28s", qPrintable(s.name));
    std::printf("\n%-40s", "");
    for (const Setup &s : setups)
        std::printf(" | %-28s", s.delayUs < 0 ? "statements     ms" : "stmts  trips        ms");
    std::printf("\n");
    // Every setup runs the same actions in the same order, so the first setup's list supplies the
    // row names and results[s][a] lines up.
    for (int a = 0; a < results.first().size(); ++a) {
        std::printf("%-40s", qPrintable(results.first()[a].action));
        for (int s = 0; s < results.size(); ++s) {
            const Figure &f = results[s][a];
            if (f.roundTrips < 0)
                std::printf(" | %10lld %9.1f        ", f.statements, f.ms);
            else
                std::printf(" | %5lld %6lld %9.1f       ", f.statements, f.roundTrips, f.ms);
        }
        std::printf("\n");
    }
    std::printf(
        "targets: at most 20 statements per action; the 100-line order under 100 ms with 0.5 ms per round "
        "trip\n");
    return rc;
}
