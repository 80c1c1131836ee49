// Workstation soak: several processes, each with its own connection, work one store at once with a
// random mix of the shop's daily operations, then the store's invariants are checked.
//
//   detalix-soak [--engine sqlite|pg] [--procs N] [--seconds S] [--clients K] [--think MS] [--home DIR] [--seed X] [--keep]
//
// Without --home a demo shop is made in a new directory (`detalix-cli demo`; on PostgreSQL in a schema of
// its own on the server of $DETALIX_TEST_PG) and given stock to work on. Each worker counts, per kind of
// operation, the runs, the designed refusals (the stale-list refusal apart from the others) and the
// errors; the parent sums them into a table and runs `detalix-cli check` on the store. Any error is a
// defect: its text is printed with the table. --clients K lets all workers serve only the first K clients,
// so that they meet on the same units far more often than a shop's counters would; --think MS pauses up to
// MS milliseconds between reading a list and acting on it, as a user looks at the screen before clicking. Exit 0 only when there was no error and the check passed.
#include "exchange/PriceImport.h"
#include "purchasing/IncomingInvoices.h"
#include "purchasing/MinimumStock.h"
#include "purchasing/SupplierOrders.h"
#include "sales/ClientOrders.h"
#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/GoodsIssue.h"
#include "sales/PreorderBasket.h"
#include "sales/StockMarking.h"
#include "shell/ActingUser.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Migrations.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

// Message text that marks the stale-list refusal; run matches any UserError message containing it
// and counts it under stale, apart from the other refusals.
const QString StaleText = QStringLiteral("Данные изменены другим пользователем");

// What one kind of operation did in one process (or, summed, in all).
struct Tally
{
    // Each attempt lands in exactly one of runs, idle, stale, refused or errors, so their sum is
    // the attempt count printTable divides ms by.
    qint64 runs = 0;     // completed
    qint64 idle = 0;     // found nothing to do
    qint64 stale = 0;    // refused: the list changed under the user
    qint64 refused = 0;  // other designed refusals
    qint64 errors = 0;
    // Wall time in milliseconds summed over every attempt, whatever its outcome, not over
    // completed runs alone.
    double ms = 0;
    // Counts per first line of message text; keys are sent to the parent as the last tab-separated
    // field, so they must not hold line breaks.
    QMap<QString, qint64> refusals, errorTexts;
};

// Keeps only the text before the first CR or LF and collapses whitespace, tabs included, so
// multi-line messages fall into one bucket and fit on one protocol line.
QString firstLine(const QString &text) { return text.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0).simplified(); }

// ---------------------------------------------------------------------------------------------------------
// One worker: its own connection, its own basket (a user name of its own) and its own files.

class Worker
{
public:
    // The user name is soak plus the worker index, so each worker's preorder basket is separate;
    // the seed makes its random mix repeatable for a given --seed.
    Worker(Store &store, const ProgramDir &home, int index, quint32 seed, int clients, int think)
        : m_store(store)
        , m_home(home)
        , m_user{QStringLiteral("soak%1").arg(index), QStringLiteral("A")}
        , m_index(index)
        , m_rng(seed)
        , m_clientLimit(clients)
        , m_think(think)
    {
    }

    // One random operation. Returns false when it found nothing to do.
    using Op = std::function<bool()>;
    // One entry of the weighted mix: the name is the row in the table, the weight its share of the
    // draws.
    struct Kind
    {
        QString name;
        int weight;
        Op op;
    };

    // Weights add up to 84, so order runs about 20 in 84 draws and dispatch or uni-import about 3
    // in 84 each.
    QList<Kind> kinds()
    {
        return {
            {QStringLiteral("order"), 20, [this] { return order(); }},
            {QStringLiteral("issue"), 12, [this] { return issue(); }},
            {QStringLiteral("marking"), 12, [this] { return marking(); }},
            {QStringLiteral("pay-cash"), 6, [this] { return pay(true); }},
            {QStringLiteral("pay-bank"), 6, [this] { return pay(false); }},
            {QStringLiteral("return"), 6, [this] { return giveBack(); }},
            {QStringLiteral("invoice-line"), 12, [this] { return invoiceLine(); }},
            {QStringLiteral("minstock"), 4, [this] { return minimumStock(); }},
            {QStringLiteral("dispatch"), 3, [this] { return dispatch(); }},
            {QStringLiteral("uni-import"), 3, [this] { return uniImport(); }},
        };
    }

    // Repeats weighted random operations until the time is up; the last operation may run past the
    // limit because the clock is checked only between operations.
    void run(qint64 seconds, QMap<QString, Tally> &tallies)
    {
        // Reference lists must be loaded before the loop: every operation picks from them.
        loadReferenceData();
        // Clears whatever the basket held, so each run starts empty; the basket is cleared again
        // after the loop.
        PreorderBasket::clear(m_store, m_user);
        const QList<Kind> all = kinds();
        int total = 0;
        for (const Kind &k : all)
            total += k.weight;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            // Weighted pick: draw in [0, total) and subtract weights in list order until the draw
            // is below one. With 84 in all, a draw of 25 passes order (25 - 20 = 5) and lands on
            // issue, since 5 < 12.
            int pick = int(m_rng.bounded(total));
            const Kind *kind = &all.first();
            for (const Kind &k : all) {
                if (pick < k.weight) {
                    kind = &k;
                    break;
                }
                pick -= k.weight;
            }
            // Creates the tally on first use, so kinds that never came up have no row in the
            // table.
            Tally &t = tallies[kind->name];
            QElapsedTimer op;
            op.start();
            try {
                if (kind->op())
                    ++t.runs;
                else
                    ++t.idle;
            } catch (const UserError &e) {
                // A UserError is a refusal the shop program meant to give; only the stale text is
                // split off, the rest are counted by first line.
                if (e.message().contains(StaleText))
                    ++t.stale;
                else {
                    ++t.refused;
                    ++t.refusals[firstLine(e.message())];
                }
            } catch (const StoreError &e) {
                // A StoreError, or any other std::exception, is an error, and the soak fails if it
                // sees any.
                ++t.errors;
                ++t.errorTexts[firstLine(e.message())];
            } catch (const std::exception &e) {
                ++t.errors;
                ++t.errorTexts[QString::fromLocal8Bit(e.what())];
            }
            // Time is added after the try block, so refused and failed attempts count toward ms/op
            // too.
            t.ms += op.nsecsElapsed() / 1e6;
            if (m_store.inTransaction()) {
                // An operation must never leave its transaction open: that is a defect of its own.
                ++t.errors;
                ++t.errorTexts[QStringLiteral("transaction left open")];
                // Rolls back until no transaction is open, unwinding any nesting, so the next
                // operation starts on a clean connection.
                while (m_store.inTransaction())
                    m_store.rollback();
            }
        }
        PreorderBasket::clear(m_store, m_user);
    }

private:
    void think()
    {
        // Pauses 0 to m_think milliseconds inclusive; with --think 0 there is no pause at all.
        if (m_think > 0)
            QThread::msleep(m_rng.bounded(m_think + 1));
    }

    // Uniform pick from a list that must not be empty; the caller guards any list that can be.
    qint64 any(const QList<qint64> &list) { return list.at(int(m_rng.bounded(qsizetype(list.size())))); }
    template <typename T> const T &anyOf(const QList<T> &list) { return list.at(int(m_rng.bounded(qsizetype(list.size())))); }

    void loadReferenceData()
    {
        // Clients are read in ID order, so --clients K keeps the same lowest K IDs in every worker
        // and they all compete for those clients.
        SqlQuery c(m_store, QStringLiteral("SELECT ID FROM clients WHERE ID > 0 ORDER BY ID"));
        c.exec();
        while (c.next())
            m_clients << c.value(0).toLongLong();
        if (m_clientLimit > 0 && m_clients.size() > m_clientLimit)
            m_clients.resize(m_clientLimit);
        // Same price filter as prepare, so workers pick only parts that the opening invoices
        // stocked.
        SqlQuery p(m_store, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, SUPNAME, PARTNAME, ROZNICA, PRICE "
                                           "FROM price WHERE CROSSNUMBER <> '0000000000' ORDER BY SUPPLIER, PARTNUMBER"));
        p.exec();
        while (p.next()) {
            m_prices.append({p.text(QStringLiteral("SUPPLIER")), p.text(QStringLiteral("PARTNUMBER")),
                             p.text(QStringLiteral("GROUPCODE")), p.text(QStringLiteral("SUPNAME")),
                             p.text(QStringLiteral("PARTNAME")), p.money(QStringLiteral("ROZNICA"))});
            // m_cost runs parallel to m_prices by index; invoiceLine reads the purchase price at
            // the same index as the picked line.
            m_cost.append(p.money(QStringLiteral("PRICE")));
        }
        // Suppliers having minimum stock rows; if there are none, minimumStock always comes out
        // idle.
        SqlQuery s(m_store, QStringLiteral("SELECT DISTINCT SUPPLIER FROM minsklad ORDER BY SUPPLIER"));
        s.exec();
        while (s.next())
            m_minSuppliers << s.value(0).toString();
    }

    // Runs a query with a :c parameter bound to the client and returns the first column of the
    // first row, or 0 when there is no row.
    qint64 scalar(const QString &sql, qint64 client)
    {
        SqlQuery q(m_store, sql);
        q.bind(QStringLiteral("c"), client).exec();
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    bool order()
    {
        // Empties the basket so the order holds only the lines added here, even if an earlier
        // order attempt failed and left lines behind.
        PreorderBasket::clear(m_store, m_user);
        const int lines = 1 + int(m_rng.bounded(3));
        for (int i = 0; i < lines; ++i) {
            const PriceLine &line = anyOf(m_prices);
            // A part already in the basket is not added again, so the order can have fewer than
            // the 1 to 3 lines drawn; each line added gets quantity 1 to 3.
            if (!PreorderBasket::contains(m_store, m_user, {line.partNumber, line.groupCode, line.supplier}))
                PreorderBasket::add(m_store, m_user, line, 1 + int(m_rng.bounded(3)));
        }
        ClientOrders::placeFromBasket(m_store, m_user, any(m_clients), QDate::currentDate());
        return true;
    }

    bool issue()
    {
        const qint64 client = any(m_clients);
        // Only a client with reserved units (state R) gets an issue attempt; otherwise the draw
        // counts as idle.
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM skltovar WHERE STATE = 'R' AND CLIENT_NR = :c"), client) == 0)
            return false;
        // The pause between the check and the issue gives other workers time to change the same
        // units, the way a second user at another counter would.
        think();
        GoodsIssue::issueReserved(m_store, m_user, client, QDate::currentDate());
        return true;
    }

    // Puts one issued line of a client into the payment basket, as the marking dialog does.
    // The issued, unpaid lines of a client (not those already in the payment basket).
    QList<ReceivedLine> issuedLines(qint64 client)
    {
        QList<ReceivedLine> lines;
        for (const ReceivedLine &l : GoodsIssue::received(m_store, client))
            if (l.state == QLatin1String("K") || l.state == QLatin1String("P"))
                lines << l;
        return lines;
    }

    bool marking()
    {
        const qint64 client = any(m_clients);
        const QList<ReceivedLine> lines = issuedLines(client);
        if (lines.isEmpty())
            return false;
        const ReceivedLine &l = anyOf(lines);
        // Selection in PayLine mode for the picked line's part, note, issued and due dates, as the
        // marking dialog would build it.
        StockMarking::Selection s{StockMarking::Mode::PayLine, client, 0, {}, l.partNumber, l.note, l.issued, l.due};
        QList<qint64> recnos;
        for (const StockMarking::Unit &u : StockMarking::list(m_store, s))
            recnos << u.recno;
        // The line may have changed since issuedLines was read; an empty unit list counts as idle
        // rather than a refusal.
        if (recnos.isEmpty())
            return false;
        think();
        // Moves every unit the listing showed, so a change by another worker during think is made
        // visible to StockMarking::move.
        StockMarking::move(m_store, s, recnos);
        return true;
    }

    bool pay(bool cash)
    {
        const qint64 client = any(m_clients);
        QList<qint64> shown;
        // Record numbers of the units in the client's payment basket at reading time; they are
        // passed as the list the user saw.
        for (const PaymentBasket::Unit &u : ClientPayments::basket(m_store, client).units)
            shown << u.recno;
        if (shown.isEmpty())
            return false;
        think();
        if (cash)
            ClientPayments::payCash(m_store, m_user, client, shown, QDate::currentDate());
        else
            ClientPayments::payBank(m_store, m_user, client, shown, QDate::currentDate());
        return true;
    }

    // Returns one issued line of a random client; the confirmation callback always answers yes, so
    // any question the return asks goes through.
    bool giveBack()
    {
        const qint64 client = any(m_clients);
        const QList<ReceivedLine> lines = issuedLines(client);
        if (lines.isEmpty())
            return false;
        const ReceivedLine &l = anyOf(lines);
        think();
        ClientReturns::returnIssued(m_store, m_user, client, l.note, l.partNumber, l.issued, l.due,
                                    [](const QString &) { return true; });
        return true;
    }

    // A line of the worker's current invoice of one supplier; a new invoice every ten lines.
    bool invoiceLine()
    {
        // One index is drawn so the price line and its purchase cost in m_cost stay matched.
        const int i = int(m_rng.bounded(qsizetype(m_prices.size())));
        const PriceLine &line = m_prices.at(i);
        // A reference into the map: assigning a new key below replaces the supplier's current
        // invoice.
        InvoiceKey &key = m_invoices[line.supplier];
        // A new invoice is opened when the supplier has none yet, when ten lines have been posted
        // to the current one, or when the part already has a line on it, so a part is posted at
        // most once per invoice.
        if (!key.isValid() || m_invoiceLines[line.supplier] >= 10
            || IncomingInvoices::line(m_store, key, line.partNumber, line.groupCode)) {
            InvoiceInput in;
            in.date = QDate::currentDate();
            in.supplier = line.supplier;
            // Supplier numbers are S, worker index, dash and a counter shared by all suppliers of
            // this worker: the fifth invoice of worker 3 is S3-5, so no two workers or invoices
            // share a number.
            in.supplierNumber = QStringLiteral("S%1-%2").arg(m_index).arg(++m_invoiceCount);
            in.delay = 14;
            key = IncomingInvoices::add(m_store, m_user, QStringLiteral("ПР"), in, QDate::currentDate());
            m_invoiceLines[line.supplier] = 0;
        }
        // Posts 1 to 6 units at the price list's purchase price.
        IncomingInvoices::postLine(m_store, m_user, key,
                                   {line.partNumber, line.groupCode, 1 + int(m_rng.bounded(6)), m_cost.at(i), {}});
        ++m_invoiceLines[line.supplier];
        return true;
    }

    bool minimumStock()
    {
        if (m_minSuppliers.isEmpty())
            return false;
        const ReplenishResult r = MinimumStock::replenish(m_store, m_user, anyOf(m_minSuppliers), QDate::currentDate());
        // Counts as a run only when replenishment actually ordered units; otherwise idle.
        return r.units() > 0;
    }

    bool dispatch()
    {
        // Each worker writes its order files into its own w<index> subdirectory of the orders
        // directory, so workers do not overwrite each other's files.
        const QString dir = QDir(m_home.ordersDir()).filePath(QStringLiteral("w%1").arg(m_index));
        QDir().mkpath(dir);
        const DispatchResult r = SupplierOrders::dispatch(m_store, m_user, dir, QDateTime::currentDateTime());
        return !r.orders.isEmpty();
    }

    // A small price list of one supplier: some of its parts with new stock figures.
    bool uniImport()
    {
        // The supplier is chosen through a random price line, so suppliers with more parts come up
        // more often.
        const QString supplier = anyOf(m_prices).supplier;
        // Header line: tag, the supplier code twice, today's date as dd.MM.yyyy, then 100.
        QStringList lines{QStringLiteral("UNIPRICE\t%1\t%1\t%2\t100").arg(supplier, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))};
        for (int i = 0; i < m_prices.size(); ++i) {
            const PriceLine &p = m_prices.at(i);
            // A coin flip per part of the supplier, so a file holds about half of its parts and
            // may hold none.
            if (p.supplier != supplier || m_rng.bounded(2) == 0)
                continue;
            // List prices are whole hryvnias in the format.
            const QString price = QString::number(qMax<qint64>(1, p.roznica.toPlainString(0).toLongLong()));
            // Group, part, name and price fill the first four fields; the last two are random
            // integers from 0 to 19.
            lines << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                         .arg(p.groupCode, p.partNumber, p.partName, price)
                         .arg(m_rng.bounded(20))
                         .arg(m_rng.bounded(20));
        }
        // One file per worker, truncated each time, so workers never read each other's lists.
        const QString file = QDir(m_home.importDir()).filePath(QStringLiteral("soak%1.uni").arg(m_index));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw StoreError(QStringLiteral("cannot write ") + file);
        // The file is written in windows-1251 with CRLF after every line, the last one included.
        QStringEncoder enc("windows-1251");
        f.write(enc(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.close();

        // inspect supplies the supplier name and coefficient the import needs, as taken from the
        // file just written.
        const UniFileInfo info = PriceImport::inspect(m_store, file);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        o.priceDate = QDate::currentDate();
        o.errorLog = QDir(m_home.importDir()).filePath(QStringLiteral("errors%1.log").arg(m_index));
        PriceImportListener listener;
        const PriceImportResult r = PriceImport(m_store, listener).run(o);
        // A failure of the import as a whole is an error; rejected lines only are a refusal,
        // counted under uni-import.
        if (!r.error.isEmpty())
            throw StoreError(r.error);
        if (r.counters.errors)
            throw UserError(QStringLiteral("UNI: строк с ошибками %1").arg(r.counters.errors));
        return true;
    }

    Store &m_store;
    const ProgramDir &m_home;
    // Holds the worker's own user name, which keys its preorder basket.
    ActingUser m_user;
    int m_index;
    QRandomGenerator m_rng;
    int m_clientLimit = 0;
    int m_think = 0;
    // Client IDs, possibly cut to the first --clients entries.
    QList<qint64> m_clients;
    QList<PriceLine> m_prices;
    QList<Money> m_cost;
    QStringList m_minSuppliers;
    // The current incoming invoice per supplier, with the number of lines posted to it in
    // m_invoiceLines.
    QMap<QString, InvoiceKey> m_invoices;
    QMap<QString, int> m_invoiceLines;
    // Counts every invoice this worker opened, across all suppliers, to make supplier numbers
    // unique.
    int m_invoiceCount = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Tallies travel from the workers to the parent as tab-separated lines on stdout.

void writeTallies(const QMap<QString, Tally> &tallies)
{
    // Protocol lines: T kind runs idle stale refused errors ms; R and E lines carry kind, count
    // and text, with the text last so readTallies can rejoin any tabs in it.
    for (auto it = tallies.begin(); it != tallies.end(); ++it) {
        const Tally &t = it.value();
        out << "T\t" << it.key() << '\t' << t.runs << '\t' << t.idle << '\t' << t.stale << '\t' << t.refused << '\t'
            << t.errors << '\t' << QString::number(t.ms, 'f', 1) << '\n';
        for (auto r = t.refusals.begin(); r != t.refusals.end(); ++r)
            out << "R\t" << it.key() << '\t' << r.value() << '\t' << r.key() << '\n';
        for (auto e = t.errorTexts.begin(); e != t.errorTexts.end(); ++e)
            out << "E\t" << it.key() << '\t' << e.value() << '\t' << e.key() << '\n';
    }
    // The parent reads stdout only after the worker exits; flushing here makes sure nothing stays
    // buffered.
    out.flush();
}

// Adds the lines of one worker into the running totals, so calling it for each worker sums them
// all.
void readTallies(const QString &text, QMap<QString, Tally> &tallies)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Lines with fewer than four fields are skipped, other output on stdout among them.
        if (f.size() < 4)
            continue;
        Tally &t = tallies[f[1]];
        // A T line needs all eight fields; a shorter one adds nothing.
        if (f[0] == QLatin1String("T") && f.size() >= 8) {
            t.runs += f[2].toLongLong();
            t.idle += f[3].toLongLong();
            t.stale += f[4].toLongLong();
            t.refused += f[5].toLongLong();
            t.errors += f[6].toLongLong();
            t.ms += f[7].toDouble();
        } else if (f[0] == QLatin1String("R")) {
            // Fields from the fourth on are joined back with tabs, so a message text that had tabs
            // keeps its key.
            t.refusals[f.mid(3).join(QLatin1Char('\t'))] += f[2].toLongLong();
        } else if (f[0] == QLatin1String("E")) {
            t.errorTexts[f.mid(3).join(QLatin1Char('\t'))] += f[2].toLongLong();
        }
    }
}

// Returns the argument after --name, or the fallback when the flag is absent or is the last
// argument: for --procs 8 it gives "8".
QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const int i = args.indexOf(QStringLiteral("--") + name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Opens the store that the ini file in the program directory describes; each process, workers
// included, has its own connection this way.
std::unique_ptr<Store> openStore(const ProgramDir &home)
{
    auto store = std::make_unique<Store>(Config::load(home.iniFile()).storeConfig(home));
    store->open();
    return store;
}

// detalix-cli is expected in the same directory as this executable.
QString cliPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("detalix-cli")); }

// Runs detalix-cli to completion with no timeout; stdout and stderr come back merged in one text.
// A crash returns -1, so it is never taken for exit code 0.
int runCli(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(cliPath(), args);
    p.waitForFinished(-1);
    const QString text = QString::fromUtf8(p.readAll());
    if (output)
        *output = text;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Enough work for the mix: stock of every part from an opening invoice per supplier, clients of every
// kind, minimum stock rows of every supplier.
void prepare(Store &store)
{
    // Everything prepare writes is done as this admin user, apart from the workers' own users.
    const ActingUser admin{QStringLiteral("Admin"), QStringLiteral("A")};
    const QDate today = QDate::currentDate();
    {
        Transaction tx(store);
        const QStringList types{QStringLiteral("СТО"), QStringLiteral("Магазин"), QStringLiteral("Частное лицо"),
                                QStringLiteral("Корпоративный"), QStringLiteral("Партнер")};
        // Twenty clients numbered 01 to 20, with the five types taken in turn, so each type gets
        // four clients.
        for (int i = 0; i < 20; ++i)
            RowWriter::insert(store, QStringLiteral("clients"),
                              {{QStringLiteral("NAME"), QStringLiteral("Клиент нагрузки %1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("TYPE"), types.at(i % types.size())},
                               {QStringLiteral("KREDIT"), 7}});
        tx.commit();
    }
    // Price rows are read into a list in full before any posting starts, so the query is finished
    // before postLine writes.
    SqlQuery p(store, QStringLiteral("SELECT SUPPLIER, PARTNUMBER, GROUPCODE, PRICE FROM price "
                                     "WHERE CROSSNUMBER <> '0000000000' ORDER BY SUPPLIER, PARTNUMBER"));
    p.exec();
    QMap<QString, InvoiceKey> invoices;
    struct Row { QString supplier, part, group; Money price; };
    QList<Row> rows;
    while (p.next())
        rows.append({p.text(QStringLiteral("SUPPLIER")), p.text(QStringLiteral("PARTNUMBER")), p.text(QStringLiteral("GROUPCODE")),
                     p.money(QStringLiteral("PRICE"))});
    for (const Row &r : rows) {
        // One opening invoice per supplier, numbered OPEN-<supplier>, holds all of its parts.
        if (!invoices.contains(r.supplier)) {
            InvoiceInput in;
            in.date = today;
            in.supplier = r.supplier;
            in.supplierNumber = QStringLiteral("OPEN-%1").arg(r.supplier);
            in.delay = 30;
            invoices[r.supplier] = IncomingInvoices::add(store, admin, QStringLiteral("ПР"), in, today);
        }
        // Each part gets 40 units, and a minimum stock of 15 on the next line, so replenishment
        // has rows for every supplier.
        IncomingInvoices::postLine(store, admin, invoices[r.supplier], {r.part, r.group, 40, r.price, {}});
        MinimumStock::save(store, admin, {r.supplier, r.part, r.group}, 15);
    }
}

// Rates use the configured length, not the measured one, so a worker that overran its last
// operation slightly raises runs/s.
void printTable(const QMap<QString, Tally> &tallies, double seconds)
{
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("operation"), -14)
               .arg(QStringLiteral("runs"), 8)
               .arg(QStringLiteral("runs/s"), 8)
               .arg(QStringLiteral("idle"), 7)
               .arg(QStringLiteral("stale"), 7)
               .arg(QStringLiteral("refused"), 8)
               .arg(QStringLiteral("errors"), 7)
               .arg(QStringLiteral("ms/op"), 8);
    Tally sum;
    for (auto it = tallies.begin(); it != tallies.end(); ++it) {
        const Tally &t = it.value();
        // ms/op is averaged over all attempts, idle, refused and failed ones included; a kind with
        // no attempts shows 0.
        const qint64 attempts = t.runs + t.idle + t.stale + t.refused + t.errors;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                   .arg(it.key(), -14)
                   .arg(t.runs, 8)
                   .arg(t.runs / seconds, 8, 'f', 2)
                   .arg(t.idle, 7)
                   .arg(t.stale, 7)
                   .arg(t.refused, 8)
                   .arg(t.errors, 7)
                   .arg(attempts ? t.ms / attempts : 0.0, 8, 'f', 1);
        sum.runs += t.runs;
        sum.idle += t.idle;
        sum.stale += t.stale;
        sum.refused += t.refused;
        sum.errors += t.errors;
    }
    // The total row has no ms/op column, since ms is not summed into it.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("total"), -14)
               .arg(sum.runs, 8)
               .arg(sum.runs / seconds, 8, 'f', 2)
               .arg(sum.idle, 7)
               .arg(sum.stale, 7)
               .arg(sum.refused, 8)
               .arg(sum.errors, 7);
    // After the table, each refusal and error text with its count, errors tagged ERROR so they
    // stand out.
    for (auto it = tallies.begin(); it != tallies.end(); ++it) {
        for (auto r = it->refusals.begin(); r != it->refusals.end(); ++r)
            out << "refusal\t" << it.key() << '\t' << r.value() << '\t' << r.key() << '\n';
        for (auto e = it->errorTexts.begin(); e != it->errorTexts.end(); ++e)
            out << "ERROR\t" << it.key() << '\t' << e.value() << '\t' << e.key() << '\n';
    }
    out.flush();
}

// Worker role: every setting comes from the arguments the parent passed, and the tallies go to
// stdout for the parent to read.
int worker(const QStringList &args)
{
    const ProgramDir home(option(args, QStringLiteral("home")));
    auto store = openStore(home);
    QMap<QString, Tally> tallies;
    Worker w(*store, home, option(args, QStringLiteral("worker")).toInt(), option(args, QStringLiteral("seed")).toUInt(),
             option(args, QStringLiteral("clients"), QStringLiteral("0")).toInt(),
             option(args, QStringLiteral("think"), QStringLiteral("0")).toInt());
    // A StoreError thrown outside run, such as while opening the store, ends the worker in main
    // with exit 2, which the parent counts as a failed worker.
    w.run(option(args, QStringLiteral("seconds")).toLongLong(), tallies);
    writeTallies(tallies);
    return 0;
}

int parent(const QStringList &args)
{
    const QString engine = option(args, QStringLiteral("engine"), QStringLiteral("sqlite"));
    const int procs = option(args, QStringLiteral("procs"), QStringLiteral("4")).toInt();
    const qint64 seconds = option(args, QStringLiteral("seconds"), QStringLiteral("60")).toLongLong();
    // The seed is drawn at random when not given and printed below, so a run can be repeated with
    // --seed.
    const quint32 seed = option(args, QStringLiteral("seed"), QString::number(QRandomGenerator::system()->generate())).toUInt();
    const bool keep = args.contains(QStringLiteral("--keep"));
    const QString clients = option(args, QStringLiteral("clients"), QStringLiteral("0"));
    const QString think = option(args, QStringLiteral("think"), QStringLiteral("0"));
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("pg")) {
        err << "--engine: sqlite or pg\n";
        return 2;
    }

    QTemporaryDir tmp(QDir::temp().filePath(QStringLiteral("detalix-soak-XXXXXX")));
    // With --keep the temporary directory survives for inspection; it is used only when --home is
    // not given.
    tmp.setAutoRemove(!keep);
    QString homePath = option(args, QStringLiteral("home"));
    QString schema;
    const QString pgBase = qEnvironmentVariable("DETALIX_TEST_PG");
    // A demo shop is made and stocked only for a new directory; an existing --home is used as it
    // is, without prepare.
    if (homePath.isEmpty()) {
        homePath = tmp.path();
        QStringList demo{QStringLiteral("demo"), QStringLiteral("--home"), homePath};
        if (engine == QLatin1String("pg")) {
            if (pgBase.isEmpty()) {
                err << "PostgreSQL: set DETALIX_TEST_PG to a connection string\n";
                return 2;
            }
            // Schema name is soak_ plus twelve hex characters of a new UUID, so concurrent soaks
            // on one server do not meet.
            schema = QStringLiteral("soak_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            Store admin(StoreConfig{Engine::Postgres, {}, pgBase});
            admin.open();
            admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema));
            // The CLI takes postgres where this tool takes pg; search_path in the connection
            // options makes the demo create its tables in the new schema.
            demo << QStringLiteral("--engine") << QStringLiteral("postgres") << QStringLiteral("--connection")
                 << pgBase + QStringLiteral(" options='-c search_path=%1'").arg(schema);
        }
        QString text;
        if (runCli(demo, &text) != 0) {
            err << "detalix-cli demo failed:\n" << text;
            return 2;
        }
        const ProgramDir home(homePath);
        auto store = openStore(home);
        // Stocks the store through this process's connection before any worker starts, so workers
        // find stock from their first operation.
        prepare(*store);
    }
    const ProgramDir home(homePath);
    // Import and order directories are made before the workers start, so a worker never has to
    // create them.
    QDir().mkpath(home.importDir());
    QDir().mkpath(home.ordersDir());
    out << "store: " << homePath << (schema.isEmpty() ? QString() : QStringLiteral(" (schema %1)").arg(schema))
        << "\nengine: " << engine << ", processes: " << procs << ", seconds: " << seconds << ", seed: " << seed
        << (clients.toInt() > 0 ? QStringLiteral(", clients: %1").arg(clients) : QString())
        << (think.toInt() > 0 ? QStringLiteral(", think: %1 ms").arg(think) : QString()) << "\n";
    out.flush();

    QList<QProcess *> workers;
    // All workers are started before any is waited on, so they run at once; worker indices start
    // at 1 and seeds are seed + i, each different but repeatable.
    for (int i = 0; i < procs; ++i) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), QString::number(i + 1), QStringLiteral("--home"), homePath,
                  QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--seed"), QString::number(seed + i),
                  QStringLiteral("--clients"), clients, QStringLiteral("--think"), think});
        workers << p;
    }
    QMap<QString, Tally> tallies;
    int crashed = 0;
    // Waits for each worker in turn; its stdout is read only after it exits.
    for (QProcess *p : workers) {
        p->waitForFinished(-1);
        // Tallies are read even from a failed worker, so whatever it reported still counts.
        readTallies(QString::fromUtf8(p->readAllStandardOutput()), tallies);
        const QByteArray e = p->readAllStandardError();
        // A crash or a non-zero exit is counted, and the exit code of the run is non-zero.
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ++crashed;
            err << "worker failed: " << QString::fromUtf8(e) << "\n";
        }
        delete p;
    }
    printTable(tallies, double(seconds));

    QString checkText;
    // The check runs after every worker has finished, so it sees the store at rest.
    const int check = runCli({QStringLiteral("check"), QStringLiteral("--home"), homePath}, &checkText);
    // Until the store has its check command, say so in one line instead of the whole usage text.
    out << "\ndetalix-cli check (exit " << check << "):\n"
        << (check == 2 ? checkText.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') : checkText);
    out.flush();

    // The schema is dropped after the check, which needs it, and kept with --keep.
    if (!schema.isEmpty() && !keep) {
        Store admin(StoreConfig{Engine::Postgres, {}, pgBase});
        admin.open();
        admin.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
    }
    qint64 errors = 0;
    for (const Tally &t : tallies)
        errors += t.errors;
    // Exit 0 only when no tally has an error, no worker failed and the check returned 0.
    return errors == 0 && crashed == 0 && check == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        // The --worker flag chooses the role; a StoreError escaping either role ends with exit 2,
        // the same code used for setup failures.
        return args.contains(QStringLiteral("--worker")) ? worker(args) : parent(args);
    } catch (const StoreError &e) {
        err << "detalix-soak: " << e.message() << "\n";
        return 2;
    }
}
