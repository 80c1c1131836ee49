#include "catalogue/Groups.h"
#include "catalogue/LostDemand.h"
#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossImport.h"
#include "catalogue/cross/Recrossing.h"
#include "demo/DemoShop.h"
#include "exchange/AmobImport.h"
#include "exchange/ClientImport.h"
#include "exchange/GroupExchange.h"
#include "exchange/InvoiceImport.h"
#include "purchasing/BookRules.h"
#include "purchasing/Expenses.h"
#include "purchasing/IncomingInvoices.h"
#include "purchasing/LostDemandHandOver.h"
#include "purchasing/MinimumStock.h"
#include "purchasing/SupplierOrders.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/SupplierReturns.h"
#include "sales/ClientDiscounts.h"
#include "sales/ClientOrders.h"
#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/Clients.h"
#include "sales/GoodsIssue.h"
#include "sales/PreorderBasket.h"
#include "sales/StockMarking.h"
#include "shell/ActingUser.h"
#include "shell/SqlConsole.h"
#include "shell/UserLevel.h"
#include "shell/setup/Firms.h"
#include "shell/setup/UserAccounts.h"
#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <functional>

// Every data-changing operation run as each user level, compared with the gate table of the levels: a
// level the table grants runs the operation and changes the store, any other level is refused with the
// operation's own text and leaves every table as it was. Each case runs inside an outer transaction that
// is rolled back, so all cases start from the same demo shop.
namespace {

// Every level letter, for operations open to all. letterOf maps a blank level to "-" so that a
// blank level can also be found in this string.
const QString Every = QStringLiteral("MBDA-"); // "-" stands for a blank level letter

// Bundles what each case lambda needs: the store, the program directories, today's date, and the
// ids of three demo clients resolved once by name prefix.
struct Demo
{
    Store &store;
    const ProgramDir &home;
    QDate today = QDate::currentDate();
    // Stay zero until the test resolves them; clientNamed gives -1 when no client matches.
    qint64 sto = 0, shop = 0, corp = 0;

    // LIKE with a trailing '%' matches names starting with the prefix, and ORDER BY ID makes the
    // lowest id win when several match.
    qint64 clientNamed(const QString &prefix)
    {
        SqlQuery q(store, QStringLiteral("SELECT ID FROM clients WHERE NAME LIKE :n ORDER BY ID"));
        q.bind(QStringLiteral("n"), prefix + QLatin1Char('%')).exec();
        return q.next() ? q.value(0).toLongLong() : -1;
    }
};

using Run = std::function<void(Demo &, const ActingUser &)>;

// One gated operation: its expected levels, the gate name checked against UserLevel::may, the
// refusal text, and the work to run.
struct Case
{
    const char *what;
    QString granted;         // level letters the gate table grants it to ("-": a blank letter)
    QString gate;            // the name in the level table, empty for operations open to every level
    // When empty, any refusal message is accepted for a level that is not granted.
    QString refusal;         // the text a refused level gets
    Run run;
    // Runs inside the same transaction as the case, so its rows are rolled back with it. Because
    // it runs before the first snapshot, its changes are not credited to the case.
    Run prepare = {};        // runs before the snapshot, as part of the case's starting state
    // When false, a granted level is only checked not to be refused with the case's refusal text;
    // a StoreError or an unchanged store is allowed.
    bool changes = true;     // a granted run must change the store (false: it only has to pass the gate)
};

// Confirms every prompt, so refusals can only come from the rights check or the data.
const Confirm yes = [](const QString &) { return true; };

QString letterOf(const ActingUser &u) { return u.level.isEmpty() ? QStringLiteral("-") : u.level; }

// Joins the lines with CRLF, adds a final CRLF and encodes them as windows-1251. It returns the
// path so the call can be nested in the import call.
QString writeCp1251(const QString &path, const QStringList &lines)
{
    QStringEncoder enc("windows-1251");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(enc(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// Dumps every schema table as text so that two states can be compared as strings. The table name
// is quoted through the dialect, each value ends in '|' so empty values still count, and rows are
// sorted so engine row order does not read as a change.
QString snapshot(Store &store)
{
    QString out;
    for (const TableDef &t : Schema::tables()) {
        SqlQuery q(store, QStringLiteral("SELECT * FROM %1").arg(store.dialect().ident(t.name)));
        q.exec();
        QStringList rows;
        while (q.next()) {
            QString row;
            for (int i = 0; i < q.columnCount(); ++i)
                row += q.value(i).toString() + QLatin1Char('|');
            rows << row;
        }
        rows.sort();
        out += t.name + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out;
}

PriceLine airFilter()
{
    return {QStringLiteral("AVT"), QStringLiteral("C 2029"), QStringLiteral("FLT"), QStringLiteral("Автотехнология"),
            QStringLiteral("Фильтр воздушный MANN"), Money::parse(QStringLiteral("165.00"))};
}

// Writes a basket row directly through RowWriter, past any gate. The clear and order cases then
// find something to act on for every level, refused ones included.
void putIntoBasket(Demo &d, const ActingUser &u)
{
    RowWriter::insert(d.store, QStringLiteral("preorder"),
                      {{QStringLiteral("SALESMAN"), u.name}, {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                       {QStringLiteral("PARTNUMBER"), QStringLiteral("BKR6E")}, {QStringLiteral("GROUPCODE"), QStringLiteral("ELEC")},
                       {QStringLiteral("SUPNAME"), QStringLiteral("Автотехнология")},
                       {QStringLiteral("PARTNAME"), QStringLiteral("Свеча зажигания NGK")},
                       {QStringLiteral("PRICE_W_NDS_ROZN"), QVariant::fromValue(Money::parse(QStringLiteral("78.00")))},
                       {QStringLiteral("PCOUNT"), 2}});
}

// First incoming invoice of the book "ПР"; QList::value gives a default key when the book is
// empty.
InvoiceKey firstInvoice(Demo &d) { return IncomingInvoices::list(d.store, QStringLiteral("ПР")).value(0).key; }

// First received line of the shop client in state "K", or an empty ReceivedLine when there is
// none.
ReceivedLine issuedLine(Demo &d)
{
    for (const ReceivedLine &l : GoodsIssue::received(d.store, d.shop))
        if (l.state == QLatin1String("K"))
            return l;
    return {};
}

// The recno of every unit in the shop client's payment basket, so a payment covers the whole
// basket.
QList<qint64> paymentBasket(Demo &d)
{
    QList<qint64> recnos;
    for (const PaymentBasket::Unit &u : ClientPayments::basket(d.store, d.shop).units)
        recnos << u.recno;
    return recnos;
}

QList<Case> cases()
{
    // One refusal text shared by all three basket cases, since they are gated by the same sales
    // right.
    const QString basketRefused = SalesRights::basketRefused();
    const QString booksRefused = BookRules::rightRefused(QStringLiteral("actionPostuplenie"));
    return {
        // Sales: the basket and the order made from it belong to managers, directors and administrators.
        {"basket add", QStringLiteral("MDA"), QStringLiteral("actionPreorderInsertPrice"), basketRefused,
         [](Demo &d, const ActingUser &u) { PreorderBasket::add(d.store, u, airFilter(), 2); }},
        {"basket clear", QStringLiteral("MDA"), QStringLiteral("actionPreorderClear"), basketRefused,
         [](Demo &d, const ActingUser &u) { PreorderBasket::clear(d.store, u); }, putIntoBasket},
        {"order from basket", QStringLiteral("MDA"), QStringLiteral("actionPreorderInsertPrice"), basketRefused,
         [](Demo &d, const ActingUser &u) { ClientOrders::placeFromBasket(d.store, u, d.sto, d.today); }, putIntoBasket},
        {"order line delete", Every, {}, {},
         [](Demo &d, const ActingUser &u) {
             // Deletes the corporate client's first order line with its whole count; the line key
             // is rebuilt from the line's own fields.
             const OrderLine l = ClientOrders::lines(d.store, d.corp).value(0);
             ClientOrders::deleteLine(d.store, u, d.corp, {l.orderNr, l.orderDate, l.partNumber, l.state}, l.count, yes);
         }},
        {"issue reserved", Every, {}, {},
         [](Demo &d, const ActingUser &u) { GoodsIssue::issueReserved(d.store, u, d.sto, d.today); }},
        {"issue hand-over basket", Every, {}, {},
         [](Demo &d, const ActingUser &u) { GoodsIssue::issueBasket(d.store, u, d.sto, d.today); }},
        {"transport on a note", Every, {}, {},
         [](Demo &d, const ActingUser &u) { GoodsIssue::addTransport(d.store, u, d.shop, issuedLine(d).key(), 1); }},
        {"stock marking", Every, {}, {},
         [](Demo &d, const ActingUser &) {
             const ReceivedLine l = issuedLine(d);
             // Picks the pay-note units of the issued line's note and issue date, then moves all
             // of them.
             StockMarking::Selection s{StockMarking::Mode::PayNote, d.shop, 0, {}, {}, l.note, l.issued, {}};
             QList<qint64> recnos;
             for (const StockMarking::Unit &unit : StockMarking::list(d.store, s))
                 recnos << unit.recno;
             StockMarking::move(d.store, s, recnos);
         }},
        {"pay cash", Every, {}, {},
         [](Demo &d, const ActingUser &u) { ClientPayments::payCash(d.store, u, d.shop, paymentBasket(d), d.today); }},
        {"pay bank", Every, {}, {},
         [](Demo &d, const ActingUser &u) { ClientPayments::payBank(d.store, u, d.shop, paymentBasket(d), d.today); }},
        {"cancel a payment", QStringLiteral("D"), UserLevel::Right::paymentDelete, ClientPayments::cancelRefused(),
         [](Demo &d, const ActingUser &u) {
             // Cancels the shop client's first bank-paid line. A false result becomes a
             // StoreError, so a granted run that cancels nothing fails instead of passing
             // unnoticed.
             const BankPaidLine l = ClientPayments::bankPaid(d.store, d.shop).value(0);
             if (!ClientPayments::cancelBank(d.store, u, d.shop, l.note, l.orderNr, l.partNumber, l.paid, yes))
                 throw StoreError(QStringLiteral("nothing cancelled"));
         }},
        {"return issued goods", Every, {}, {},
         [](Demo &d, const ActingUser &u) {
             const ReceivedLine l = issuedLine(d);
             // Returns the whole issued line using the due amount read with it.
             ClientReturns::returnIssued(d.store, u, d.shop, l.note, l.partNumber, l.issued, l.due, yes);
         }},
        {"return bank-paid goods", Every, {}, {},
         [](Demo &d, const ActingUser &u) {
             const BankPaidLine l = ClientPayments::bankPaid(d.store, d.shop).value(0);
             ClientReturns::returnBank(d.store, u, d.shop, l.note, l.orderNr, l.partNumber, yes, d.today);
         }},
        {"client save", Every, {}, {},
         [](Demo &d, const ActingUser &u) {
             // Saving a client is open to every level; only a name and a type are filled in.
             ClientRecord c;
             c.name = QStringLiteral("Новый клиент");
             c.type = QStringLiteral("СТО");
             Clients::save(d.store, u, c);
         }},
        {"client delete", QStringLiteral("A"), UserLevel::Right::clientDelete, SalesRights::clientDeleteRefused(),
         [](Demo &d, const ActingUser &u) { Clients::remove(d.store, u, d.clientNamed(QStringLiteral("Удаляемый")), yes); },
         [](Demo &d, const ActingUser &) {
             // The client to delete is seeded here, so that the run finds it by name prefix for
             // every level.
             RowWriter::insert(d.store, QStringLiteral("clients"),
                               {{QStringLiteral("NAME"), QStringLiteral("Удаляемый")}, {QStringLiteral("TYPE"), QStringLiteral("СТО")}});
         }},
        {"discount within the cap", Every, {}, {},
         [](Demo &d, const ActingUser &u) {
             // A 20 % discount stays within the cap, so every level may save it.
             ClientDiscounts::save(d.store, u, {d.corp, QStringLiteral("FLT"), QStringLiteral("AVT"), {}, 20, {}}, std::nullopt);
         }},
        // FLT of AVT grants 25 % and the limit is 5: above 20 % only the director may go.
        {"discount above the cap", QStringLiteral("D"), UserLevel::Right::discountAboveCap, {},
         [](Demo &d, const ActingUser &u) {
             // A 25 % discount passes the cap. The refusal text is empty, so refused levels only
             // need to get some UserError and leave the store unchanged.
             ClientDiscounts::save(d.store, u, {d.corp, QStringLiteral("FLT"), QStringLiteral("AVT"), {}, 25, {}}, std::nullopt);
         }},

        // Purchasing books: accountants, directors and administrators.
        {"incoming invoice add", QStringLiteral("BDA"), QStringLiteral("actionPostuplenie"), IncomingInvoices::rightsRefused(),
         [](Demo &d, const ActingUser &u) {
             // The smallest input the add accepts in this case: date, supplier and the supplier's
             // own number.
             InvoiceInput in;
             in.date = d.today;
             in.supplier = QStringLiteral("AVT");
             in.supplierNumber = QStringLiteral("РН-1");
             IncomingInvoices::add(d.store, u, QStringLiteral("ПР"), in, d.today);
         }},
        {"incoming invoice line", QStringLiteral("BDA"), QStringLiteral("actionPostuplenie"), IncomingInvoices::rightsRefused(),
         [](Demo &d, const ActingUser &u) {
             // Posts three units into the first invoice of the book, so the demo shop must already
             // hold one.
             IncomingInvoices::postLine(d.store, u, firstInvoice(d),
                                        {QStringLiteral("C 2029"), QStringLiteral("FLT"), 3, Money::parse(QStringLiteral("110.00")), {}});
         }},
        {"invoice import", QStringLiteral("BDA"), QStringLiteral("actionPostuplenie"), IncomingInvoices::rightsRefused(),
         [](Demo &d, const ActingUser &u) {
             // Points at a file name that this test never writes. The case is marked as needing no
             // change, so granted levels only have to pass the gate.
             InvoiceImport::run(d.store, u, firstInvoice(d), QDir(d.home.importDir()).filePath(QStringLiteral("none.txt")),
                                d.home.importDir());
         },
         {}, false},
        {"supplier return note", QStringLiteral("BDA"), QStringLiteral("actionVozvrat"), BookRules::rightRefused(QStringLiteral("actionVozvrat")),
         [](Demo &d, const ActingUser &u) { SupplierReturns::create(d.store, u, QStringLiteral("ВР"), QStringLiteral("AVT"), d.today); }},
        {"supplier return units", QStringLiteral("BDA"), QStringLiteral("actionVozvrat"), BookRules::rightRefused(QStringLiteral("actionVozvrat")),
         [](Demo &d, const ActingUser &u) {
             // Fills the first note of the book "ВН" for the supplier with every unit of one part.
             // That note comes from the prepare step.
             const ReturnNote n = SupplierReturns::list(d.store, QStringLiteral("ВН"), QStringLiteral("AVT")).value(0);
             SupplierReturns::addAll(d.store, u, n.key, QStringLiteral("BKR6E"));
         },
         [](Demo &d, const ActingUser &) {
             // Creates the note as the administrator, so that refused levels still have a note to
             // be refused on.
             SupplierReturns::create(d.store, {QStringLiteral("Admin"), UserLevel::Admin}, QStringLiteral("ВН"),
                                     QStringLiteral("AVT"), d.today);
         }},
        {"supplier payment", QStringLiteral("BDA"), QStringLiteral("actionOplPostav"), BookRules::rightRefused(QStringLiteral("actionOplPostav")),
         [](Demo &d, const ActingUser &u) {
             // A bank payment of 100 to the supplier, dated today.
             SupplierPayments::add(d.store, u, QStringLiteral("AVT"), SupplierPayments::bank(), d.today, Money::fromInt(100));
         }},
        {"expense", QStringLiteral("BDA"), QStringLiteral("actionBuhRashod"), BookRules::rightRefused(QStringLiteral("actionBuhRashod")),
         [](Demo &d, const ActingUser &u) {
             // requireItem resolves the expense item code before the expense is added.
             Expenses::add(d.store, u, Expenses::requireItem(d.store, QStringLiteral("01/01")), QStringLiteral("РР"), d.today,
                           Money::fromInt(100));
         }},
        {"minimum stock row", Every, {}, {},
         [](Demo &d, const ActingUser &u) {
             // Sets a minimum of 3 for one part; open to every level.
             MinimumStock::save(d.store, u, {QStringLiteral("AVT"), QStringLiteral("C 2029"), QStringLiteral("FLT")}, 3);
         }},
        {"minimum stock order", Every, {}, {},
         [](Demo &d, const ActingUser &u) { MinimumStock::replenish(d.store, u, QStringLiteral("AVT"), d.today); }},
        {"lost demand purge", QStringLiteral("DA"), QStringLiteral("actionReportsLostDemand"), LostDemand::refusedText(),
         [](Demo &d, const ActingUser &u) { LostDemand::purgeBefore(d.store, u, d.today.addDays(1)); }},
        {"lost demand into minimum stock", QStringLiteral("DA"), QStringLiteral("actionReportsLostDemand"),
         LostDemand::refusedText(),
         [](Demo &d, const ActingUser &u) {
             const LostDemand::Line line{QStringLiteral("C2029"), LostDemand::Kind::NotBought, QStringLiteral("0000000002"),
                                         {}, 1, {}};
             // Hands one lost-demand line over as a minimum-stock row of count 2 for the given
             // supplier, part and group.
             LostDemandHandOver::handOver(d.store, u, line, {QStringLiteral("AVT"), QStringLiteral("C 2029"), QStringLiteral("FLT")}, 2);
         }},
        {"supplier order dispatch", QStringLiteral("MDA"), QStringLiteral("actSendOrders"), SupplierOrders::refusedText(),
         [](Demo &d, const ActingUser &u) {
             // A directory per level: the files of an earlier case outlive its rolled-back rows.
             const QString dir = QDir(d.home.ordersDir()).filePath(letterOf(u));
             // dispatch writes its files into this directory, so it has to exist first.
             QDir().mkpath(dir);
             SupplierOrders::dispatch(d.store, u, dir, QDateTime::currentDateTime());
         }},

        // Catalogue and exchange.
        {"cross import", QStringLiteral("MDA"), QStringLiteral("actImportCross"), CrossImport::refusedText(),
         [](Demo &d, const ActingUser &u) {
             const QString file = QDir(d.home.importDir()).filePath(CrossExchangeFile::fileName());
             // Removes a file left by an earlier level, so that build writes a fresh file with the
             // two lines given.
             QFile::remove(file);
             CrossExchangeFile::build(file, {QStringLiteral("1\tNEW-1"), QStringLiteral("1\tNEW-2")});
             CrossImportListener listener;
             CrossImport(d.store, u.level, listener).run(file);
         }},
        {"re-crossing", QStringLiteral("MDA"), QStringLiteral("actionCrossing"), Recrossing::refusedText(),
         [](Demo &d, const ActingUser &u) { Recrossing::run(d.store, u.level, d.home.reportsDir()); },
         [](Demo &d, const ActingUser &) {
             // Changes one crossing number before the snapshot, so re-crossing has something to
             // change back.
             SqlQuery(d.store, QStringLiteral("UPDATE \"cross\" SET CROSSNUMBER = '0000000077' WHERE PARTNUMBER = 'BKR6E'")).exec();
         }},
        {"group import", QStringLiteral("MDA"), QStringLiteral("actImportUNG"), {},
         [](Demo &d, const ActingUser &u) {
             // A windows-1251 group file with a header line and one group line, placed in the
             // import directory.
             const QString file = writeCp1251(QDir(d.home.importDir()).filePath(QStringLiteral("g.ung")),
                                              {QStringLiteral("unigroup\tAVT\tАвтотехнология\t01.03.2026"),
                                               QStringLiteral("FLT\t\t26")});
             GroupExchange::importFile(d.store, u.level, file, d.home.importDir());
         }},
        {"client import", QStringLiteral("A"), QStringLiteral("actImportClients"), ClientImport::refusedText(),
         [](Demo &d, const ActingUser &u) {
             const QString file = writeCp1251(QDir(d.home.importDir()).filePath(QStringLiteral("clients.txt")),
                                              {QStringLiteral("Петренко\t\tЧастное лицо")});
             // The callback passed to the import ignores every message it receives.
             ClientImport::run(d.store, u, file, [](const QString &, const QString &) {});
         }},
        {"stock import", QStringLiteral("A"), QStringLiteral("actImportFromAMOB"), AmobImport::refusedText(),
         [](Demo &d, const ActingUser &u) {
             // Reads the stock table file from the import directory. The case needs no change, so
             // granted levels only have to pass the gate.
             AmobImport::run(d.store, u.level, QDir(d.home.importDir()).filePath(AmobImport::tableFileName()));
         },
         {}, false},
        {"group directory edit", QStringLiteral("DA"), UserLevel::Right::groupsEdit, {},
         [](Demo &d, const ActingUser &u) {
             // Inserts a new group for the supplier; the refusal text is left empty, so any
             // refusal counts.
             Groups::insert(d.store, u.level, {QStringLiteral("NEWG"), QStringLiteral("AVT"), QStringLiteral("Новая"), 10, 0, {}});
         }},
        {"product group change", QStringLiteral("A"), QStringLiteral("actionChangeGroup"), {},
         [](Demo &d, const ActingUser &u) {
             // Moves one part of the supplier between the two group codes given.
             Groups::changeGroup(d.store, u.level,
                                 {QStringLiteral("AVT"), QStringLiteral("W 712/75"), QStringLiteral("FLT"), QStringLiteral("BRK")});
         }},

        // The console writes through a connection of its own, outside the case's transaction: opening it is
        // where the level is checked.
        {"SQL console", QStringLiteral("A"), QStringLiteral("actSQLAdmin"), SqlConsole::refusedText(),
         [](Demo &d, const ActingUser &u) { SqlConsole::openAs(d.store.config(), u.level); },
         {}, false},

        // Settings and users.
        {"firm settings", QStringLiteral("BDA"), UserLevel::Right::setupPageGeneral, {},
         [](Demo &d, const ActingUser &u) {
             // Saves a single settings key, the firm's short name.
             Firms::saveSettings(d.store, u.level, {{QStringLiteral("NAMESHORT"), QStringLiteral("ТОВ \"Нова назва\"")}});
         }},
        {"user add", QStringLiteral("DA"), UserLevel::Right::usersAddDelete, {},
         [](Demo &d, const ActingUser &u) {
             // Adds a manager with the same password typed twice; std::nullopt marks a new user
             // rather than an edit.
             UserAccounts::save(d.store, u.name, u.level, std::nullopt, {QStringLiteral("novak"), QStringLiteral("Новак"), UserLevel::Manager},
                                {QString(), QStringLiteral("pw1"), QStringLiteral("pw1")});
         }},
        // The director must type the old password of a user; only the administrator sets one without it.
        {"password without the old one", QStringLiteral("A"), UserLevel::Right::passwordWithoutOld, {},
         [](Demo &d, const ActingUser &u) {
             // No old password is given. When the result is anything but Saved, a UserError is
             // thrown, so the director's outcome counts as a refusal.
             const auto r = UserAccounts::save(d.store, u.name, u.level, QStringLiteral("petrenko"),
                                               {QStringLiteral("petrenko"), QStringLiteral("Петренко О.В."), UserLevel::Manager},
                                               {QString(), QStringLiteral("pw2"), QStringLiteral("pw2")});
             if (r != UserAccounts::SaveResult::Saved)
                 throw UserError(UserAccounts::oldPasswordWrongText());
         }},
        {"user delete", QStringLiteral("DA"), UserLevel::Right::usersAddDelete, {},
         [](Demo &d, const ActingUser &u) { UserAccounts::remove(d.store, u.name, u.level, QStringLiteral("petrenko"), yes); }},
    };
}

// The demo users of each level, and one whose level letter is blank.
const QList<ActingUser> &users()
{
    // Four levels from the demo shop, plus the user with a blank level that SetUp adds.
    static const QList<ActingUser> list = {{QStringLiteral("ivanov"), UserLevel::Manager},
                                          {QStringLiteral("buh"), UserLevel::Accountant},
                                          {QStringLiteral("director"), UserLevel::Director},
                                          {QStringLiteral("Admin"), UserLevel::Admin},
                                          {QStringLiteral("nobody"), QString()}};
    return list;
}

class RightsMatrixTest : public EngineTest
{
protected:
    // Fills the demo shop with its users and the test password, adds the blank-level user with the
    // same password hash, and creates the import, orders and reports directories that the cases
    // write into.
    void SetUp() override
    {
        EngineTest::SetUp();
        // Returns when the engine is skipped, before anything touches a store that is not there.
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(TestStore::adminPassword()));
        RowWriter::insert(store(), QStringLiteral("salesman"),
                          {{QStringLiteral("NAME"), QStringLiteral("nobody")}, {QStringLiteral("FLN"), QStringLiteral("Без уровня")},
                           {QStringLiteral("PASS"), Passwords::hash(TestStore::adminPassword())}});
        QDir().mkpath(db().home().importDir());
        QDir().mkpath(db().home().ordersDir());
        QDir().mkpath(db().home().reportsDir());
    }
};

TEST_P(RightsMatrixTest, EveryOperationFollowsTheGateTable)
{
    // The client ids are resolved once, outside any case transaction, so every case sees the same
    // ids.
    Demo d{store(), db().home()};
    d.sto = d.clientNamed(QStringLiteral("СТО"));
    d.shop = d.clientNamed(QStringLiteral("Магазин"));
    d.corp = d.clientNamed(QStringLiteral("ТОВ"));

    for (const Case &c : cases()) {
        for (const ActingUser &u : users()) {
            const bool granted = c.granted.contains(letterOf(u));
            SCOPED_TRACE(std::string(c.what) + " as " + letterOf(u).toStdString());
            // Checks the level table itself against the expected letters; operations open to every
            // level have no gate to check.
            if (!c.gate.isEmpty()) {
                EXPECT_EQ(UserLevel::may(u.level, c.gate), granted) << "the level table disagrees";
            }

            // The outer transaction wraps prepare and run, so the rollback returns the store to
            // the demo shop for the next pair.
            store().begin();
            if (c.prepare)
                c.prepare(d, u);
            const QString before = snapshot(store());
            QString refused, failed;
            // A UserError is a refusal and a StoreError a failure; any other exception escapes and
            // fails the whole test.
            try {
                c.run(d, u);
            } catch (const UserError &e) {
                refused = e.message();
            } catch (const StoreError &e) {
                failed = e.message();
            }
            // Taken before the rollback, while the case's changes are still visible.
            const QString after = snapshot(store());
            store().rollback();

            if (granted && c.changes) {
                EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
                EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
                EXPECT_TRUE(before != after) << "a granted run changed nothing";
            } else if (granted) {
                // A granted case that need not change the store may fail for other reasons, but it
                // must not be refused with its gate's own text.
                EXPECT_NE(refused, c.refusal) << "refused by its rights";
            } else {
                // A level that is not granted must be refused cleanly: no StoreError, some
                // refusal, and every table as before.
                EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
                EXPECT_FALSE(refused.isEmpty()) << "not refused";
                if (!c.refusal.isEmpty()) {
                    EXPECT_EQ(refused, c.refusal);
                }
                EXPECT_TRUE(before == after) << "a refusal changed the store";
            }
        }
    }
}

INSTANTIATE_ENGINES(RightsMatrixTest);

// The command line obeys the same gates: for each gate a level it refuses (exit 1, the refusal on stderr,
// the store untouched) and a level it admits.
TEST_P(RightsMatrixTest, CommandsFollowTheGateTable)
{
    // Reads the shop client's id and the fields of the bank-paid row (state 'O'), which the cancel
    // command needs to name its line.
    const qint64 shop = scalar(store(), QStringLiteral("SELECT ID FROM clients WHERE NAME LIKE 'Магазин%'")).toLongLong();
    const QString bankLine = scalar(store(), QStringLiteral("SELECT RASH_NAKL_NUM FROM skltovar WHERE STATE = 'O'"));
    const QString bankOrder = scalar(store(), QStringLiteral("SELECT ORDER_NR FROM skltovar WHERE STATE = 'O'"));
    const QString bankPart = scalar(store(), QStringLiteral("SELECT PARTNUMBER FROM skltovar WHERE STATE = 'O'"));
    // Keeps the first ten characters of the stored ISO date text and reformats them as
    // day.month.year for the command line.
    const QString bankDate =
        QDate::fromString(scalar(store(), QStringLiteral("SELECT D_OPLATY_CL FROM skltovar WHERE STATE = 'O'")).left(10),
                          Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    // The input files are written once, before the loop, because the commands below read them.
    const QString clientsFile = writeCp1251(QDir(db().home().importDir()).filePath(QStringLiteral("c.txt")),
                                            {QStringLiteral("Петренко\t\tЧастное лицо")});
    CrossExchangeFile::build(QDir(db().home().importDir()).filePath(CrossExchangeFile::fileName()),
                             {QStringLiteral("1\tNEW-1"), QStringLiteral("1\tNEW-2")});

    // refusedUser is empty where every level is admitted; then only the granted run is checked.
    struct Command
    {
        QString refusedUser, grantedUser;
        QStringList args;
        QString refusal;
    };
    const QList<Command> commands = {
        {QStringLiteral("buh"), QStringLiteral("ivanov"),
         {QStringLiteral("basket-add"), QStringLiteral("--supplier"), QStringLiteral("AVT"), QStringLiteral("--part"),
          QStringLiteral("C 2029"), QStringLiteral("--group"), QStringLiteral("FLT")},
         SalesRights::basketRefused()},
        {QStringLiteral("buh"), QStringLiteral("petrenko"), {QStringLiteral("send-orders"), QStringLiteral("--yes")},
         SupplierOrders::refusedText()},
        {QStringLiteral("nobody"), QStringLiteral("ivanov"), {QStringLiteral("import-cross")}, CrossImport::refusedText()},
        {QStringLiteral("ivanov"), QStringLiteral("buh"),
         {QStringLiteral("supplier-payment-add"), QStringLiteral("--supplier"), QStringLiteral("AVT"), QStringLiteral("--type"),
          QStringLiteral("ОР"), QStringLiteral("--amount"), QStringLiteral("100"), QStringLiteral("--date"),
          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))},
         BookRules::rightRefused(QStringLiteral("actionOplPostav"))},
        {QStringLiteral("director"), QStringLiteral("Admin"), {QStringLiteral("import-clients"), clientsFile},
         ClientImport::refusedText()},
        {QStringLiteral("Admin"), QStringLiteral("director"),
         {QStringLiteral("pay-cancel"), QStringLiteral("--client"), QString::number(shop), QStringLiteral("--note"), bankLine,
          QStringLiteral("--order"), bankOrder, QStringLiteral("--part"), bankPart, QStringLiteral("--date"), bankDate,
          QStringLiteral("--yes")},
         ClientPayments::cancelRefused()},
        {QString(), QStringLiteral("nobody"),
         {QStringLiteral("minstock-order"), QStringLiteral("--supplier"), QStringLiteral("AVT")}, {}},
        {QStringLiteral("ivanov"), QStringLiteral("director"),
         {QStringLiteral("lost-demand"), QStringLiteral("--purge-before"),
          QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"))},
         LostDemand::refusedText()},
    };
    // The demo users share the test password, so one environment value lets every --user log in
    // without a prompt.
    const QStringList env = {QStringLiteral("DETALIX_PASSWORD=") + TestStore::adminPassword()};
    for (const Command &c : commands) {
        SCOPED_TRACE(c.args.value(0).toStdString());
        // Places --home and --user right after the command name, followed by the command's own
        // arguments.
        auto run = [&](const QString &user, QString *err) {
            return runCli(QStringList{c.args.value(0), QStringLiteral("--home"), db().home().path(), QStringLiteral("--user"), user}
                              + c.args.mid(1),
                          nullptr, err, env);
        };
        QString err;
        if (!c.refusedUser.isEmpty()) {
            // Nothing here is rolled back, so a granted command's changes stay for the commands
            // after it; each snapshot is taken just before its own run.
            const QString before = snapshot(store());
            EXPECT_EQ(run(c.refusedUser, &err), 1);
            EXPECT_TRUE(err.contains(c.refusal)) << err.toStdString();
            EXPECT_TRUE(snapshot(store()) == before) << "a refusal changed the store";
        }
        const QString before = snapshot(store());
        // The admitted user must exit with 0 and change at least one table.
        EXPECT_EQ(run(c.grantedUser, &err), 0) << err.toStdString();
        EXPECT_TRUE(snapshot(store()) != before) << "a granted run changed nothing";
    }
}

} // namespace
