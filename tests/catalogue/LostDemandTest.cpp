/*
 * Tests how searches that ended without a sale are recorded, listed, purged and handed over to a
 * supplier's minimum stock. The fixture seeds two suppliers, two cross families with price rows
 * and stock, and one number that has no cross row. Each test records searches through
 * PartSearch::find and LostDemand::record at fixed hours, then checks the lostdemand rows, the
 * output of LostDemand::list, the background LostDemandRecorder, the hand-over, the access rules
 * by user level, the window and the command line. The fixture tests run once per storage engine;
 * the command-line test runs once against a fresh demo home.
 */
#include "CatalogueFixture.h"
#include "support/TestStore.h"

#include "catalogue/LostDemand.h"
#include "catalogue/LostDemandRecorder.h"
#include "catalogue/PartSearch.h"
#include "purchasing/LostDemandHandOver.h"
#include "purchasing/MinimumStock.h"
#include "purchasing/ui/LostDemandWindow.h"
#include "shell/ActingUser.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "support/RecordingDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace Fixture;
using LostDemand::Kind;

namespace {

// The acting user has level "D". The access test shows that levels M, B and empty are refused
// while D and A pass, so every list, purge and hand-over call here uses this user.
const ActingUser director{QStringLiteral("dir"), QStringLiteral("D")};
// A fixed search day keeps the expected dates and the "dd HH" fields stable. The command-line test
// uses the current date instead, because that path stamps searches itself.
const QDate day(2026, 3, 10);

// Builds a timestamp on the hour. dump prints it as "dd HH", so at(day, 9) appears as "10 09".
QDateTime at(const QDate &d, int hour) { return QDateTime(d, QTime(hour, 0)); }

} // namespace

// Three parts: one with free stock, one found without stock, and a number nobody sells.
class LostDemandTest : public EngineTest
{
protected:
    // Family crossNr(1) gets price rows from both suppliers and one unit in state S, which the
    // first test shows as own stock. Family crossNr(2) has one price row and only a unit in state
    // R with client 7, which is not own stock. "Q 404" gets no cross row, so searches for it find
    // nothing.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The base SetUp can skip an engine that is not available; seeding would then run without
        // a store.
        if (IsSkipped())
            return;
        supplier(store(), QStringLiteral("S1"), QStringLiteral("Первый"));
        supplier(store(), QStringLiteral("S2"), QStringLiteral("Второй"));
        cross(store(), QStringLiteral("OC 90"), QStringLiteral("OC90"), crossNr(1));
        cross(store(), QStringLiteral("W 712/75"), QStringLiteral("W71275"), crossNr(2));
        price(store(), QStringLiteral("S1"), QStringLiteral("OC 90"), QStringLiteral("OIL"), crossNr(1), "50");
        price(store(), QStringLiteral("S2"), QStringLiteral("OC-90"), QStringLiteral("OIL"), crossNr(1), "55");
        price(store(), QStringLiteral("S1"), QStringLiteral("W 712/75"), QStringLiteral("FLT"), crossNr(2), "90");
        unit(store(), QStringLiteral("S1"), QStringLiteral("OC 90"), QStringLiteral("OIL"), crossNr(1), QStringLiteral("S"));
        // A reserved unit is not free stock.
        unit(store(), QStringLiteral("S1"), QStringLiteral("W 712/75"), QStringLiteral("FLT"), crossNr(2),
             QStringLiteral("R"), 7);
    }

    // Follows the user's search path: searchText normalises the typed text, find looks up the
    // variants, and record stores the row. The assertion prints the typed text when record returns
    // false. An empty user is accepted, as the second row of the first test shows.
    void search(const QString &typed, const QDateTime &when, const QString &user = QStringLiteral("ivan"))
    {
        const SearchResult r = PartSearch::find(store(), PartSearch::searchText(typed));
        ASSERT_TRUE(LostDemand::record(store(), user, typed, r, when)) << typed.toStdString();
    }

    // Inserts a unit in state Z whose ORDER_DATA and CLIENT_NR the listing uses to decide a sale.
    // A nonzero client on the searched day removes that day's searches of the family. Client 0 is
    // replenishment and removes nothing.
    void orderedUnit(const QString &cross, const QDate &orderDate, qint64 client)
    {
        RowWriter::insert(store(), QStringLiteral("skltovar"),
                          {{QStringLiteral("SUPPLIER"), QStringLiteral("S1")}, {QStringLiteral("PARTNUMBER"), QStringLiteral("X")},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("G")}, {QStringLiteral("STATE"), QStringLiteral("Z")},
                           {QStringLiteral("CROSSNUMBER"), cross}, {QStringLiteral("CLIENT_NR"), client},
                           {QStringLiteral("ORDER_DATA"), orderDate}});
    }

    // Prints number, kind name, cross number, count and last search. A not-found line has an empty
    // cross number, which leaves the double space in "Q404 notfound  1 10 10".
    QStringList dump(const QList<LostDemand::Line> &lines)
    {
        QStringList out;
        for (const LostDemand::Line &l : lines)
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(l.number, LostDemand::kindName(l.kind), l.crossNumber)
                       .arg(l.count).arg(l.last.toString(QStringLiteral("dd HH")));
        return out;
    }
};

// TYPED keeps the text exactly as typed and SHORTNUMBER holds its filtered uppercase form.
// CROSSNUMBER holds the single variant found, or is empty when nothing matched. OWNSTOCK is set
// only for the family with a unit in state S, and SEARCH_DAY is the date part of SEARCHED.
TEST_P(LostDemandTest, RecordsWhatWasTypedFoundAndInStock)
{
    search(QStringLiteral("oc-90"), at(day, 9));
    search(QStringLiteral("w 712/75"), at(day, 10), QString());
    search(QStringLiteral("Q 404"), at(day, 11));
    SqlQuery q(store(), QStringLiteral("SELECT SEARCHED, SEARCH_DAY, USERNAME, TYPED, SHORTNUMBER, CROSSNUMBER, OWNSTOCK "
                                       "FROM lostdemand ORDER BY SEARCHED"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << QStringList{q.timestamp(QStringLiteral("SEARCHED")).toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                            q.date(QStringLiteral("SEARCH_DAY")).toString(QStringLiteral("dd.MM")),
                            q.text(QStringLiteral("USERNAME")), q.text(QStringLiteral("TYPED")),
                            q.text(QStringLiteral("SHORTNUMBER")), q.text(QStringLiteral("CROSSNUMBER")),
                            q.logical(QStringLiteral("OWNSTOCK")) ? QStringLiteral("own") : QStringLiteral("-")}
                    .join(QLatin1Char('|'));
    // The reserved unit of the second family leaves OWNSTOCK false, and a number with no variant
    // leaves CROSSNUMBER empty.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("10.03.2026 09:00|10.03|ivan|oc-90|OC90|0000000001|own"),
                                 QStringLiteral("10.03.2026 10:00|10.03||w 712/75|W71275|0000000002|-"),
                                 QStringLiteral("10.03.2026 11:00|10.03|ivan|Q 404|Q404||-")}));
}

// Each kind is listed with its count and last search; a search followed on its day by a client order of the
// variant, or today by a basket row of it, is a sale and drops out. The shop's own replenishment is no sale.
TEST_P(LostDemandTest, ListsUnsoldNumbersByKindMostAskedFirst)
{
    const QDate before = day.addDays(-1);
    search(QStringLiteral("OC90"), at(before, 9));   // stock there, not bought that day
    search(QStringLiteral("OC 90"), at(day, 9));     // bought: a client order of the variant that day
    search(QStringLiteral("W71275"), at(before, 8)); // no free stock
    search(QStringLiteral("W-712-75"), at(day, 12));
    search(QStringLiteral("W71275"), at(day, 16));
    search(QStringLiteral("Q404"), at(day, 10));     // nobody sells it
    // The order by client 12 on day cancels the "OC 90" search of that day, so only the search
    // from the day before stays in the OC90 line.
    orderedUnit(crossNr(1), day, 12);
    orderedUnit(crossNr(2), day, 0); // minimum stock replenishment

    // Over both days W71275 was searched three times: at 08 the day before, then at 12 and 16 on
    // day. This gives "3 10 16", and the replenishment unit with client 0 does not remove it.
    // Lines come out most counted first, and the last argument is today.
    EXPECT_EQ(dump(LostDemand::list(store(), director, before, day, std::nullopt, day)),
              (QStringList{QStringLiteral("W71275 nostock 0000000002 3 10 16"),
                           QStringLiteral("OC90 notbought 0000000001 1 09 09"),
                           QStringLiteral("Q404 notfound  1 10 10")}));
    // Restricting to day and to NoStock leaves only the searches at 12 and 16.
    EXPECT_EQ(dump(LostDemand::list(store(), director, day, day, Kind::NoStock, day)),
              QStringList{QStringLiteral("W71275 nostock 0000000002 2 10 16")});
    // No not-found search happened the day before, so the list is empty rather than an error.
    EXPECT_EQ(dump(LostDemand::list(store(), director, before, before, Kind::NotFound, day)), QStringList());
    // A line of a found family also carries the part name; the not-found line has none.
    EXPECT_EQ(LostDemand::list(store(), director, before, day, std::nullopt, day).at(1).partName,
              QStringLiteral("Деталь OC 90"));

    // Today a basket holding the variant counts as bought; the same basket says nothing about an earlier day.
    RowWriter::insert(store(), QStringLiteral("preorder"),
                      {{QStringLiteral("SALESMAN"), QStringLiteral("ivan")}, {QStringLiteral("SUPPLIER"), QStringLiteral("S2")},
                       {QStringLiteral("PARTNUMBER"), QStringLiteral("OC-90")}, {QStringLiteral("GROUPCODE"), QStringLiteral("OIL")},
                       {QStringLiteral("PCOUNT"), 1}});
    // This search is made on the next day, after the basket row above was inserted.
    search(QStringLiteral("OC90"), at(day.addDays(1), 9));
    // With today set to the next day, the basket row for variant OC-90 of family 1 marks that
    // day's search as bought. Only the search from the day before remains: count 1, last "09 09".
    EXPECT_EQ(dump(LostDemand::list(store(), director, before, day.addDays(1), Kind::NotBought, day.addDays(1))),
              QStringList{QStringLiteral("OC90 notbought 0000000001 1 09 09")});
    // When today moves a day further, the basket no longer counts for the next-day search. That
    // search comes back and the count becomes 2.
    EXPECT_EQ(LostDemand::list(store(), director, before, day.addDays(1), Kind::NotBought, day.addDays(2)).at(0).count, 2);
}

// purgeBefore goes by search day, not hour. Of the three days only the first lies strictly before
// the cut, so it returns 1 while the 23:00 and 00:00 searches stay.
TEST_P(LostDemandTest, PurgeRemovesOnlyEarlierDays)
{
    search(QStringLiteral("Q404"), at(day.addDays(-2), 9));
    search(QStringLiteral("Q404"), at(day.addDays(-1), 23));
    search(QStringLiteral("Q404"), at(day, 0));
    EXPECT_EQ(LostDemand::purgeBefore(store(), director, day.addDays(-1)), 1);
    // The two searches on and after the cut day are still listed.
    EXPECT_EQ(LostDemand::list(store(), director, day.addDays(-5), day, Kind::NotFound, day).at(0).count, 2);
}

// Recording never costs the search: a failed insert is swallowed, also inside a caller's transaction,
// which stays usable (PostgreSQL would otherwise abort it).
TEST_P(LostDemandTest, FailedRecordIsSwallowed)
{
    // find runs before the table is dropped, so the search itself still yields a result.
    const SearchResult r = PartSearch::find(store(), QStringLiteral("OC90"));
    store().execute(QStringLiteral("DROP TABLE lostdemand"));
    // record reports the failure by returning false instead of throwing.
    EXPECT_FALSE(LostDemand::record(store(), QStringLiteral("ivan"), QStringLiteral("OC90"), r));
    {
        Transaction tx(store());
        // Inside an open transaction the failed insert must not spoil it. The supplier insert and
        // the commit after it still succeed, which the count below proves.
        EXPECT_FALSE(LostDemand::record(store(), QStringLiteral("ivan"), QStringLiteral("OC90"), r));
        supplier(store(), QStringLiteral("S3"), QStringLiteral("Третий"));
        tx.commit();
    }
    EXPECT_EQ(count(store(), QStringLiteral("supplier"), QStringLiteral("SUPPLIER = 'S3'")), 1);
}

// The window's recorder writes through a connection of its own: rows arrive, with the own stock looked up
// there; a failure is dropped without stopping the worker, and what is queued at the end is still written.
TEST_P(LostDemandTest, RecorderWritesOffTheSearchingThread)
{
    // Builds the search value on the test's own store without writing it; the recorder writes it
    // later.
    auto searched = [this](const char *typed, int hour) {
        return LostDemand::searchOf(QStringLiteral("ivan"), QString::fromLatin1(typed),
                                    PartSearch::find(store(), PartSearch::searchText(QString::fromLatin1(typed))),
                                    at(day, hour));
    };
    {
        // The recorder opens its own connection from the same configuration.
        LostDemandRecorder recorder(db().config());
        recorder.record(searched("OC90", 9));
        recorder.record(searched("Q404", 10));
        // The count check right after flush shows both queued rows are written by the time flush
        // returns.
        recorder.flush();
        EXPECT_EQ(count(store(), QStringLiteral("lostdemand"), QStringLiteral("USERNAME = 'ivan'")), 2);
        // With the table renamed away, the next write fails; the recorder must drop that row and
        // keep running.
        store().execute(QStringLiteral("ALTER TABLE lostdemand RENAME TO lostdemand_away"));
        recorder.record(searched("W71275", 11));
        recorder.flush();
        store().execute(QStringLiteral("ALTER TABLE lostdemand_away RENAME TO lostdemand"));
        // This row is queued after the table is back and is never flushed explicitly.
        recorder.record(searched("W71275", 12));
    } // the destructor writes the last row
    // The 11:00 W71275 search was lost to the failure, so its line counts only the 12:00 one.
    EXPECT_EQ(dump(LostDemand::list(store(), director, day, day, std::nullopt, day)),
              (QStringList{QStringLiteral("OC90 notbought 0000000001 1 10 09"),
                           QStringLiteral("Q404 notfound  1 10 10"),
                           QStringLiteral("W71275 nostock 0000000002 1 10 12")}));
}

// A store that cannot be opened yet (busy, a server restarting; here: not there yet) keeps the searches
// queued until it opens, nothing dropped; beyond its capacity the queue drops new searches and counts them.
TEST_P(LostDemandTest, RecorderKeepsSearchesUntilTheStoreOpens)
{
    // The recorder needs a store that does not exist yet and appears later, which here is done
    // with a file.
    if (engine() != Engine::Sqlite)
        GTEST_SKIP() << "the store appears by copying its file";
    auto searched = [this](const char *typed, int hour) {
        return LostDemand::searchOf(QStringLiteral("ivan"), QString::fromLatin1(typed),
                                    PartSearch::find(store(), PartSearch::searchText(QString::fromLatin1(typed))),
                                    at(day, hour));
    };
    QTemporaryDir dir;
    StoreConfig later = db().config();
    // This file path lies in an empty temporary directory, so opening it fails until the copy
    // below.
    later.sqliteFile = dir.filePath(QStringLiteral("later.sqlite"));
    {
        // With a capacity of 2, the third search does not fit in the queue and is counted as
        // overflowed.
        LostDemandRecorder recorder(later, 2);
        recorder.record(searched("OC90", 9));
        recorder.record(searched("Q404", 10));
        recorder.record(searched("W71275", 11));
        recorder.flush(); // one more try of opening has failed; the searches still wait
        EXPECT_EQ(recorder.overflowed(), 1);

        // Checkpoints the write-ahead log into the main file so the copied file holds every table
        // and row.
        store().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ASSERT_TRUE(QFile::copy(db().config().sqliteFile, later.sqliteFile));
        // Opening now succeeds, and the two queued searches are written.
        recorder.flush();
    }
    Store opened(later);
    opened.open();
    // Only the two searches that fit in the queue appear; W71275 was dropped on overflow.
    EXPECT_EQ(dump(LostDemand::list(opened, director, day, day, std::nullopt, day)),
              (QStringList{QStringLiteral("OC90 notbought 0000000001 1 10 09"),
                           QStringLiteral("Q404 notfound  1 10 10")}));
}

// A very long typed text is cut to the record, not refused.
TEST_P(LostDemandTest, LongTypedTextIsCutNotRefused)
{
    // 90 characters: "AB-" repeated 30 times.
    const QString typed = QStringLiteral("AB-").repeated(30);
    search(typed, at(day, 9));
    // TYPED keeps its first 40 characters. SHORTNUMBER filters the text to 60 letters, "AB" 30
    // times, and keeps 40 of them, "AB" 20 times.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT TYPED FROM lostdemand")), typed.left(40));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SHORTNUMBER FROM lostdemand")), QStringLiteral("AB").repeated(20));
}

TEST_P(LostDemandTest, HandOverPutsThePartIntoASuppliersMinimum)
{
    search(QStringLiteral("OC90"), at(day, 9));
    const LostDemand::Line line = LostDemand::list(store(), director, day, day, std::nullopt, day).at(0);
    // The key is supplier, part number and group code, and 4 becomes the row's minimum count.
    LostDemandHandOver::handOver(store(), director, line, {QStringLiteral("S2"), QStringLiteral("OC-90"), QStringLiteral("OIL")}, 4);
    const QList<MinStockRow> rows = MinimumStock::list(store(), QStringLiteral("S2"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].partNumber, QStringLiteral("OC-90"));
    EXPECT_EQ(rows[0].minCount, 4);
    // Again: the minimum of the same row changes.
    LostDemandHandOver::handOver(store(), director, line, {QStringLiteral("S2"), QStringLiteral("OC-90"), QStringLiteral("OIL")}, 6);
    // A second hand-over of the same key updates the existing minimum row instead of adding one.
    EXPECT_EQ(MinimumStock::list(store(), QStringLiteral("S2")).at(0).minCount, 6);

    // A price row of another part, and a number nobody sells, are refused.
    try {
        // The S1 row "W 712/75" belongs to family 2, not to the line's family 1, so the hand-over
        // is refused.
        LostDemandHandOver::handOver(store(), director, line, {QStringLiteral("S1"), QStringLiteral("W 712/75"), QStringLiteral("FLT")}, 1);
        ADD_FAILURE() << "another part was accepted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), LostDemandHandOver::notSoldByText());
    }
    // A not-found line has no cross number, so it is refused even with a key that is a valid row
    // of family 1.
    LostDemand::Line notFound{QStringLiteral("Q404"), Kind::NotFound, {}, {}, 1, {}};
    try {
        LostDemandHandOver::handOver(store(), director, notFound, {QStringLiteral("S1"), QStringLiteral("OC 90"), QStringLiteral("OIL")}, 1);
        ADD_FAILURE() << "a number not found was accepted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), LostDemandHandOver::nothingToOrderText());
    }
    // Neither refused hand-over wrote a row.
    EXPECT_EQ(count(store(), QStringLiteral("minsklad")), 1);
}

TEST_P(LostDemandTest, OnlyDirectorsAndAdministrators)
{
    // The line and key are valid, so any refusal comes from the user's level alone.
    const LostDemand::Line line{QStringLiteral("OC90"), Kind::NotBought, crossNr(1), {}, 1, {}};
    const MinStockKey key{QStringLiteral("S1"), QStringLiteral("OC 90"), QStringLiteral("OIL")};
    for (const char *level : {"M", "B", ""}) {
        const ActingUser u{QStringLiteral("u"), QString::fromLatin1(level)};
        EXPECT_THROW(LostDemand::list(store(), u, day, day), UserError) << level;
        EXPECT_THROW(LostDemand::purgeBefore(store(), u, day), UserError) << level;
        EXPECT_THROW(LostDemandHandOver::handOver(store(), u, line, key, 1), UserError) << level;
    }
    EXPECT_NO_THROW(LostDemand::list(store(), ActingUser{QStringLiteral("a"), QStringLiteral("A")}, day, day));
    // The refused hand-overs left the minimum stock untouched.
    EXPECT_EQ(count(store(), QStringLiteral("minsklad")), 0);
}

// The window lists the period's lines and hands the chosen supplier's row over with the typed quantity.
TEST_P(LostDemandTest, WindowListsAndHandsOver)
{
    search(QStringLiteral("W71275"), at(day, 9));
    search(QStringLiteral("W71275"), at(day, 10));
    search(QStringLiteral("OC90"), at(day, 11));
    search(QStringLiteral("OC90"), at(day.addMonths(-2), 11)); // before the window's month
    RecordingDialogs dialogs;
    LostDemandWindow w(store(), dialogs);
    w.setUser(director);
    w.setToday(day);
    w.actionLostDemandRefreshExecute();
    // Two lines: W71275 first with count 2 in column 4, then OC90. Column 1 shows the kind's
    // label.
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(w.grid()->item(0, 0)->text(), QStringLiteral("W71275"));
    EXPECT_EQ(w.grid()->item(0, 1)->text(), QStringLiteral("нет на складе"));
    EXPECT_EQ(w.grid()->item(0, 4)->text(), QStringLiteral("2"));
    EXPECT_EQ(w.grid()->item(1, 1)->text(), QStringLiteral("не куплен"));

    // Selecting the OC90 line fills the offers with its family's price rows. Row 1 is S2's OC-90
    // at 55, after S1's row at 50.
    w.grid()->setCurrentCell(1, 0);
    ASSERT_EQ(w.offers()->rowCount(), 2); // both suppliers of the variant, cheapest first
    EXPECT_EQ(w.offers()->item(1, 1)->text(), QStringLiteral("OC-90"));
    w.offers()->setCurrentCell(1, 0);
    w.countEdit()->setValue(3);
    // Handing over the selected offer with count 3 writes S2's minimum without any warning dialog.
    w.action(QStringLiteral("actionLostDemandToMinimum"))->trigger();
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(MinimumStock::list(store(), QStringLiteral("S2")).size(), 1);
    EXPECT_EQ(MinimumStock::list(store(), QStringLiteral("S2")).at(0).minCount, 3);

    // With kind NotBought and a start three months back, the older OC90 search counts too, so its
    // count is 2.
    w.kindBox()->setCurrentIndex(w.kindBox()->findData(int(Kind::NotBought)));
    w.fromEdit()->setDate(day.addMonths(-3));
    w.actionLostDemandRefreshExecute();
    ASSERT_EQ(w.grid()->rowCount(), 1);
    EXPECT_EQ(w.grid()->item(0, 4)->text(), QStringLiteral("2"));

    // Purging before the period's start, after a Yes.
    w.fromEdit()->setDate(day.addDays(-1));
    // Purging before day-1 removes only the search from two months back, leaving three of the four
    // rows.
    w.action(QStringLiteral("actionLostDemandPurge"))->trigger();
    EXPECT_EQ(count(store(), QStringLiteral("lostdemand")), 3);
}

// A level-M user gets no rows, and refusedText is reported through the error dialog.
TEST_P(LostDemandTest, WindowRefusesAManager)
{
    search(QStringLiteral("OC90"), at(day, 11));
    RecordingDialogs dialogs;
    LostDemandWindow w(store(), dialogs);
    w.setUser({QStringLiteral("ivan"), QStringLiteral("M")});
    w.setToday(day);
    w.actionLostDemandRefreshExecute();
    EXPECT_EQ(w.grid()->rowCount(), 0);
    EXPECT_EQ(dialogs.errors, QStringList{LostDemand::refusedText()});
}

// Runs every fixture test above once per storage engine.
INSTANTIATE_ENGINES(LostDemandTest);

// Searches from the command line are recorded like the window's, and the list is printed for a director.
TEST(LostDemandCommand, SearchesAreRecordedAndListed)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/shop");
    const QStringList pw{QStringLiteral("DETALIX_PASSWORD=x")};
    // Creates a demo home; the demo password is passed through the environment.
    ASSERT_EQ(runCli({QStringLiteral("demo"), QStringLiteral("--home"), home}, nullptr, nullptr,
                     {QStringLiteral("DETALIX_DEMO_PASSWORD=x")}), 0);
    QString out, err;
    // A search without a user still succeeds, and stderr notes that the match came from the Latin
    // spelling of the typed text.
    ASSERT_EQ(runCli({QStringLiteral("search"), QStringLiteral("с 2029"), QStringLiteral("--home"), home}, &out, &err), 0);
    EXPECT_EQ(err, QStringLiteral("найдено по латинскому написанию\n"));
    EXPECT_TRUE(out.startsWith(QStringLiteral("Варианты замен\n0000000002\n")));
    // Two searches as a user with the right password; each is recorded.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(runCli({QStringLiteral("search"), QStringLiteral("Q-404"), QStringLiteral("--home"), home,
                          QStringLiteral("--user"), QStringLiteral("ivanov")}, &out, &err, pw), 0);
    // A wrong password exits with 1 and records nothing, as the count of 2 below confirms.
    EXPECT_EQ(runCli({QStringLiteral("search"), QStringLiteral("Q-404"), QStringLiteral("--home"), home,
                      QStringLiteral("--user"), QStringLiteral("ivanov")}, &out, &err, {QStringLiteral("DETALIX_PASSWORD=bad")}), 1);

    // The command line stamps searches with the current date, so the period is today.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(runCli({QStringLiteral("lost-demand"), QStringLiteral("--home"), home, QStringLiteral("--user"),
                      QStringLiteral("director"), QStringLiteral("--from"), today, QStringLiteral("--to"), today},
                     &out, &err, pw), 0) << err.toStdString();
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Номер\tВид\tКод замены\tНаименование\tЗапросов\tПоследний запрос"));
    // The Q404 line has an empty cross number and name, count 2, and a last search starting with
    // today's date.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Q404\tне найден\t\t\t2\t") + today)) << lines[1].toStdString();

    // Filtering by --kind notfound without --to still lists lines, and every data line after the
    // header has that kind.
    ASSERT_EQ(runCli({QStringLiteral("lost-demand"), QStringLiteral("--home"), home, QStringLiteral("--user"),
                      QStringLiteral("director"), QStringLiteral("--from"), today, QStringLiteral("--kind"),
                      QStringLiteral("notfound")}, &out, &err, pw), 0);
    lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    for (const QString &line : lines.mid(1))
        EXPECT_EQ(line.section(QLatin1Char('\t'), 1, 1), QStringLiteral("не найден")) << line.toStdString();
    // An unknown kind value makes the command fail.
    EXPECT_NE(runCli({QStringLiteral("lost-demand"), QStringLiteral("--home"), home, QStringLiteral("--user"),
                      QStringLiteral("director"), QStringLiteral("--from"), today, QStringLiteral("--kind"),
                      QStringLiteral("lost")}, &out, &err, pw), 0);
    // A user who is not a director exits with 1, and stderr ends with refusedText.
    EXPECT_EQ(runCli({QStringLiteral("lost-demand"), QStringLiteral("--home"), home, QStringLiteral("--user"),
                      QStringLiteral("ivanov"), QStringLiteral("--from"), today}, &out, &err, pw), 1);
    EXPECT_TRUE(err.trimmed().endsWith(LostDemand::refusedText())) << err.toStdString();

    // Purging before tomorrow removes every row, today's included. The count goes to stderr and
    // stdout stays empty.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(runCli({QStringLiteral("lost-demand"), QStringLiteral("--home"), home, QStringLiteral("--user"),
                      QStringLiteral("director"), QStringLiteral("--purge-before"), tomorrow}, &out, &err, pw), 0);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Удалено записей: "))) << err.toStdString();
    EXPECT_EQ(out, QString());
    // The sql command confirms the lostdemand table is empty.
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), home, QStringLiteral("SELECT COUNT(*) FROM lostdemand")},
                     &out, &err), 0);
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("0"))) << out.toStdString();
}
