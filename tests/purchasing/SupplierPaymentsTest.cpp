/*
 * Exercises supplier payments against each engine the fixture is instantiated for: adding and
 * numbering, lookup by displayed number, guarded edit and delete, input validation, user-level
 * checks and the printed period report. The pay helper adds a payment for supplier AVT on a day in
 * March by default. Its note is built from the amount text, so the report test can match notes
 * such as "п/п 100". runReport pins the clock and VAT so the report header and totals repeat
 * exactly, then reads the written file back as windows-1251 text.
 */
#include "BooksFixture.h"

#include "purchasing/Expenses.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/SupplierReturns.h"
#include "reporting/ReportRun.h"
#include "reports/ReportCatalogue.h"
#include "store/Counters.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "store/UnitTransitions.h"

#include <QFile>
#include <QStringDecoder>

namespace {

class SupplierPaymentsTest : public BooksTest
{
protected:
    // The amount arrives as Latin-1 text and is parsed as Money, so the same string such as
    // "50.50" gives both the amount and the suffix of the note.
    BookDocument pay(const QString &type, const char *amount, int d = 5, const QString &supplier = QStringLiteral("AVT"),
                     int month = 3)
    {
        return SupplierPayments::add(store(), accountant(), supplier, type, day(d, month),
                                     Money::parse(QString::fromLatin1(amount)),
                                     QStringLiteral("п/п ") + QString::fromLatin1(amount));
    }

    // The clock is pinned to 31.03.2026 09:07:05; that moment is what the expected "Сформировано"
    // line shows, and its date is handed to defaultParams as the current date.
    QString runReport(const QString &action, const QDate &from, const QDate &to, const QString &supplier = {})
    {
        ReportEnvironment env;
        env.store = &store();
        env.reportsDir = db().home().reportsDir();
        env.vat = Vat(20);
        env.clock = [] { return QDateTime(QDate(2026, 3, 31), QTime(9, 7, 5)); };
        // The action name has to be in the catalogue, because the returned pointer is dereferenced
        // at once.
        const ReportDef &def = *ReportCatalogue::find(action);
        const QString path = ReportEngine::run(
            env, def, ReportEngine::defaultParams(store(), def, env.clock().date(), from, to, {}, supplier));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // The report file is written in windows-1251, so it is decoded before it is compared with
        // QString literals.
        QStringDecoder cp1251("windows-1251");
        return cp1251.decode(f.readAll());
    }
};

} // namespace

// Bank payments draw from the OR counter and cash payments from ON, so each starts at 0001 and the
// second bank payment is 0002; the displayed form is type, two-digit year, a dash and the number.
TEST_P(SupplierPaymentsTest, EachPaymentIsNumberedFromTheCounterOfItsOwnType)
{
    EXPECT_EQ(pay(SupplierPayments::bank(), "100").number, QStringLiteral("0001"));
    EXPECT_EQ(pay(SupplierPayments::cash(), "50.50").number, QStringLiteral("0001"));
    const BookDocument second = pay(SupplierPayments::bank(), "7");
    EXPECT_EQ(second.number, QStringLiteral("0002"));
    EXPECT_EQ(second.displayed(), QStringLiteral("ОР26-0002"));
    EXPECT_EQ(Counters::current(store(), Counter::OR), 2);
    EXPECT_EQ(Counters::current(store(), Counter::ON), 1);

    // Listing filters by supplier and optionally by type: three AVT payments in all, one of them
    // cash.
    EXPECT_EQ(SupplierPayments::list(store(), QStringLiteral("AVT")).size(), 3);
    EXPECT_EQ(SupplierPayments::list(store(), QStringLiteral("AVT"), SupplierPayments::cash()).size(), 1);
    // require turns a displayed number back into the stored payment, here the only cash one.
    const BookDocument found = SupplierPayments::require(store(), QStringLiteral("ОН26-0001"));
    EXPECT_EQ(found.amount, Money::parse(QStringLiteral("50.50")));
    EXPECT_EQ(found.owner, QStringList{QStringLiteral("AVT")});

    try {
        // An empty supplier is refused with a fixed message.
        SupplierPayments::add(store(), accountant(), QString(), SupplierPayments::bank(), day(5), Money::fromInt(1));
        ADD_FAILURE() << "added without a supplier";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Выберите поставщика !"));
    }
}

TEST_P(SupplierPaymentsTest, ChangesAreGuardedByWhatTheUserWasShown)
{
    const BookDocument shown = pay(SupplierPayments::cash(), "100");
    // edit returns the newly stored state; that copy, not the one first shown, is what later calls
    // must pass.
    const BookDocument edited =
        SupplierPayments::edit(store(), accountant(), shown, day(6), Money::parse(QStringLiteral("120.5")), QStringLiteral("аванс"));
    EXPECT_EQ(SupplierPayments::require(store(), QStringLiteral("ОН26-0001")).note, QStringLiteral("аванс"));

    // The stale copy no longer matches the stored payment.
    try {
        SupplierPayments::edit(store(), accountant(), shown, day(7), Money::fromInt(1), QString());
        ADD_FAILURE() << "stale edit accepted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), UnitTransitions::staleText());
    }
    // remove applies the same staleness check as edit, even when the confirmation would allow
    // deletion.
    EXPECT_THROW(SupplierPayments::remove(store(), accountant(), shown, [](const QString &) { return true; }), UserError);

    QString asked;
    // When the confirmation declines, remove returns false and the payment stays stored.
    EXPECT_FALSE(SupplierPayments::remove(store(), accountant(), edited, [&asked](const QString &q) {
        asked = q;
        return false;
    }));
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить оплату ОН26-0001 ?"));
    EXPECT_TRUE(SupplierPayments::remove(store(), accountant(), edited, [](const QString &) { return true; }));
    // Only after a positive answer is the row gone from oplpostav.
    EXPECT_EQ(count(store(), QStringLiteral("oplpostav")), 0);
}

TEST_P(SupplierPaymentsTest, BadInputIsRefusedAndNothingIsStored)
{
    struct Case
    {
        const char *what;
        QString type;
        QDate date;
        QString amount;
        QString note;
    };
    // Each case breaks one rule while the rest stay valid: a negative amount, 100000000000 above
    // the Money range, a 61-character note, a null date, 1900-01-01 which counts as no date, and
    // an unknown type.
    const Case cases[] = {
        {"negative", QStringLiteral("ОР"), day(5), QStringLiteral("-1"), {}},
        {"beyond the money range", QStringLiteral("ОР"), day(5), QStringLiteral("100000000000"), {}},
        {"note too long", QStringLiteral("ОР"), day(5), QStringLiteral("1"), QString(61, QLatin1Char('x'))},
        {"no date", QStringLiteral("ОР"), QDate(), QStringLiteral("1"), {}},
        {"the empty date", QStringLiteral("ОР"), QDate(1900, 1, 1), QStringLiteral("1"), {}},
        {"unknown type", QStringLiteral("ПР"), day(5), QStringLiteral("1"), {}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(SupplierPayments::add(store(), accountant(), QStringLiteral("AVT"), c.type, c.date,
                                           Money::parse(c.amount), c.note),
                     UserError)
            << c.what;
    // A supplier code that is not on file is refused as well.
    EXPECT_THROW(SupplierPayments::add(store(), accountant(), QStringLiteral("NOPE"), QStringLiteral("ОР"), day(5),
                                       Money::fromInt(1)),
                 UserError);
    EXPECT_EQ(count(store(), QStringLiteral("oplpostav")), 0);
    // The OR counter is still 0, so a refused add does not use up a number.
    EXPECT_EQ(Counters::current(store(), Counter::OR), 0);
}

TEST_P(SupplierPaymentsTest, OnlyTheAccountingLevelsKeepTheBooks)
{
    // Each action is a different kind of book entry, and all three must follow the same level
    // rule.
    const std::function<void(const ActingUser &)> actions[] = {
        [this](const ActingUser &u) {
            SupplierPayments::add(store(), u, QStringLiteral("AVT"), QStringLiteral("ОР"), day(5), Money::fromInt(1));
        },
        [this](const ActingUser &u) {
            SupplierReturns::create(store(), u, QStringLiteral("ВР"), QStringLiteral("AVT"), day(5));
        },
        [this](const ActingUser &u) {
            Expenses::add(store(), u, ExpenseItem{QStringLiteral("1"), QStringLiteral("00"), QString()},
                          QStringLiteral("РР"), day(5), Money::fromInt(1));
        },
    };
    // The expense item 1/00 is stored first, so the expense action refers to an existing item and
    // only the user differs between calls.
    store().execute(QStringLiteral("INSERT INTO statrashod (NODE, ID, NAME) VALUES ('1', '00', 'Аренда')"));
    for (const auto &act : actions) {
        // The manager and a user with an empty level are refused, while levels B, D and A are
        // allowed.
        EXPECT_THROW(act(manager()), UserError);
        EXPECT_THROW(act(ActingUser{QStringLiteral("x"), QString()}), UserError);
        for (const char *level : {"B", "D", "A"})
            EXPECT_NO_THROW(act(ActingUser{QStringLiteral("x"), QString::fromLatin1(level)})) << level;
    }
}

TEST_P(SupplierPaymentsTest, ThePaymentListOfAPeriodEndsWithItsTotal)
{
    // Of the four payments, the ELT one belongs to another supplier and the April one is outside
    // 01.03–31.03. Only 100 and 50.50 appear, and the total is 150,50.
    pay(SupplierPayments::bank(), "100", 3);
    pay(SupplierPayments::cash(), "50.50", 10);
    pay(SupplierPayments::bank(), "999", 10, QStringLiteral("ELT"));
    pay(SupplierPayments::bank(), "5", 1, QStringLiteral("AVT"), 4); // April: outside the period
    const QString text = runReport(QStringLiteral("actionOplPostavPrn1"), day(1), day(31), QStringLiteral("AVT"));
    const QString ruler = QStringLiteral("----------+----------+--------------------------------");
    // Lines end in CRLF, amounts are right-aligned in ten characters with a decimal comma, and
    // notes are padded to the column width.
    EXPECT_EQ(text, QStringLiteral("ОТЧЕТ\r\n"
                                   "по оплате поставщику Автодеталь\r\n"
                                   "за период с 01.03.2026 по 31.03.2026\r\n"
                                   "\r\n"
                                   "Сформировано 31.03.2026 09:07:05\r\n"
                                   "\r\n")
                        + ruler + QStringLiteral("\r\nДата      |Сумма     |Примечание\r\n") + ruler
                        + QStringLiteral("\r\n03.03.2026|    100,00|п/п 100                       \r\n"
                                         "10.03.2026|     50,50|п/п 50.50                     \r\n")
                        + ruler + QStringLiteral("\r\n\r\nИТОГО c НДС: 150,50 грн.\r\n"));
    // Without a supplier the same report is refused.
    EXPECT_THROW(runReport(QStringLiteral("actionOplPostavPrn1"), day(1), day(31)), UserError);
}

INSTANTIATE_ENGINES(SupplierPaymentsTest);
