/*
 * Tests expense documents against a tree of expense items keyed by NODE and ID. SetUp adds groups
 * 1 and 2 with their own 00 rows and an item named alike in both, plus group 3, which has only
 * item 01. spend() resolves a "node/id" text with requireItem and adds a document dated in March
 * 2026 with the note "к " plus that text. One test checks how the tree, document lists, numbering
 * and deletion treat these items; the other compares the printed register in full.
 */
#include "BooksFixture.h"

#include "purchasing/Expenses.h"
#include "reporting/ReportRun.h"
#include "reports/ReportCatalogue.h"
#include "store/Counters.h"
#include "store/RowWriter.h"
#include "store/StoreError.h"

#include <QFile>
#include <QStringDecoder>

namespace {

class ExpensesTest : public BooksTest
{
protected:
    void SetUp() override
    {
        BooksTest::SetUp();
        if (IsSkipped())
            return;
        // Two groups with an item named alike, and a group whose own row is missing.
        const char *rows[][3] = {{"1", "00", "Аренда"},   {"1", "01", "Прочие"}, {"2", "00", "Зарплата"},
                                 {"2", "01", "Прочие"},   {"2", "02", "Премии"}, {"3", "01", "Связь"}};
        for (const auto &r : rows)
            RowWriter::insert(store(), QStringLiteral("statrashod"),
                              {{QStringLiteral("NODE"), QString::fromUtf8(r[0])},
                               {QStringLiteral("ID"), QString::fromUtf8(r[1])},
                               {QStringLiteral("NAME"), QString::fromUtf8(r[2])}});
    }

    BookDocument spend(const char *item, const QString &type, const char *amount, int d = 5)
    {
        // requireItem throws UserError for an unknown item, so a wrong item text in a test fails
        // at this point.
        return Expenses::add(store(), accountant(), Expenses::requireItem(store(), QString::fromLatin1(item)), type,
                             day(d), Money::parse(QString::fromLatin1(amount)), QStringLiteral("к ") + QString::fromLatin1(item));
    }
};

} // namespace

TEST_P(ExpensesTest, ItemsNamedAlikeKeepTheirOwnDocuments)
{
    // Each branch has its group's own row as top and the node's other rows as items, so group 1
    // has one item and group 2 has two.
    const QList<ExpenseBranch> tree = Expenses::tree(store());
    ASSERT_EQ(tree.size(), 3);
    EXPECT_EQ(tree[0].top.name, QStringLiteral("Аренда"));
    ASSERT_EQ(tree[0].items.size(), 1);
    EXPECT_EQ(tree[1].items.size(), 2);
    EXPECT_EQ(tree[1].items[0], (ExpenseItem{QStringLiteral("2"), QStringLiteral("01"), QStringLiteral("Прочие")}));
    // An item without its group row stands on its own.
    EXPECT_EQ(tree[2].top.name, QStringLiteral("Связь"));
    EXPECT_TRUE(tree[2].items.isEmpty());

    const BookDocument doc = spend("2/01", QStringLiteral("РР"), "10");
    EXPECT_EQ(doc.owner, (QStringList{QStringLiteral("2"), QStringLiteral("01")}));
    // 1/01 and 2/01 share the name Прочие, yet the document filed under 2/01 is not listed for
    // 1/01, so lists match on node and id.
    EXPECT_TRUE(Expenses::list(store(), Expenses::requireItem(store(), QStringLiteral("1/01"))).isEmpty());
    EXPECT_EQ(Expenses::list(store(), tree[1].items[0]).size(), 1);
    // The group's own row is an item of its own: its documents are not those of the items under it.
    spend("2/00", QStringLiteral("РН"), "3");
    // Only the 2/00 document is listed for the group row, not the 2/01 one under it. With no item,
    // nullopt lists both.
    EXPECT_EQ(Expenses::list(store(), tree[1].top).size(), 1);
    EXPECT_EQ(Expenses::list(store(), std::nullopt).size(), 2);

    // РР numbering runs across items. The 2/01 document took 0001, so this one gets 0002, and the
    // РН document in between does not advance it.
    EXPECT_EQ(spend("1/00", QStringLiteral("РР"), "1").number, QStringLiteral("0002"));
    EXPECT_EQ(Counters::current(store(), Counter::WN), 1);
    EXPECT_THROW(Expenses::requireItem(store(), QStringLiteral("9/00")), UserError);
    // Adding with no item at all is refused as well.
    EXPECT_THROW(Expenses::add(store(), accountant(), std::nullopt, QStringLiteral("РР"), day(5), Money::fromInt(1)),
                 UserError);
    // The confirm callback records the question and answers yes; the question names the document
    // by its displayed number.
    const QString asked = [&] {
        QString q;
        Expenses::remove(store(), accountant(), doc, [&q](const QString &t) { q = t; return true; });
        return q;
    }();
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить расход РР26-0001 ?"));
}

TEST_P(ExpensesTest, TheRegisterListsBothTypesByGroupWithTotals)
{
    spend("1/01", QStringLiteral("РН"), "100");
    spend("2/01", QStringLiteral("РН"), "20.5", 6);
    spend("2/02", QStringLiteral("РН"), "4.5", 7);
    spend("3/01", QStringLiteral("РН"), "7", 8); // its group has no row of its own
    spend("1/00", QStringLiteral("РН"), "1", 28);
    // Dated 1 April, this document falls outside the 1 to 31 March period and must not appear in
    // the register.
    Expenses::add(store(), accountant(), Expenses::requireItem(store(), QStringLiteral("1/00")), QStringLiteral("РН"),
                  day(1, 4), Money::fromInt(9)); // outside the period

    ReportEnvironment env;
    env.store = &store();
    env.reportsDir = db().home().reportsDir();
    // A fixed clock makes the timestamp line of the report repeatable.
    env.clock = [] { return QDateTime(QDate(2026, 3, 31), QTime(9, 7, 5)); };
    const ReportDef &def = *ReportCatalogue::find(QStringLiteral("actionBuhRashodPrint"));
    const QString path =
        ReportEngine::run(env, def, ReportEngine::defaultParams(store(), def, env.clock().date(), day(1), day(31)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The report file is decoded as Windows-1251 and compared with its CRLF line ends.
    QStringDecoder cp1251("windows-1251");
    const QString text = cp1251.decode(f.readAll());

    // l is the 99-dash rule before each group, and s is the table rule whose segments match the
    // column widths of title.
    const QString l = QString(99, QLatin1Char('-')) + QStringLiteral("\r\n");
    const QString s = QStringLiteral("-----------------------------+---------+----------+-----------+"
                                     "------------------------------------\r\n");
    const QString title = QStringLiteral("Наименование                 |№ Док.   |Дата      |Сумма б/НДС|Примечание\r\n");
    // Group totals are 1,00 + 100,00 = 101,00 for group 1, 20,50 + 4,50 = 25,00 for group 2 and
    // 7,00 for group 3, so the РН total is 133,00. Rows in a group follow the item, not the date,
    // so 1/00 dated the 28th comes before 1/01 dated the 5th. Group 3 has no row of its own, so
    // its heading has an empty name. РР has no documents, yet it still prints one empty group
    // totalling 0,00.
    const QString expected =
        QStringLiteral("РЕЕСТР расходных документов\r\nза период с 01.03.2026 по 31.03.2026\r\n\r\n"
                       "Сформировано 31.03.2026 09:07:05\r\n\r\n"
                       "Тип документов РН\r\n")
        + l + QStringLiteral("Группа Аренда\r\n") + s + title + s
        + QStringLiteral("Аренда                       |РН26-0005|28.03.2026|       1,00|к 1/00                        \r\n"
                         "Прочие                       |РН26-0001|05.03.2026|     100,00|к 1/01                        \r\n")
        + s + QStringLiteral("Итого по группе: 101,00 грн.\r\n\r\n") + l + QStringLiteral("Группа Зарплата\r\n") + s
        + QStringLiteral("Прочие                       |РН26-0002|06.03.2026|      20,50|к 2/01                        \r\n"
                         "Премии                       |РН26-0003|07.03.2026|       4,50|к 2/02                        \r\n")
        + s + QStringLiteral("Итого по группе: 25,00 грн.\r\n\r\n") + l + QStringLiteral("Группа \r\n") + s
        + QStringLiteral("Связь                        |РН26-0004|08.03.2026|       7,00|к 3/01                        \r\n")
        + s + QStringLiteral("Итого по группе: 7,00 грн.\r\n") + s
        + QStringLiteral("\r\nВСЕГО по документам РН (без НДС): 133,00 грн.\r\n\r\n\r\n"
                         "Тип документов РР\r\n")
        + l + QStringLiteral("Группа \r\n") + s + title + s + s + QStringLiteral("Итого по группе: 0,00 грн.\r\n") + s
        + QStringLiteral("\r\nВСЕГО по документам РР (без НДС): 0,00 грн.\r\n");
    EXPECT_EQ(text, expected);
}

INSTANTIATE_ENGINES(ExpensesTest);
