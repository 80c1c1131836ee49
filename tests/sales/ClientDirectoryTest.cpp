/*
 * Exercises the client directory through Clients, ClientDiscounts, Cars and DiscountFiles, once
 * per storage engine via INSTANTIATE_ENGINES, using the clients and users seeded by SalesFixture
 * (motor, person, partner and the service row 0). Stock units are written straight into skltovar
 * so the tests can check how saving or removing a client acts on them. The discount tests check
 * the per-group cap, the director's exemption from it and the rounding used when every group is
 * filled at once. Confirmation callbacks stand in for dialogs and record the question they were
 * asked.
 */
#include "SalesFixture.h"

#include "sales/Cars.h"
#include "sales/ClientDiscounts.h"
#include "sales/Clients.h"
#include "sales/DiscountFiles.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

#include <QFile>
#include <QStringDecoder>

// Fixture adding two helpers over SalesTest: one seeds issued units and one reads a client back.
class ClientDirectoryTest : public SalesTest
{
protected:
    // Inserts one AVT unit for the client with the given STATE letter, so that states() can return
    // the letters of all the client's units as one string.
    void unit(qint64 client, const char *state)
    {
        RowWriter::insert(store(), QStringLiteral("skltovar"),
                          {{QStringLiteral("CLIENT_NR"), client}, {QStringLiteral("STATE"), QString::fromLatin1(state)},
                           {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}});
    }
    // Dereferences the optional from Clients::find without checking it, so this may only be called
    // for ids known to exist.
    ClientRecord client(qint64 id) { return *Clients::find(store(), id); }
};

TEST_P(ClientDirectoryTest, SavingAKindChangeMovesIssuedUnitsWithTheRow)
{
    // Four units give states(motor) == "KPKT" before any save.
    for (const char *s : {"K", "P", "K", "T"})
        unit(motor, s);
    ClientRecord c = client(motor);
    struct Step { const char *type; const char *expected; };
    // Traced from KPKT: "Магазин" leaves it as it is, "Партнер" turns each K into P (PPPT), and
    // "Корпоративный" turns each P into K (KKKT); the T unit is never moved.
    for (const Step &s : {Step{"Магазин", "KPKT"}, Step{"Партнер", "PPPT"}, Step{"Корпоративный", "KKKT"}}) {
        c.type = QString::fromUtf8(s.type);
        // For an existing client, save returns the row's own id.
        EXPECT_EQ(Clients::save(store(), manager(), c), motor);
        EXPECT_EQ(client(motor).type, c.type);
        EXPECT_EQ(states(motor), QString::fromLatin1(s.expected)) << s.type;
    }
    // A save that fails stores neither the row nor the units' move.
    c.type = QStringLiteral("Партнер");
    c.kredit = 1000; // out of 0 ... 999
    // The rejected kredit throws StoreError, and the checks below show that the type and the
    // units' states are rolled back together.
    EXPECT_THROW(Clients::save(store(), manager(), c), StoreError);
    EXPECT_EQ(client(motor).type, QStringLiteral("Корпоративный"));
    EXPECT_EQ(states(motor), QStringLiteral("KKKT"));
}

TEST_P(ClientDirectoryTest, NewClientsGetANumberServiceRowsAreNeverChanged)
{
    // A default record has no id yet, so saving it inserts a row.
    ClientRecord fresh;
    fresh.name = QStringLiteral("Новый клиент");
    fresh.type = QStringLiteral("Магазин");
    fresh.kredit = 14;
    const qint64 id = Clients::save(store(), manager(), fresh);
    // The new number only has to be above person's.
    EXPECT_GT(id, person);
    EXPECT_EQ(client(id).kredit, 14);

    // Row 0 is refused even for the administrator, with a UserError carrying this exact text.
    ClientRecord shop = client(0);
    const QString before = shop.name;
    shop.name = QStringLiteral("Изменено");
    try {
        Clients::save(store(), admin(), shop);
        FAIL() << "service row changed";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не, ну вы видели? По-русски же написано:\r\"НЕ ИЗМЕНЯТЬ! СЛУЖЕБНАЯ ИНФОРМАЦИЯ!\""));
    }
    EXPECT_EQ(client(0).name, before);
    ClientRecord nameless = client(person);
    nameless.name.clear();
    // An empty name is refused by the store itself (StoreError), not by a UserError.
    EXPECT_THROW(Clients::save(store(), manager(), nameless), StoreError);
}

TEST_P(ClientDirectoryTest, OnlyTheAdministratorDeletesAndNeverTheShop)
{
    QStringList asked;
    // Builds a confirmation callback that gives a fixed answer and appends each question to asked;
    // the inner lambda holds asked by reference, so it must not outlive this test.
    auto answer = [&](bool yes) { return [&asked, yes](const QString &q) { asked << q; return yes; }; };
    for (const ActingUser &u : {manager(), director(), accountant()})
        EXPECT_THROW(Clients::remove(store(), u, person, answer(true)), UserError) << u.level.toStdString();
    // Row 0 gives false without asking, which the empty asked list confirms.
    EXPECT_FALSE(Clients::remove(store(), admin(), 0, answer(true)));
    EXPECT_TRUE(asked.isEmpty());
    // A declined confirmation returns false and leaves the row in place.
    EXPECT_FALSE(Clients::remove(store(), admin(), person, answer(false)));
    EXPECT_TRUE(Clients::find(store(), person).has_value());
    EXPECT_TRUE(Clients::remove(store(), admin(), person, answer(true)));
    // The question carries the client's number and name.
    EXPECT_EQ(asked.last(), QStringLiteral("Вы действительно хотите удалить клиента\r№%1  Иванов ?").arg(person));
    EXPECT_FALSE(Clients::find(store(), person).has_value());
    EXPECT_TRUE(Clients::find(store(), 0).has_value());
}

TEST_P(ClientDirectoryTest, ListFilterOrderAndPrefixSearchIgnoreLetterCase)
{
    // With no filter the list is sorted by name, and the three named clients follow one another in
    // it.
    const QList<ClientRecord> byName = Clients::list(store());
    QStringList names;
    for (const auto &c : byName)
        names << c.name;
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("Иванов")), 3),
              (QStringList{QStringLiteral("Иванов"), QStringLiteral("Магистраль"), QStringLiteral("Мотор")}));
    // A filter argument narrows the list: "СТО" matches one seeded client, and allClients() gives
    // back the whole list.
    EXPECT_EQ(Clients::list(store(), QStringLiteral("СТО")).size(), 1);
    EXPECT_EQ(Clients::list(store(), Clients::allClients()).size(), byName.size());
    // Prefix search ignores letter case: "мо" finds motor, "МА" finds partner, and an unmatched
    // prefix gives an empty optional.
    EXPECT_EQ(Clients::findByNamePrefix(store(), QStringLiteral("мо"))->id, motor);
    EXPECT_EQ(Clients::findByNamePrefix(store(), QStringLiteral("МА"))->id, partner);
    EXPECT_FALSE(Clients::findByNamePrefix(store(), QStringLiteral("Я")).has_value());
    const QList<ClientRecord> byNumber = Clients::list(store(), {}, ClientOrder::ByNumber);
    // locate returns the index of the matching entry in a list built in the same order; for
    // ByNumber the text is the id in decimal.
    EXPECT_EQ(byNumber[Clients::locate(byNumber, QString::number(partner), ClientOrder::ByNumber)].id, partner);
}

TEST_P(ClientDirectoryTest, DiscountSaveAppliesTheCapExceptForTheDirector)
{
    // A discount of 16 is one above the 15 % cap of the FILTERS/ELT group.
    DiscountRow row{person, QStringLiteral("FILTERS"), QStringLiteral("ELT"), QStringLiteral("Фильтры ELT"), 16, {}};
    try {
        // With no original key, save inserts a new row.
        ClientDiscounts::save(store(), manager(), row, std::nullopt);
        FAIL() << "above the cap";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для этой группы скидка должна быть от 0% до 15% !"));
    }
    // storedDiscount gives -1 when no row exists, so the refused save wrote nothing.
    EXPECT_EQ(storedDiscount(person, "FILTERS", "ELT"), -1);
    row.discount = 15;
    ClientDiscounts::save(store(), manager(), row, std::nullopt);
    // Inserting the same key a second time is refused.
    EXPECT_THROW(ClientDiscounts::save(store(), manager(), row, std::nullopt), UserError); // already there
    row.discount = 18;
    // Passing the row's own key edits it in place; the director may go above the cap, so 18 is
    // stored.
    ClientDiscounts::save(store(), director(), row, row.key());
    EXPECT_EQ(storedDiscount(person, "FILTERS", "ELT"), 18);
    row.discount = 101;
    // 101 is refused even for the director.
    EXPECT_THROW(ClientDiscounts::save(store(), director(), row, row.key()), UserError);
    EXPECT_EQ(ClientDiscounts::list(store(), person).value(0).supplierName, QStringLiteral("Электра"));
    QString asked;
    // The removal question names the discount by its name.
    EXPECT_TRUE(ClientDiscounts::remove(store(), row.key(), [&](const QString &q) { asked = q; return true; }));
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить скидку\rФильтры ELT ?"));
}

TEST_P(ClientDirectoryTest, DiscountsForAllGroupsUseTheCapOrTheDirectorsFullDiscount)
{
    // koef is a percentage applied to each group's limit: the cap for a manager, the full discount
    // for the director; an empty supplier means every supplier.
    struct Case { ActingUser user; int koef; const char *supplier; QList<int> expected; };
    // Groups in code order: BRAKES/AVT 27 (cap 22), FILTERS/AVT 30 (25), FILTERS/ELT 20 (15), LAMPS/AVT 3 (0).
    const Case cases[] = {
        {manager(), 50, "", {11, 12, 8, 0}},   // 12.5 -> 12 and 7.5 -> 8: halves to even
        {director(), 50, "", {14, 15, 10, 2}}, // 13.5 -> 14, 1.5 -> 2
        {manager(), 0, "", {0, 0, 0, 0}},
        {manager(), 100, "AVT", {22, 25, -1, 0}},
    };
    // Each case starts from an empty discount table, so the values come only from this call.
    for (const Case &c : cases) {
        store().execute(QStringLiteral("DELETE FROM discount"));
        const auto r = ClientDiscounts::addForAllGroups(store(), c.user, person, c.koef, QString::fromLatin1(c.supplier));
        // failed counts the groups that could not be saved.
        EXPECT_EQ(r.failed, 0);
        const QList<int> got{storedDiscount(person, "BRAKES", "AVT"), storedDiscount(person, "FILTERS", "AVT"),
                             storedDiscount(person, "FILTERS", "ELT"), storedDiscount(person, "LAMPS", "AVT")};
        EXPECT_EQ(got, c.expected) << c.user.level.toStdString() << " " << c.koef;
    }
    // An existing row is overwritten, name included.
    store().execute(QStringLiteral("UPDATE discount SET NAME = 'старое', DISCOUNT = 3"));
    // Overwrites the existing rows: BRAKES/AVT gets 100 % of its 22 cap, and its name is reset to
    // the group's name.
    ClientDiscounts::addForAllGroups(store(), manager(), person, 100, QStringLiteral("AVT"));
    EXPECT_EQ(storedDiscount(person, "BRAKES", "AVT"), 22);
    EXPECT_EQ(ClientDiscounts::find(store(), {person, QStringLiteral("BRAKES"), QStringLiteral("AVT")})->name,
              QStringLiteral("Тормоза"));
    // A koef of 101 is refused.
    EXPECT_THROW(ClientDiscounts::addForAllGroups(store(), manager(), person, 101), UserError);
}

TEST_P(ClientDirectoryTest, DiscountPrintoutAndExportFilesInWindows1251)
{
    ClientDiscounts::save(store(), manager(), {motor, QStringLiteral("BRAKES"), QStringLiteral("AVT"), QStringLiteral("Тормоза"), 20, {}},
                          std::nullopt);
    // A fixed timestamp makes the printout byte-for-byte comparable with the reference file.
    const QString path = DiscountFiles::writePrintout(store(), db().home().reportsDir(), motor,
                                                      QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/discount.txt")));
    QFile written(path), expected(QStringLiteral(DETALIX_TEST_DATA_DIR "/sales/data/discount.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so both the encoding and the line endings have to match the
    // reference.
    EXPECT_EQ(written.readAll(), expected.readAll());

    const QString ung = DiscountFiles::writeExport(store(), db().home().reportsDir(), motor, QDate(2026, 3, 5));
    EXPECT_TRUE(ung.endsWith(QStringLiteral("/dtx.ung")));
    QFile f(ung);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringDecoder decode("windows-1251");
    const QString text = decode(f.readAll());
    // The export codes are read from the groups table, so the expected order is worked out from
    // them below.
    const QString brakes = scalar(store(), QStringLiteral("SELECT EXPCODE FROM groups WHERE CODE = 'BRAKES'"));
    const QString filters = scalar(store(), QStringLiteral("SELECT EXPCODE FROM groups WHERE CODE = 'FILTERS' AND SUPPLIER = 'AVT'"));
    // Header with the date as dd.MM.yyyy, then one line per group; every line, the last included,
    // ends in CRLF.
    QStringList lines{QStringLiteral("UNIGROUP\tDTX\tДеталикс\t05.03.2026"), QStringLiteral("DTX%1\tФильтры\t10").arg(filters),
                      QStringLiteral("DTX%1\tТормоза\t20").arg(brakes)};
    // Lines are expected in ascending numeric order of the export code.
    if (filters.toInt() > brakes.toInt())
        lines.swapItemsAt(1, 2);
    EXPECT_EQ(text, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // A firm code that would leave the reports directory is refused.
    store().execute(QStringLiteral("UPDATE settings SET ID = '../x'"));
    // The firm code from settings.ID becomes part of the output path, so "../x" is refused with a
    // UserError.
    EXPECT_THROW(DiscountFiles::writeExport(store(), db().home().reportsDir(), motor, QDate(2026, 3, 5)), UserError);
}

TEST_P(ClientDirectoryTest, CarsAreUpperCasedUniqueAndEditedInPlace)
{
    CarRecord car;
    car.client = motor;
    car.car = QStringLiteral("audi");
    car.carNr = QStringLiteral("wauzzz8e");
    // Any valid fuel kind will do, as long as it comes from fuelKinds().
    car.gas = Cars::fuelKinds().at(1);
    car.abs = true;
    Cars::save(store(), car, std::nullopt);
    CarRecord second = car;
    second.carNr.clear();
    // The same make with no body number counts as a different car and is accepted.
    Cars::save(store(), second, std::nullopt);
    // Saving that same make with an empty body number again is refused.
    EXPECT_THROW(Cars::save(store(), second, std::nullopt), UserError); // same make, no body number twice
    // The car without a body number lists first, at index 0.
    QList<CarRecord> cars = Cars::list(store(), motor);
    ASSERT_EQ(cars.size(), 2);
    // Make and body number are stored upper-cased.
    EXPECT_EQ(cars[1].car, QStringLiteral("AUDI"));
    EXPECT_EQ(cars[1].carNr, QStringLiteral("WAUZZZ8E"));
    EXPECT_TRUE(cars[1].abs);
    EXPECT_FALSE(cars[1].airCond);

    CarRecord edited = cars[0]; // the one without a body number
    edited.engineVol = QStringLiteral("1.8");
    // Passing the original key edits the car in place, so the count stays at 2.
    Cars::save(store(), edited, cars[0].key());
    cars = Cars::list(store(), motor);
    ASSERT_EQ(cars.size(), 2);
    EXPECT_EQ(cars[0].engineVol, QStringLiteral("1.8"));
    QString asked;
    // The question names the client's number and the make.
    EXPECT_TRUE(Cars::remove(store(), cars[0].key(), [&](const QString &q) { asked = q; return true; }));
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить автомобиль клиента №%1\rAUDI ?").arg(motor));
    EXPECT_EQ(Cars::list(store(), motor).size(), 1);
}

INSTANTIATE_ENGINES(ClientDirectoryTest);
