/*
 * Tests moving a product to another group: every table holding a copy of the product's group must
 * change together, or none of them may change. Each change is checked at one supplier's scope
 * only. SetUp creates suppliers AVT and ELT, groups OLD for both and NEW for AVT, and the part P-1
 * placed in OLD in price, unit, egroups, minsklad, preorder and one invoice line. tablesInGroup
 * reports which of those tables still hold AVT's rows under a given group, in a fixed order that
 * the expected lists match. A last test covers the access levels and the directory calls insert,
 * find, remove, list and nearest.
 */
#include "CatalogueFixture.h"
#include "support/TestStore.h"

#include "catalogue/Groups.h"
#include "store/StoreError.h"

#include <QDate>

using namespace Fixture;

class GroupsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // No rows are written once the base setup has skipped the test.
        if (IsSkipped())
            return;
        supplier(store(), QStringLiteral("AVT"), QStringLiteral("Автотехнология"));
        supplier(store(), QStringLiteral("ELT"), QStringLiteral("Элит"));
        // Three groups: OLD exists for both suppliers, NEW only for AVT, each with its own
        // discount.
        for (auto [code, sup, disc] : {std::tuple{"OLD", "AVT", 20}, {"NEW", "AVT", 30}, {"OLD", "ELT", 10}})
            RowWriter::insert(store(), QStringLiteral("groups"),
                              {{QStringLiteral("CODE"), QString::fromLatin1(code)},
                               {QStringLiteral("SUPPLIER"), QString::fromLatin1(sup)},
                               {QStringLiteral("NAME"), QStringLiteral("Группа ") + QString::fromLatin1(code)},
                               {QStringLiteral("DISCOUNT"), disc}});
        // The product AVT / P-1 in group OLD, recorded in every table that copies its group.
        price(store(), QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("OLD"), crossNr(1), "10.00");
        // ELT's copy of P-1 in OLD must keep its group when AVT's product is moved.
        price(store(), QStringLiteral("ELT"), QStringLiteral("P-1"), QStringLiteral("OLD"), crossNr(1), "11.00");
        // Unit rows, which the checks read back from skltovar, exist for both suppliers for the
        // same reason.
        unit(store(), QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("OLD"), crossNr(1), QStringLiteral("S"));
        unit(store(), QStringLiteral("ELT"), QStringLiteral("P-1"), QStringLiteral("OLD"), crossNr(1), QStringLiteral("S"));
        // egroups keys the group by CODE, not GROUPCODE, so tablesInGroup queries it separately.
        RowWriter::insert(store(), QStringLiteral("egroups"),
                          {{QStringLiteral("CODE"), QStringLiteral("OLD")}, {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("P-1")}});
        RowWriter::insert(store(), QStringLiteral("minsklad"),
                          {{QStringLiteral("PARTNUMBER"), QStringLiteral("P-1")}, {QStringLiteral("GROUPCODE"), QStringLiteral("OLD")},
                           {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")}});
        // Each of these single rows is one more copy of the group that a change has to rewrite.
        RowWriter::insert(store(), QStringLiteral("preorder"),
                          {{QStringLiteral("SALESMAN"), QStringLiteral("Admin")}, {QStringLiteral("SUPPLIER"), QStringLiteral("AVT")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("P-1")}, {QStringLiteral("GROUPCODE"), QStringLiteral("OLD")},
                           {QStringLiteral("PCOUNT"), 1}});
        // An invoice line of the other supplier with the same part and group: rewritten as well.
        RowWriter::insert(store(), QStringLiteral("prihtovar"),
                          {{QStringLiteral("PRIH_NAKL_TYPE"), QStringLiteral("ПР")},
                           {QStringLiteral("PRIH_NAKL_DATA"), QDate(2024, 5, 1)},
                           {QStringLiteral("PRIH_NAKL_NUM"), QStringLiteral("0001")},
                           {QStringLiteral("PARTNUMBER"), QStringLiteral("P-1")},
                           {QStringLiteral("GROUPCODE"), QStringLiteral("OLD")},
                           {QStringLiteral("CROSSNUMBER"), crossNr(1)}});
    }

    // Rows of the product AVT / P-1 (and the invoice line) still in the old group, per table.
    QStringList tablesInGroup(const QString &group)
    {
        QStringList out;
        // The group is wrapped in quotes to form an SQL literal for the WHERE clauses below.
        const QString g = QStringLiteral("'%1'").arg(group);
        if (count(store(), QStringLiteral("egroups"), QStringLiteral("CODE = %1 AND SUPPLIER = 'AVT'").arg(g)))
            out << QStringLiteral("egroups");
        // The table order here fixes the order of the result, which the tests compare against
        // whole lists.
        for (const char *t : {"minsklad", "preorder", "skltovar", "price"})
            if (count(store(), QString::fromLatin1(t), QStringLiteral("GROUPCODE = %1 AND SUPPLIER = 'AVT'").arg(g)))
                out << QString::fromLatin1(t);
        // The invoice line has no supplier condition, so it is counted by group alone.
        if (count(store(), QStringLiteral("prihtovar"), QStringLiteral("GROUPCODE = %1").arg(g)))
            out << QStringLiteral("prihtovar");
        return out;
    }
};

TEST_P(GroupsTest, GroupChangeRewritesEveryTableOfTheProduct)
{
    // The arguments are supplier, part, old group and new group, at access level "A".
    Groups::changeGroup(store(), QStringLiteral("A"),
                        {QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("OLD"), QStringLiteral("NEW")});
    EXPECT_EQ(tablesInGroup(QStringLiteral("NEW")),
              (QStringList{QStringLiteral("egroups"), QStringLiteral("minsklad"), QStringLiteral("preorder"),
                           QStringLiteral("skltovar"), QStringLiteral("price"), QStringLiteral("prihtovar")}));
    // Nothing of AVT's product is left in OLD.
    EXPECT_TRUE(tablesInGroup(QStringLiteral("OLD")).isEmpty());
    // The other supplier's price row and unit keep their group.
    EXPECT_EQ(count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'ELT' AND GROUPCODE = 'OLD'")), 1);
    EXPECT_EQ(count(store(), QStringLiteral("skltovar"), QStringLiteral("SUPPLIER = 'ELT' AND GROUPCODE = 'OLD'")), 1);
}

TEST_P(GroupsTest, GroupChangeRefusalsAndFailuresChangeNothing)
{
    const QStringList all = {QStringLiteral("egroups"), QStringLiteral("minsklad"), QStringLiteral("preorder"),
                             QStringLiteral("skltovar"), QStringLiteral("price"), QStringLiteral("prihtovar")};
    try {
        // A group of only a space counts as empty, and the refusal carries emptyNewGroupText as
        // its message.
        Groups::changeGroup(store(), QStringLiteral("A"), {QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("OLD"), QStringLiteral(" ")});
        // Reached only if no exception was thrown.
        FAIL() << "an empty group was accepted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), Groups::emptyNewGroupText());
    }
    // Level "D" may not change a product's group, so the call throws before touching any table.
    EXPECT_THROW(Groups::changeGroup(store(), QStringLiteral("D"),
                                     {QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("OLD"), QStringLiteral("NEW")}),
                 UserError);
    // After both refusals every table still holds the product under OLD.
    EXPECT_EQ(tablesInGroup(QStringLiteral("OLD")), all);

    // The price list already has the part under the new group: the last statement fails on the key,
    // and the five before it are rolled back with it.
    price(store(), QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("NEW"), crossNr(1), "9.00");
    EXPECT_THROW(Groups::changeGroup(store(), QStringLiteral("A"),
                                     {QStringLiteral("AVT"), QStringLiteral("P-1"), QStringLiteral("OLD"), QStringLiteral("NEW")}),
                 StoreError);
    // The failed statement rolls back the other rewrites, so all six tables still show OLD.
    EXPECT_EQ(tablesInGroup(QStringLiteral("OLD")), all);
    // The store stays usable after the rolled back transaction.
    EXPECT_EQ(count(store(), QStringLiteral("groups")), 3);
}

TEST_P(GroupsTest, DirectoryRulesByLevel)
{
    // Of the levels tried, only "A" and "D" may edit the directory; "M", "B", an empty level and
    // an unknown one may not.
    for (const char *level : {"A", "D"})
        EXPECT_TRUE(Groups::canEdit(QString::fromLatin1(level)));
    for (const char *level : {"M", "B", "", "X"})
        EXPECT_FALSE(Groups::canEdit(QString::fromLatin1(level))) << level;
    // Moving a product between groups is narrower than editing: only "A" is allowed.
    EXPECT_TRUE(Groups::canChangeGroup(QStringLiteral("A")));
    EXPECT_FALSE(Groups::canChangeGroup(QStringLiteral("D")));

    const GroupInfo g{QStringLiteral("ZZ"), QStringLiteral("ELT"), QStringLiteral("Новая"), 5, 0, {}};
    // A manager's insert is refused, and the director's insert below succeeds.
    EXPECT_THROW(Groups::insert(store(), QStringLiteral("M"), g), UserError);
    Groups::insert(store(), QStringLiteral("D"), g);
    const std::optional<GroupInfo> found = Groups::find(store(), QStringLiteral("ZZ"), QStringLiteral("ELT"));
    ASSERT_TRUE(found);
    // The supplier name comes back as the one given to ELT in SetUp.
    EXPECT_EQ(found->supplierName, QStringLiteral("Элит"));
    // The inserted group reads back with a positive expCode.
    EXPECT_GT(found->expCode, 0);

    QString asked;
    // remove first asks the callback; a false answer cancels, and remove then returns false
    // without deleting.
    EXPECT_FALSE(Groups::remove(store(), QStringLiteral("A"), QStringLiteral("ZZ"), QStringLiteral("ELT"),
                                [&](const QString &q) { asked = q; return false; }));
    // The question puts "\r" between the fixed text and the code, then two spaces before the name.
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить группу\rZZ  Новая ?"));
    EXPECT_TRUE(Groups::remove(store(), QStringLiteral("A"), QStringLiteral("ZZ"), QStringLiteral("ELT"),
                               [](const QString &) { return true; }));
    EXPECT_FALSE(Groups::find(store(), QStringLiteral("ZZ"), QStringLiteral("ELT")));

    // Three groups remain once ZZ is removed: NEW, OLD/AVT and OLD/ELT.
    const QList<GroupInfo> list = Groups::list(store());
    ASSERT_EQ(list.size(), 3);
    // nearest ignores case ("n" finds NEW at index 0) and returns -1 when no code is at or after
    // the text, as with "P".
    EXPECT_EQ(Groups::nearest(list, QStringLiteral("n")), 0);   // NEW
    EXPECT_EQ(Groups::nearest(list, QStringLiteral("O")), 1);   // OLD/AVT
    EXPECT_EQ(Groups::nearest(list, QStringLiteral("P")), -1);
    // Filtering by supplier ELT leaves only its OLD group.
    EXPECT_EQ(Groups::list(store(), QStringLiteral("ELT")).size(), 1);
}

INSTANTIATE_ENGINES(GroupsTest);
