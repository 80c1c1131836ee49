/*
 * Tests StoreCheck::run against a fixture built so that every rule passes, then breaks one
 * invariant at a time and expects the output to name it. SetUp fills each table through RowWriter
 * and records one stock unit per state letter in unit, so a case can pick its target by state and
 * bind that unit's RECNO as :r. Each broken case runs inside a Transaction that ends without a
 * commit, so all cases share one clean fixture. The TEST_P tests run once per engine, and the last
 * test damages an SQLite file directly.
 */
#include "demo/DemoShop.h"
#include "store/Money.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Transaction.h"
#include "support/TestStore.h"
#include "upkeep/StoreCheck.h"

#include <QDate>
#include <functional>

namespace {

// Single document and receipt date for the whole fixture. The due and payment dates are offsets
// from it, and the expected lines print it in day.month.year form.
const QDate Day(2026, 3, 2);

// A small store that holds every invariant: one unit in each state, one document of each kind with
// matching totals, counters at their last number, a price row with its cross row, a basket line.
class StoreCheckTest : public EngineTest
{
protected:
    // Both clients go in first because their generated IDs become the units' CLIENT_NR values
    // further down.
    void SetUp() override
    {
        EngineTest::SetUp();
        // insertReturning gives back the generated ID. The partner's TYPE is what lets unit P sit
        // in state P; turning a unit of this client to P fails the partner rule.
        client = RowWriter::insertReturning(store(), QStringLiteral("clients"),
                                            {{QStringLiteral("NAME"), QStringLiteral("СТО Колесо")},
                                             {QStringLiteral("TYPE"), QStringLiteral("СТО")}},
                                            QStringLiteral("ID"));
        partner = RowWriter::insertReturning(store(), QStringLiteral("clients"),
                                             {{QStringLiteral("NAME"), QStringLiteral("Партнер Юг")},
                                              {QStringLiteral("TYPE"), QStringLiteral("Партнер")}},
                                             QStringLiteral("ID"));
        // Counters sit exactly at the highest number issued: ORDER 3 matches unit Z's ORDER_NR,
        // and RASH_NAKL 2 matches unit P's note 0002. A counter below its highest issued number is
        // reported, as OrderCounterBehind and InvoiceCounterBehind show.
        exec(QStringLiteral("UPDATE settings SET \"ORDER\" = 3, RASH_NAKL = 2, CHEQUE = 1, PR = 1, VR = 1, \"OR\" = 1, "
                            "WR = 1"));
        const Money ten = Money::fromInt(10);
        // The header total must equal the sum of its lines. The single line below has 2 units at
        // 10, so 2 × 10 = 20. Deleting that line leaves 20.00 against 0.00.
        RowWriter::insert(store(), QStringLiteral("prihnakl"),
                          {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")}, {QStringLiteral("PRIH_NAKL_DATA"), Day},
                           {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0001")},
                           {QStringLiteral("SUPPLIER"), QStringLiteral("AD")},
                           {QStringLiteral("SUPPLIERNUMBER"), QStringLiteral("A-17")},
                           {QStringLiteral("SUMMA_WO_NDS"), QVariant::fromValue(ten * 2)}});
        // Type, date and number match the header above; without that header this line is reported
        // as a goods line with no invoice. The CROSSNUMBER is the one the cross and price rows
        // share.
        RowWriter::insert(store(), QStringLiteral("prihtovar"),
                          {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")}, {QStringLiteral("PRIH_NAKL_DATA"), Day},
                           {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0001")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("OC90")},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")}, {QStringLiteral("PARTCOUNT"), 2},
                           {QStringLiteral("PRICE_WO_NDS"), QVariant::fromValue(ten)},
                           {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")}});
        // The return note's total of 10 is balanced by unit X, whose incoming price is 10 and
        // which is the only unit naming this note.
        RowWriter::insert(store(), QStringLiteral("vozvnakl"),
                          {{QStringLiteral("VOZV_NAKL_TYPE"), QStringLiteral("ВР")},
                           {QStringLiteral("VOZV_NAKL_NUM"), QStringLiteral("0001")},
                           {QStringLiteral("VOZV_NAKL_DATA"), Day}, {QStringLiteral("SUPPLIER"), QStringLiteral("AD")},
                           {QStringLiteral("SUMMA_WO_NDS"), QVariant::fromValue(ten)}});
        RowWriter::insert(store(), QStringLiteral("oplpostav"),
                          {{QStringLiteral("DOC_TYPE"), QStringLiteral("ОР")}, {QStringLiteral("DOC_NUM"), QStringLiteral("0001")},
                           {QStringLiteral("DOC_DATA"), Day}, {QStringLiteral("SUPPLIER"), QStringLiteral("AD")}});
        RowWriter::insert(store(), QStringLiteral("buhrashod"),
                          {{QStringLiteral("DOC_TYPE"), QStringLiteral("РР")}, {QStringLiteral("DOC_NUM"), QStringLiteral("0001")},
                           {QStringLiteral("DOC_DATA"), Day}});
        // Partner of the price row below: same part number and same CROSSNUMBER. Deleting it
        // triggers PriceWithoutCross.
        RowWriter::insert(store(), QStringLiteral("cross"),
                          {{QStringLiteral("PARTNUMBER"), QStringLiteral("OC90")},
                           {QStringLiteral("SHORTPARTNUMBER"), QStringLiteral("OC90")},
                           {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")}});
        RowWriter::insert(store(), QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("AD")}, {QStringLiteral("PARTNUMBER"), QStringLiteral("OC90")},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")},
                           {QStringLiteral("CROSSNUMBER"), QStringLiteral("0000000001")}});
        // A basket line with count 1, inside 1 … 10000. The clean run passing means its SALESMAN
        // must exist in salesman; BasketOfGoneUser breaks that.
        RowWriter::insert(store(), QStringLiteral("preorder"),
                          {{QStringLiteral("SALESMAN"), QStringLiteral("Admin")},
                           {QStringLiteral("SUPPLIER"), QStringLiteral("AD")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("OC90")},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")}, {QStringLiteral("PCOUNT"), 1}});

        // Columns every issued unit needs: a sales note number, a receipt date and a due date 14
        // days after receipt.
        const Row issued{{QStringLiteral("RASH_NAKL_NUM"), QStringLiteral("0001")},
                         {QStringLiteral("D_POLUCHENIA_CL"), Day},
                         {QStringLiteral("D_OPLATY_CL_ORIENTIR"), Day.addDays(14)}};
        // paid is issued plus a payment date one day after receipt. It is shared by the paid
        // states O, N and Y.
        const Row paid = issued + Row{{QStringLiteral("D_OPLATY_CL"), Day.addDays(1)}};
        // Keyed by state letter so a BreakCase can name its target by state. Z holds ORDER_NR 3,
        // the highest order number, and the warehouse an order unit must have.
        unit[QLatin1Char('Z')] = addUnit("Z", {{QStringLiteral("CLIENT_NR"), client}, {QStringLiteral("ORDER_NR"), 3},
                                                {QStringLiteral("SO_SKLADA"), QStringLiteral("WH0")}});
        // S gets only the defaults: a free unit with no client, note, cheque or return note. The
        // check flags each of these if it appears on S.
        unit[QLatin1Char('S')] = addUnit("S", {});
        unit[QLatin1Char('R')] = addUnit("R", {{QStringLiteral("CLIENT_NR"), client}, {QStringLiteral("ORDER_NR"), 2}});
        unit[QLatin1Char('K')] = addUnit("K", Row{{QStringLiteral("CLIENT_NR"), client}, {QStringLiteral("ORDER_NR"), 1}} + issued);
        // P belongs to the partner and has its own note 0002, so each note has one client.
        // Pointing P at 0001 gives note 1 two clients.
        unit[QLatin1Char('P')] = addUnit("P", Row{{QStringLiteral("CLIENT_NR"), partner},
                                                   {QStringLiteral("RASH_NAKL_NUM"), QStringLiteral("0002")},
                                                   {QStringLiteral("D_POLUCHENIA_CL"), Day},
                                                   {QStringLiteral("D_OPLATY_CL_ORIENTIR"), Day}});
        unit[QLatin1Char('O')] = addUnit("O", Row{{QStringLiteral("CLIENT_NR"), client}} + paid);
        // A cash-paid unit needs a cheque number on top of the payment columns.
        unit[QLatin1Char('N')] = addUnit("N", Row{{QStringLiteral("CLIENT_NR"), client},
                                                   {QStringLiteral("CHEQUE_NR"), QStringLiteral("0001")}} + paid);
        // A refund line: its client price is −10, and setting it positive breaks the refund rule.
        unit[QLatin1Char('Y')] = addUnit("Y", Row{{QStringLiteral("CLIENT_NR"), client},
                                                   {QStringLiteral("CHEQUE_NR"), QStringLiteral("0001")},
                                                   {QStringLiteral("PRICE_WO_NDS_CL"), QVariant::fromValue(-ten)}} + paid);
        // Carries the return note's full key and the incoming price that the note's total is
        // compared with.
        unit[QLatin1Char('X')] = addUnit("X", {{QStringLiteral("VOZV_NAKL_TYPE"), QStringLiteral("ВР")},
                                                {QStringLiteral("VOZV_NAKL_NUM"), QStringLiteral("0001")},
                                                {QStringLiteral("VOZV_NAKL_DATA"), Day},
                                                {QStringLiteral("PRICE_WO_NDS_VHOD"), QVariant::fromValue(ten)}});
    }

    // Every unit gets STATE plus the same supplier, part and group; the caller's columns are added
    // after these defaults. The new RECNO is returned so cases can bind it as :r.
    qint64 addUnit(const char *state, const Row &columns)
    {
        Row row{{QStringLiteral("STATE"), QString::fromLatin1(state)},
                {QStringLiteral("SUPPLIER"), QStringLiteral("AD")},
                {QStringLiteral("PARTNUMBER"), QStringLiteral("OC90")},
                {QStringLiteral("GROUPCODE"), QStringLiteral("FLT")}};
        return RowWriter::insertReturning(store(), QStringLiteral("skltovar"), row + columns, QStringLiteral("RECNO"));
    }

    // Test statements carry only the fixture's own constants; the unit's number is bound.
    void exec(QString sql, qint64 recno = 0)
    {
        // The counters named by reserved words are quoted, and quoted names keep their case.
        for (const char *reserved : {"ORDER", "OR"})
            sql.replace(QStringLiteral("\"%1\"").arg(QLatin1String(reserved)),
                        store().dialect().ident(QString::fromLatin1(reserved)));
        // Quoting of reserved names is done above, so the same statement text works on each
        // engine.
        SqlQuery q(store(), sql);
        // The unit is bound only when the text names :r. Store-wide statements run with no
        // parameter, and their recno stays 0.
        if (sql.contains(QLatin1String(":r")))
            q.bind(QStringLiteral("r"), recno);
        q.exec();
    }

    // Flattens a result to one line per item, problems first and then summaries. Tests can then
    // search the whole output with contains and print it on failure.
    QString lines(const CheckResult &r)
    {
        QStringList out;
        for (const CheckProblem &p : r.problems + r.summaries)
            out << p.line();
        return out.join(QLatin1Char('\n'));
    }

    // Generated IDs of the two clients, set in SetUp.
    qint64 client = 0, partner = 0;
    // RECNO of each fixture unit, keyed by its STATE letter. value() on a letter not present gives
    // 0.
    QMap<QChar, qint64> unit;
};

// Both the hand-built fixture and a store filled by DemoShop must pass with no problems.
TEST_P(StoreCheckTest, CleanStoresPass)
{
    const CheckResult fixture = StoreCheck::run(store());
    EXPECT_TRUE(fixture.ok()) << lines(fixture).toStdString();
    // A pass only counts if the rules actually ran, so more than 30 checks must have been
    // executed.
    EXPECT_GT(fixture.checksRun, 30);

    // A separate, larger store on the same engine.
    TestStore demo(engine());
    DemoShop::fill(demo.store(), DemoShop::users(QStringLiteral("x")));
    const CheckResult shop = StoreCheck::run(demo.store());
    EXPECT_TRUE(shop.ok()) << lines(shop).toStdString();
}

// One way to break the clean fixture, paired with the line StoreCheck must then report.
struct BreakCase
{
    // Shown by SCOPED_TRACE when the case fails.
    const char *name;
    char unitState;    // the unit the statement changes (bound as :r), or 0
    // Run through exec, which quotes the reserved counter names and binds :r.
    const char *sql;
    const char *line;  // the line check must print (its start: table, key and the fault)
};

// Each statement breaks one invariant of the clean fixture; "#" in the expected line stands for the
// changed unit's number.
const BreakCase breakCases[] = {
    {"ReservedWithoutClient", 'R', "UPDATE skltovar SET CLIENT_NR = 0 WHERE RECNO = :r",
     "skltovar RECNO #: состояние R: нет клиента"},
    {"ReservedWithoutOrder", 'R', "UPDATE skltovar SET ORDER_NR = 0 WHERE RECNO = :r",
     "skltovar RECNO #: состояние R: нет заказа"},
    {"ClientMissing", 'K', "UPDATE skltovar SET CLIENT_NR = 999 WHERE RECNO = :r",
     "skltovar RECNO #: состояние K: клиент CLIENT_NR не найден"},
    {"IssuedWithoutNote", 'K', "UPDATE skltovar SET RASH_NAKL_NUM = NULL WHERE RECNO = :r",
     "skltovar RECNO #: состояние K: нет расходной накладной"},
    {"IssuedDateCleared", 'K', "UPDATE skltovar SET D_POLUCHENIA_CL = '1900-01-01' WHERE RECNO = :r",
     "skltovar RECNO #: состояние K: нет даты получения"},
    {"IssuedWithoutDueDate", 'P', "UPDATE skltovar SET D_OPLATY_CL_ORIENTIR = NULL WHERE RECNO = :r",
     "skltovar RECNO #: состояние P: нет срока оплаты"},
    {"PartnerStateForOtherClient", 'K', "UPDATE skltovar SET STATE = 'P' WHERE RECNO = :r",
     "skltovar RECNO #: состояние P: у партнера, но клиент не партнер"},
    {"PaidWithoutDate", 'O', "UPDATE skltovar SET D_OPLATY_CL = NULL WHERE RECNO = :r",
     "skltovar RECNO #: состояние O: нет даты оплаты"},
    {"CashWithoutCheque", 'N', "UPDATE skltovar SET CHEQUE_NR = NULL WHERE RECNO = :r",
     "skltovar RECNO #: состояние N: нет номера чека"},
    {"ChequeOnUnpaid", 'S', "UPDATE skltovar SET CHEQUE_NR = '0001' WHERE RECNO = :r",
     "skltovar RECNO #: состояние S: номер чека у единицы, не оплаченной наличными"},
    {"RefundWithPositivePrice", 'Y', "UPDATE skltovar SET PRICE_WO_NDS_CL = 10 WHERE RECNO = :r",
     "skltovar RECNO #: состояние Y: строка возврата с положительной ценой"},
    {"FreeUnitOfClient", 'S', "UPDATE skltovar SET CLIENT_NR = 1 WHERE RECNO = :r",
     "skltovar RECNO #: состояние S: свободная единица числится за клиентом"},
    {"NoteOnUnissued", 'R', "UPDATE skltovar SET RASH_NAKL_NUM = '0001' WHERE RECNO = :r",
     "skltovar RECNO #: состояние R: расходная накладная у невыданной единицы"},
    {"ReturnNoteMissing", 'X', "UPDATE skltovar SET VOZV_NAKL_NUM = '0077' WHERE RECNO = :r",
     "skltovar RECNO #: состояние X: возвратная накладная не найдена"},
    {"ReturnNoteOnStockUnit", 'S', "UPDATE skltovar SET VOZV_NAKL_NUM = '0001' WHERE RECNO = :r",
     "skltovar RECNO #: состояние S: номер возвратной накладной у единицы не в состоянии X"},
    {"OrderWithoutWarehouse", 'Z', "UPDATE skltovar SET SO_SKLADA = NULL WHERE RECNO = :r",
     "skltovar RECNO #: состояние Z: нет склада заказа"},
    {"UnknownState", 'S', "UPDATE skltovar SET STATE = 'Q' WHERE RECNO = :r",
     "skltovar RECNO #: неизвестное состояние «Q»"},
    {"InvoiceNumberTwice", 0,
     "INSERT INTO prihnakl (PRIH_NAKL_TYPE, PRIH_NAKL_DATA, PRIH_NAKL_NUM, SUPPLIER, SUPPLIERNUMBER, SUMMA_WO_NDS) "
     "VALUES ('ПР', '2026-03-09', '0001', 'AD', 'A-18', 0)",
     "prihnakl ПР 0001: номер 1 выдан 2 документам серии"},
    {"NumberTwiceInTwoSpellings", 0,
     "INSERT INTO oplpostav (DOC_TYPE, DOC_NUM, SUPPLIER) VALUES ('ОР', '1', 'AD')",
     "oplpostav ОР 0001, 1: номер 1 выдан 2 документам серии"},
    {"NoteOfTwoClients", 'P', "UPDATE skltovar SET RASH_NAKL_NUM = '0001' WHERE RECNO = :r",
     "skltovar RASH_NAKL_NUM 0001: номер 1 (RASH_NAKL_NUM) выдан 2 разным клиентам"},
    {"NumberNotANumber", 0, "UPDATE buhrashod SET DOC_NUM = 'A1'",
     "buhrashod РР A1: номер документа «A1» не является положительным числом"},
    {"OrderCounterBehind", 0, "UPDATE settings SET \"ORDER\" = 2",
     "settings ORDER: счетчик 2 меньше наибольшего выданного номера 3 (skltovar.ORDER_NR)"},
    {"InvoiceCounterBehind", 0, "UPDATE settings SET PR = 0",
     "settings PR: счетчик 0 меньше наибольшего выданного номера 1 (prihnakl.PRIH_NAKL_NUM ПР)"},
    {"SettingsRowDoubled", 0, "INSERT INTO settings (NAMESHORT) VALUES ('Вторая')",
     "settings (строки): строк 2, должна быть ровно одна"},
    {"InvoiceLineMissing", 0, "DELETE FROM prihtovar",
     "prihnakl ПР 0001 от 02.03.2026: сумма без НДС 20.00 не равна сумме строк 0.00"},
    {"InvoiceWithoutHeader", 0, "DELETE FROM prihnakl",
     "prihtovar ПР 0001 от 02.03.2026 OC90: строка товара без приходной накладной"},
    {"ReturnNoteTotal", 'X', "UPDATE skltovar SET PRICE_WO_NDS_VHOD = 0 WHERE RECNO = :r",
     "vozvnakl ВР 0001 от 02.03.2026: сумма без НДС 10.00 не равна сумме единиц 0.00"},
    {"PriceWithoutCross", 0, "DELETE FROM \"cross\"",
     "price AD OC90 FLT: нет строки в cross с этим номером детали и номером замены «0000000001»"},
    {"BasketOfGoneUser", 0, "UPDATE preorder SET SALESMAN = 'ghost'",
     "preorder ghost OC90 FLT: строка корзины пользователя, которого нет в salesman"},
    {"BasketCountOutOfRange", 0, "UPDATE preorder SET PCOUNT = 0",
     "preorder Admin OC90 FLT: количество 0 вне 1 … 10000"},
};

TEST_P(StoreCheckTest, EachBrokenInvariantGivesItsLine)
{
    for (const BreakCase &c : breakCases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so it ends each iteration without a commit and undoes that
        // case's change.
        Transaction tx(store());
        // Store-wide cases have unitState 0 and get recno 0. Their lines contain no '#', so the
        // replacement below changes nothing.
        const qint64 recno = c.unitState ? unit.value(QLatin1Char(c.unitState)) : 0;
        exec(QString::fromUtf8(c.sql), recno);
        const CheckResult r = StoreCheck::run(store());
        QString expected = QString::fromUtf8(c.line);
        // For example, if unit R had RECNO 3, the first case expects "skltovar RECNO 3: состояние
        // R: нет клиента".
        expected.replace(QLatin1Char('#'), QString::number(recno));
        EXPECT_FALSE(r.ok());
        // contains rather than equality: the expected text is only the start of one line, and
        // other rules may print further lines for the same change.
        EXPECT_TRUE(lines(r).contains(expected)) << "expected: " << expected.toStdString() << "\ngot:\n"
                                                  << lines(r).toStdString();
        // Rolled back: the next case starts from the clean fixture.
    }
    // After all cases the store must be clean again, which shows that every Transaction undid its
    // change.
    EXPECT_TRUE(StoreCheck::run(store()).ok());
}

TEST_P(StoreCheckTest, ManyBrokenRowsAreListedUpToALimitAndSummed)
{
    // listedPerRule + 5 extra R units that have an order but no client, so only the missing-client
    // rule fires for them. The fixture's own units add nothing.
    for (int i = 0; i < StoreCheck::listedPerRule + 5; ++i)
        addUnit("R", {{QStringLiteral("ORDER_NR"), 2}});
    const CheckResult r = StoreCheck::run(store());
    int listed = 0;
    for (const CheckProblem &p : r.problems)
        listed += p.what.contains(QStringLiteral("нет клиента")) ? 1 : 0;
    // Exactly listedPerRule of them are listed one by one.
    EXPECT_EQ(listed, StoreCheck::listedPerRule);
    ASSERT_EQ(r.summaries.size(), 1);
    // The other 5 are folded into one summary whose text starts with the count left out.
    EXPECT_TRUE(r.summaries.first().what.startsWith(QStringLiteral("ещё 5 строк"))) << r.summaries.first().what.toStdString();
}

TEST_P(StoreCheckTest, CliPrintsTheLinesAndExitsOneWhenBroken)
{
    // The same check, run through the command line against this test store's home directory.
    const QStringList args{QStringLiteral("check"), QStringLiteral("--home"), db().home().path(), QStringLiteral("--quiet")};
    QString out, err;
    // On the clean fixture the exit code is 0 and the output starts with "ok: ".
    EXPECT_EQ(runCli(args, &out, &err), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("ok: "))) << out.toStdString();
    // Runs outside any Transaction, so the cleared cheque is still there for the second run.
    exec(QStringLiteral("UPDATE skltovar SET CHEQUE_NR = NULL WHERE RECNO = :r"), unit.value(QLatin1Char('N')));
    // Exit code 1 means problems were found, and the printed line matches what the API reports.
    EXPECT_EQ(runCli(args, &out, &err), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("skltovar RECNO %1: состояние N: нет номера чека").arg(unit.value(QLatin1Char('N')))))
        << out.toStdString();
}

// Runs every TEST_P above once for each engine.
INSTANTIATE_ENGINES(StoreCheckTest);

// The engine's own check: an index whose pages belong to another table.
TEST(StoreCheckEngine, DamagedSqliteFileIsReported)
{
    TestStore db(Engine::Sqlite);
    Store &store = db.store();
    RowWriter::insert(store, QStringLiteral("skltovar"), {{QStringLiteral("STATE"), QStringLiteral("S")},
                                                          {QStringLiteral("PARTNUMBER"), QStringLiteral("OC90")}});
    // Baseline: the fresh store passes, so any later failure comes from the damage.
    ASSERT_TRUE(StoreCheck::run(store).ok());
    // Lets sqlite_schema be updated like an ordinary table.
    store.execute(QStringLiteral("PRAGMA writable_schema = ON"));
    // Points the skltovar_i_state entry at gorod_i_gorodname's root page, so its pages no longer
    // match what the entry describes. The unit inserted above gives the check a row to disagree
    // about.
    store.execute(QStringLiteral("UPDATE sqlite_schema SET rootpage = (SELECT rootpage FROM sqlite_schema WHERE name = "
                                 "'gorod_i_gorodname') WHERE name = 'skltovar_i_state'"));
    // The schema is read when the connection opens, so reopening makes the redirected entry take
    // effect.
    store.close();
    store.open();
    const CheckResult r = StoreCheck::run(store);
    ASSERT_FALSE(r.ok());
    // The file-level problem comes first, labelled with a file marker and the integrity_check key
    // instead of a table row.
    EXPECT_EQ(r.problems.first().table, QStringLiteral("(файл базы)"));
    EXPECT_EQ(r.problems.first().key, QStringLiteral("integrity_check"));
}

} // namespace
