/*
 * Exercises return notes to suppliers: creating them per type, attaching stock units, deriving
 * lines and totals from those units, removing a line, moving a note's date, refusals and the text
 * export. A unit on a note has state X and carries the note's type, number and date; removing its
 * line puts it back to state S, clears type and number, and resets the date to 1900-01-01. Notes
 * are found by type, number and date, so after the date changes the old key finds nothing. The
 * helpers create a note for AVT on 5 March by default and supply a confirmation that always
 * agrees.
 */
#include "BooksFixture.h"

#include "purchasing/SupplierReturns.h"
#include "store/Counters.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/UnitTransitions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace {

class SupplierReturnsTest : public BooksTest
{
protected:
    ReturnNote note(const char *type = "ВР", const QString &supplier = QStringLiteral("AVT"), int d = 5)
    {
        return SupplierReturns::create(store(), accountant(), QString::fromUtf8(type), supplier, day(d));
    }
    // Used wherever a test only needs the confirmation to pass.
    const Confirm yes = [](const QString &) { return true; };
};

} // namespace

TEST_P(SupplierReturnsTest, UnitsOfTheSupplierMakeTheNoteItsTotalsAndItsExportLines)
{
    // Three units at 10.00 and one at 12.00 on invoice INV-2; the calls that leave invoice and
    // group out get the helper's defaults, which the export shows as INV-1.
    const qint64 a = unit("AVT", "F1", "10.00"), b = unit("AVT", "F1", "10.00"), c = unit("AVT", "F1", "10.00");
    const qint64 d = unit("AVT", "F1", "12.00", "S", "FILTERS", "INV-2");
    // An ELT unit and a reserved AVT unit in state R must be neither offered nor taken.
    const qint64 otherSupplier = unit("ELT", "F1", "9.00");
    const qint64 reserved = unit("AVT", "F1", "10.00", "R");
    const ReturnNote n = note();
    EXPECT_EQ(n.key.number, QStringLiteral("0001"));
    EXPECT_EQ(n.key.displayed(), QStringLiteral("ВР26-0001"));

    // Only free units of the note's supplier are offered.
    QList<qint64> offered;
    // returnable takes the note's supplier and a part code, and here yields exactly the four free
    // AVT units a, b, c, d.
    for (const ReturnableUnit &u : SupplierReturns::returnable(store(), n.supplier, QStringLiteral("F1")))
        offered << u.recno;
    EXPECT_EQ(offered, (QList<qint64>{a, b, c, d}));

    // addAll attaches every offered unit: net is 3 × 10 + 12 = 42, VAT is 20% of that, 8.40, and
    // gross is 50.40.
    const ReturnNote saved = SupplierReturns::addAll(store(), accountant(), n.key, QStringLiteral("F1"));
    EXPECT_EQ(saved.net, Money::parse(QStringLiteral("42")));
    EXPECT_EQ(saved.vat, Money::parse(QStringLiteral("8.40")));
    EXPECT_EQ(saved.gross(), Money::parse(QStringLiteral("50.40")));
    for (qint64 r : {a, b, c, d})
        EXPECT_EQ(unitState(r), QStringLiteral("X"));
    EXPECT_EQ(unitState(otherSupplier), QStringLiteral("S"));
    EXPECT_EQ(unitState(reserved), QStringLiteral("R"));

    // The three identical 10.00 units collapse into one line with count 3 and sum 30, while the
    // 12.00 unit on INV-2 is a line of its own.
    const QList<SupplierReturnLine> lines = SupplierReturns::lines(store(), n.key);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].count, 3);
    EXPECT_EQ(lines[0].sum(), Money::fromInt(30));
    EXPECT_EQ(lines[1].supplierInvoice, QStringLiteral("INV-2"));

    // The export is written as vozvnakl.txt into the given directory in windows-1251. Each line
    // holds part, name, supplier invoice, count, price and sum, separated by tabs and ended by
    // CRLF, with whole prices written without decimals.
    const QString path = SupplierReturns::writeExport(store(), n.key, db().home().reportsDir());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("vozvnakl.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringEncoder cp1251("windows-1251");
    const QByteArray expected = cp1251.encode(QStringLiteral("F1\tДеталь F1\tINV-1\t3\t10\t30\r\n"
                                                             "F1\tДеталь F1\tINV-2\t1\t12\t12\r\n"));
    EXPECT_EQ(f.readAll(), expected);
}

TEST_P(SupplierReturnsTest, RemovingARowReturnsExactlyItsUnitsOfThisNote)
{
    // Two notes for one supplier; a 10.00 unit on the second note shows that removing the first
    // note's 10.00 row leaves that unit alone.
    const ReturnNote first = note();
    const ReturnNote second = note();
    QList<qint64> cheap;
    for (int i = 0; i < 3; ++i)
        cheap << unit("AVT", "F1", "10.00");
    const qint64 dear = unit("AVT", "F1", "12.00");
    const qint64 onSecond = unit("AVT", "F1", "10.00");
    SupplierReturns::addUnits(store(), accountant(), first.key, cheap + QList<qint64>{dear});
    SupplierReturns::addUnits(store(), accountant(), second.key, {onSecond});

    const Confirm no = [](const QString &) { return false; };
    // A declined confirmation returns an empty result and leaves the units attached.
    EXPECT_FALSE(SupplierReturns::removeLine(store(), accountant(), first.key, QStringLiteral("F1"),
                                             QStringLiteral("FILTERS"), Money::fromInt(10), no));
    EXPECT_EQ(unitState(cheap[0]), QStringLiteral("X"));

    QString asked;
    // The row is named by part, group and price; once it is gone the first note keeps only the
    // 12.00 unit, so net is 12 and VAT is 2.40.
    const std::optional<ReturnNote> after = SupplierReturns::removeLine(
        store(), accountant(), first.key, QStringLiteral("F1"), QStringLiteral("FILTERS"), Money::fromInt(10),
        [&asked](const QString &q) { asked = q; return true; });
    ASSERT_TRUE(after);
    EXPECT_EQ(asked, QStringLiteral("Вы хотите удалить из возвратной накладной\rтовар F1 --> Деталь F1 ?"));
    EXPECT_EQ(after->net, Money::fromInt(12));
    EXPECT_EQ(after->vat, Money::parse(QStringLiteral("2.40")));
    for (qint64 r : cheap) {
        EXPECT_EQ(unitState(r), QStringLiteral("S"));
        // Each released unit has its note type and number set to NULL, which COALESCE shows as
        // "--", and its note date reset to 1900-01-01.
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(VOZV_NAKL_TYPE, '-') || COALESCE(VOZV_NAKL_NUM, '-') "
                                      "FROM skltovar WHERE RECNO = %1").arg(r)),
                  QStringLiteral("--"));
        EXPECT_EQ(count(store(), QStringLiteral("skltovar"),
                        QStringLiteral("RECNO = %1 AND VOZV_NAKL_DATA = '1900-01-01'").arg(r)),
                  1);
    }
    // The 12.00 unit on the same note and the 10.00 unit on the second note stay returned, and the
    // second note still totals 10.
    EXPECT_EQ(unitState(dear), QStringLiteral("X"));
    EXPECT_EQ(unitState(onSecond), QStringLiteral("X"));
    EXPECT_EQ(SupplierReturns::find(store(), second.key)->net, Money::fromInt(10));
}

TEST_P(SupplierReturnsTest, SavingTheHeaderKeepsOrMovesTheDateWithTheUnits)
{
    const ReturnNote n = note();
    const qint64 u = unit("AVT", "F1", "10.00");
    SupplierReturns::addUnits(store(), accountant(), n.key, {u});

    // A VAT change saved with the note's own date leaves note and units where they are.
    const ReturnNote vatOnly =
        SupplierReturns::edit(store(), accountant(), n.key, n.key.date, Money::parse(QStringLiteral("1.99")));
    EXPECT_EQ(vatOnly.key.date, day(5));
    EXPECT_EQ(vatOnly.vat, Money::parse(QStringLiteral("1.99")));

    // Moving the date to 9 April keeps the VAT already set, retires the old key and carries the
    // unit's note date along, so the line is found under the new key.
    const ReturnNote moved = SupplierReturns::edit(store(), accountant(), n.key, day(9, 4));
    EXPECT_EQ(moved.key.date, day(9, 4));
    EXPECT_EQ(moved.vat, Money::parse(QStringLiteral("1.99")));
    EXPECT_FALSE(SupplierReturns::find(store(), n.key));
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"),
                    QStringLiteral("RECNO = %1 AND VOZV_NAKL_DATA = '2026-04-09'").arg(u)),
              1);
    EXPECT_EQ(SupplierReturns::lines(store(), moved.key).size(), 1);
}

TEST_P(SupplierReturnsTest, AUnitTakenMeanwhileRefusesTheWholeAdd)
{
    const ReturnNote n = note();
    const qint64 a = unit("AVT", "F1", "10.00"), b = unit("AVT", "F1", "10.00");
    const qint64 foreign = unit("ELT", "F1", "10.00");
    // Another workstation reserves b after the list was shown.
    auto other = db().connect();
    SqlQuery(*other, QStringLiteral("UPDATE skltovar SET STATE = 'R' WHERE RECNO = :r")).bind(QStringLiteral("r"), b).exec();

    struct Case
    {
        QList<qint64> units;
        QString message;
    };
    // Each case pairs the free unit a with one bad unit: b, now reserved; an ELT unit; and a
    // record number that does not exist. Each bad unit has its own message.
    const Case cases[] = {
        {{a, b}, UnitTransitions::staleText()},
        {{a, foreign}, SupplierReturns::otherSupplierText(foreign)},
        {{a, 999999}, QStringLiteral("Единица товара №999999 не найдена")},
    };
    for (const Case &c : cases) {
        try {
            SupplierReturns::addUnits(store(), accountant(), n.key, c.units);
            ADD_FAILURE() << "add accepted";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // After every refusal a is still in stock and the note's net is zero, so addUnits attaches
        // all listed units or none.
        EXPECT_EQ(unitState(a), QStringLiteral("S"));
        EXPECT_EQ(SupplierReturns::find(store(), n.key)->net, Money());
    }
    // A unit already on a note is no longer on stock.
    SupplierReturns::addUnits(store(), accountant(), n.key, {a});
    // Once a is on a note it is no longer in state S, so a new note cannot take it; addAll for a
    // part with no units is refused too.
    EXPECT_THROW(SupplierReturns::addUnits(store(), accountant(), note().key, {a}), UserError);
    EXPECT_THROW(SupplierReturns::addAll(store(), accountant(), n.key, QStringLiteral("NOPE")), UserError);
}

TEST_P(SupplierReturnsTest, NotesHoldingGoodsKeepTheirSupplierAndCannotBeDeleted)
{
    const ReturnNote n = note();
    const qint64 u = unit("AVT", "F1", "10.00");
    SupplierReturns::addUnits(store(), accountant(), n.key, {u});

    // While the note holds a unit, changing its supplier is refused with a fixed message.
    try {
        SupplierReturns::edit(store(), accountant(), n.key, n.key.date, std::nullopt, QStringLiteral("ELT"));
        ADD_FAILURE() << "supplier changed";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), SupplierReturns::supplierChangeRefusedText());
    }
    try {
        // Deletion is refused as well until the note is empty.
        SupplierReturns::remove(store(), accountant(), n.key, yes);
        ADD_FAILURE() << "deleted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Сначала необходимо удалить весь товар из накладной!"));
    }

    // With the only line removed, both the supplier change and the deletion go through. The
    // deletion question shows type and number without the year, and the date as dd.MM.yyyy.
    SupplierReturns::removeLine(store(), accountant(), n.key, QStringLiteral("F1"), QStringLiteral("FILTERS"),
                                Money::fromInt(10), yes);
    EXPECT_EQ(SupplierReturns::edit(store(), accountant(), n.key, n.key.date, std::nullopt, QStringLiteral("ELT"))
                  .supplier,
              QStringLiteral("ELT"));
    QString asked;
    EXPECT_TRUE(SupplierReturns::remove(store(), accountant(), n.key, [&asked](const QString &q) {
        asked = q;
        return true;
    }));
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить накладную\r№ ВР-0001 от 05.03.2026 ?"));
    EXPECT_EQ(count(store(), QStringLiteral("vozvnakl")), 0);
}

TEST_P(SupplierReturnsTest, EachTypeIsNumberedFromItsOwnCounterAndFoundByItsNumber)
{
    // ВР and ВН draw from counters VR and VN, so the second ВР note is 0002 while VN stays at 1.
    note("ВР");
    note("ВН");
    const ReturnNote r2 = note("ВР");
    EXPECT_EQ(r2.key.number, QStringLiteral("0002"));
    EXPECT_EQ(Counters::current(store(), Counter::VR), 2);
    EXPECT_EQ(Counters::current(store(), Counter::VN), 1);
    EXPECT_EQ(SupplierReturns::require(store(), QStringLiteral("ВН26-0001")).key.type, QStringLiteral("ВН"));
    // The year is part of the displayed number, so ВН25-0001 does not match the note made in 2026.
    EXPECT_THROW(SupplierReturns::require(store(), QStringLiteral("ВН25-0001")), UserError);
    EXPECT_EQ(SupplierReturns::list(store(), QStringLiteral("ВР")).size(), 2);

    // An unknown type, an unknown supplier and the empty date 1900-01-01 are each refused at
    // creation.
    const QStringList bad[] = {{"ВХ", "AVT", "05.03.2026"}, {"ВР", "NOPE", "05.03.2026"}, {"ВР", "AVT", "01.01.1900"}};
    for (const QStringList &b : bad)
        EXPECT_THROW(SupplierReturns::create(store(), accountant(), b[0], b[1], QDate::fromString(b[2], "dd.MM.yyyy")),
                     UserError)
            << b.join(' ').toStdString();
    // A negative VAT is refused on edit, and the three notes made above are the only ones stored.
    EXPECT_THROW(SupplierReturns::edit(store(), accountant(), r2.key, r2.key.date, Money::fromInt(-1)), UserError);
    EXPECT_EQ(count(store(), QStringLiteral("vozvnakl")), 3);
}

INSTANTIATE_ENGINES(SupplierReturnsTest);
