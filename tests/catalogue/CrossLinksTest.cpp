/*
 * Tests the cross-number dictionary, which groups interchangeable part numbers under one cross
 * number. Groups arrive from exchange files through CrossImport, are joined by CrossMerge and are
 * split by CrossVetoes. Each change is logged for CrossHistory, and price and stock rows follow
 * their part's group. A randomised test checks imports, merges and vetoes against a union-find
 * model. Another checks that supersession chains never loop, and the last how PartSearch follows
 * supersessions. The parameterised fixture runs on each engine.
 */
#include "CatalogueFixture.h"
#include "support/TestStore.h"

#include "catalogue/PartSearch.h"
#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossImport.h"
#include "catalogue/cross/CrossMerge.h"
#include "catalogue/cross/CrossRows.h"
#include "catalogue/cross/CrossVetoes.h"
#include "catalogue/cross/Recrossing.h"
#include "catalogue/cross/Supersessions.h"
#include "shell/ActingUser.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <random>

using namespace Fixture;

namespace {

// Director and Admin may veto; Manager may merge and supersede but not veto.
const ActingUser Director{QStringLiteral("dir"), QStringLiteral("D")};
const ActingUser Admin{QStringLiteral("adm"), QStringLiteral("A")};
const ActingUser Manager{QStringLiteral("man"), QStringLiteral("M")};

// Answers every conflict as a person who merges what the file says belongs together; a veto that keeps
// the groups apart leaves the group in the exchange table.
class MergingListener : public CrossImportListener
{
public:
    explicit MergingListener(Store &store)
        : m_store(store)
    {
    }
    CrossDecision conflict(const CrossConflict &c) override
    {
        // With fewer than two collected groups there is nothing to merge; value(0) gives an empty
        // number when none was collected.
        if (c.collected.size() < 2)
            return {CrossDecision::Add, c.collected.value(0)};
        try {
            // The merge result is the group the import adds to; a refusal, such as a veto keeping
            // two of the groups apart, becomes Skip.
            return {CrossDecision::Add, CrossMerge::merge(m_store, c.collected)};
        } catch (const UserError &) {
            return {CrossDecision::Skip, {}};
        }
    }

private:
    Store &m_store;
};

class CrossLinksTest : public EngineTest
{
protected:
    QString crossOf(const QString &part)
    {
        // Returns the part's cross number, or an empty string when the part is not in the
        // dictionary.
        SqlQuery q(store(), QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
        q.bind(QStringLiteral("p"), part).exec();
        return q.next() ? q.text(QStringLiteral("CROSSNUMBER")) : QString();
    }
    // The exchange file sits in the store home's import directory under CrossExchangeFile's fixed
    // name.
    QString exchange() { return QDir(db().home().importDir()).filePath(CrossExchangeFile::fileName()); }
    // Each part becomes a line of the group label, a tab and the part, so one call writes one
    // group; the file is rebuilt each time and imported with MergingListener answering conflicts.
    CrossImportResult import(const QStringList &parts, const QString &group = QStringLiteral("1"))
    {
        QStringList lines;
        for (const QString &p : parts)
            lines << group + QLatin1Char('\t') + p;
        CrossExchangeFile::build(exchange(), lines);
        MergingListener l(store());
        return CrossImport(store(), QStringLiteral("M"), l).run(exchange());
    }
    // The dictionary as a partition: each group as its sorted parts, the groups sorted.
    QList<QStringList> partition()
    {
        // Parts are bucketed by CROSSNUMBER and the buckets sorted, so the result ignores which
        // numbers the store picked.
        QMap<QString, QStringList> groups;
        SqlQuery q(store(),
                   QStringLiteral("SELECT PARTNUMBER, CROSSNUMBER FROM \"cross\" ORDER BY PARTNUMBER"));
        q.exec();
        while (q.next())
            groups[q.text(QStringLiteral("CROSSNUMBER"))] << q.text(QStringLiteral("PARTNUMBER"));
        QList<QStringList> out = groups.values();
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(CrossLinksTest, EveryLinkTellsWhereItCameFrom)
{
    import({QStringLiteral("A1"), QStringLiteral("A2")});
    import({QStringLiteral("B1"), QStringLiteral("B2")});
    // A3 is added by hand to A's group, logged as ivan's edit.
    CrossRows::insert(store(), {QStringLiteral("A3"), QStringLiteral("A3"), crossOf(QStringLiteral("A1"))},
                      QStringLiteral("ivan"));
    const QString a = crossOf(QStringLiteral("A1"));
    const QString b = crossOf(QStringLiteral("B1"));
    // Merging b into a logs one more entry for each of B1 and B2, with the old and new number and
    // petr as user.
    CrossMerge::merge(store(), {a, b}, {}, QStringLiteral("petr"));

    const QList<CrossLogEntry> b1 = CrossHistory::ofPart(store(), QStringLiteral("B1"));
    // B1's import entry comes first, then its merge entry.
    ASSERT_EQ(b1.size(), 2);
    EXPECT_EQ(b1[0].source, CrossLogEntry::CrossImport);
    EXPECT_EQ(b1[0].origin, CrossExchangeFile::fileName());
    EXPECT_TRUE(b1[0].originDate.isValid());
    EXPECT_EQ(b1[1].source, CrossLogEntry::Merge);
    EXPECT_EQ(b1[1].oldCross, b);
    EXPECT_EQ(b1[1].crossNumber, a);
    EXPECT_EQ(b1[1].user, QStringLiteral("petr"));
    const QList<CrossLogEntry> a3 = CrossHistory::ofPart(store(), QStringLiteral("A3"));
    ASSERT_EQ(a3.size(), 1);
    EXPECT_EQ(a3[0].source, CrossLogEntry::UserEdit);
    EXPECT_EQ(a3[0].user, QStringLiteral("ivan"));
    // The group's history holds every part now in it.
    EXPECT_EQ(CrossHistory::ofGroup(store(), a).size(), 2 + 2 * 2 + 1);

    // Removing A3 logs a Deleted entry as its last.
    CrossRows::remove(store(), QStringLiteral("A3"), QStringLiteral("ivan"));
    EXPECT_EQ(CrossHistory::ofPart(store(), QStringLiteral("A3")).last().source, CrossLogEntry::Deleted);
}

TEST_P(CrossLinksTest, VetoMovesThePartOutAndOnlyDirectorOrAdminMayVeto)
{
    import({QStringLiteral("A1"), QStringLiteral("A2")});
    import({QStringLiteral("B1"), QStringLiteral("B2")});
    const QString a = crossOf(QStringLiteral("A1"));
    const QString b = crossOf(QStringLiteral("B1"));
    // B1 gets a price row and a stock unit in group b, so the veto's effect on both can be
    // checked.
    price(store(), QStringLiteral("S1"), QStringLiteral("B1"), QStringLiteral("G"), b, "10");
    unit(store(), QStringLiteral("S1"), QStringLiteral("B1"), QStringLiteral("G"), b, QStringLiteral("S"));
    // After the merge B1 sits in a, as asserted next.
    CrossMerge::merge(store(), {a, b});
    ASSERT_EQ(crossOf(QStringLiteral("B1")), a);

    // Level M and level B are refused with the same text.
    for (const ActingUser &u : {Manager, ActingUser{QStringLiteral("acc"), QStringLiteral("B")}}) {
        try {
            CrossVetoes::veto(store(), u, QStringLiteral("B1"), a, QStringLiteral("не подходит"));
            ADD_FAILURE() << "level " << u.level.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), CrossVetoes::refusedText());
        }
    }
    // A blank reason is refused, even for the director.
    EXPECT_THROW(CrossVetoes::veto(store(), Director, QStringLiteral("B1"), a, QStringLiteral("  ")),
                 UserError);
    // b is not B1's group now, so vetoing B1 from b is refused.
    EXPECT_THROW(CrossVetoes::veto(store(), Director, QStringLiteral("B1"), b, QStringLiteral("x")),
                 UserError);
    EXPECT_EQ(crossOf(QStringLiteral("B1")), a);

    // B1 came in by the merge and its former number is free again: it goes back there, stock and offers along.
    EXPECT_EQ(CrossVetoes::veto(store(), Director, QStringLiteral("b1"), a, QStringLiteral("другая резьба")),
              b);
    EXPECT_EQ(crossOf(QStringLiteral("B1")), b);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM price WHERE PARTNUMBER = 'B1'")), b);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM skltovar WHERE PARTNUMBER = 'B1'")), b);
    // B2 came by the same merge but was not vetoed; now that B1 holds the old number, its veto takes a new one.
    const QString b2 =
        CrossVetoes::veto(store(), Admin, QStringLiteral("B2"), a, QStringLiteral("другая длина"));
    // The new number is neither the old b nor a.
    EXPECT_NE(b2, b);
    EXPECT_NE(b2, a);
    // One veto each for B1 and B2.
    EXPECT_EQ(CrossVetoes::all(store()).size(), 2);
    EXPECT_EQ(CrossHistory::ofPart(store(), QStringLiteral("B2")).last().source, CrossLogEntry::Veto);

    // Neither an edit nor a merge puts it back; lifting the veto allows it again.
    EXPECT_THROW(CrossRows::update(store(), QStringLiteral("B1"),
                                   {QStringLiteral("B1"), QStringLiteral("B1"), a}),
                 UserError);
    // Merging a and b is refused because B1, now in b, is vetoed from a; A1 stays in a.
    EXPECT_THROW(CrossMerge::merge(store(), {a, b}), UserError);
    EXPECT_EQ(crossOf(QStringLiteral("A1")), a);
    // Only the director or admin lifts; the return is the count of vetoes lifted, and a second
    // lift finds none and throws.
    EXPECT_THROW(CrossVetoes::lift(store(), Manager, QStringLiteral("B1")), UserError);
    EXPECT_EQ(CrossVetoes::lift(store(), Director, QStringLiteral("B1")), 1);
    EXPECT_THROW(CrossVetoes::lift(store(), Director, QStringLiteral("B1")), UserError);
    // With B1's veto gone the merge succeeds and returns a; B2 sits in its own new group and does
    // not block.
    EXPECT_EQ(CrossMerge::merge(store(), {a, b}), a);
    EXPECT_EQ(crossOf(QStringLiteral("B1")), a);
}

TEST_P(CrossLinksTest, VetoSurvivesReimportAndRecrossing)
{
    import({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("X")});
    const QString a = crossOf(QStringLiteral("A1"));
    price(store(), QStringLiteral("S1"), QStringLiteral("X"), QStringLiteral("G"), a, "10");
    // X is vetoed out of a and gets its own number x.
    const QString x =
        CrossVetoes::veto(store(), Director, QStringLiteral("X"), a, QStringLiteral("ошибка поставщика"));

    // The same supplier list comes again, and again with a new part that links X's own group to A's.
    const CrossImportResult again = import({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("X")});
    // The reimport reports the vetoed row with its reason and leaves X in x.
    ASSERT_EQ(again.vetoed.size(), 1);
    EXPECT_TRUE(again.vetoed[0].contains(QStringLiteral("ошибка поставщика")));
    EXPECT_EQ(crossOf(QStringLiteral("X")), x);
    import({QStringLiteral("X"), QStringLiteral("X2")}, QStringLiteral("2"));
    // X2 was just imported with X as group 2 and sits in x; group 3 now lists A1 with X2, asking
    // to merge x into a.
    const CrossImportResult bridge =
        import({QStringLiteral("A1"), QStringLiteral("X2")}, QStringLiteral("3"));
    EXPECT_EQ(bridge.skipped, 1); // the merge the bridge asks for would bring X back
    EXPECT_EQ(crossOf(QStringLiteral("X")), x);
    // X2 stays with X in x, not moved to a.
    EXPECT_EQ(crossOf(QStringLiteral("X2")), x);

    // Someone set the old number back on the price row by hand; re-crossing follows the dictionary.
    SqlQuery(store(), QStringLiteral("UPDATE price SET CROSSNUMBER = :a WHERE PARTNUMBER = 'X'"))
        .bind(QStringLiteral("a"), a)
        .exec();
    // Recrossing writes its reports into a temporary directory removed with the test.
    QTemporaryDir reports;
    Recrossing::run(store(), QStringLiteral("M"), reports.path());
    // The price row is set back to x from the dictionary.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM price WHERE PARTNUMBER = 'X'")), x);
    EXPECT_EQ(crossOf(QStringLiteral("X")), x);
}

// Random imports, merges and vetoes against a reference model: a partition whose unions are refused when
// they would bring a vetoed part together with the group it was vetoed from.
TEST_P(CrossLinksTest, GroupsFollowAReferenceUnionFindWithVetoedPairsApart)
{
    // Twelve seeds on SQLite, four on any other engine.
    const int seeds = engine() == Engine::Sqlite ? 12 : 4;
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        // Each seed starts from an empty dictionary and no vetoes in the same store.
        SqlQuery(store(), QStringLiteral("DELETE FROM \"cross\"")).exec();
        SqlQuery(store(), QStringLiteral("DELETE FROM crossveto")).exec();
        std::mt19937 rng(seed);
        // pick(n) draws uniformly from 0 to n − 1, reproducible per seed.
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        const int partCount = 10;
        auto name = [](int i) { return QStringLiteral("P%1").arg(i); };

        // Reference: set id per part (-1: not in the dictionary); vetoes as (part, set id).
        std::vector<int> set(partCount, -1);
        QList<QPair<int, int>> vetoes;
        int nextSet = 0;
        auto members = [&](int s) {
            QList<int> m;
            for (int i = 0; i < partCount; ++i)
                if (set[size_t(i)] == s)
                    m << i;
            return m;
        };
        // A union is blocked when a vetoed part sits in one of the sets and its veto names
        // another; a veto (3, 0) with part 3 in set 5 blocks uniting {0, 5}.
        auto blocked = [&](const QSet<int> &sets) {
            for (const auto &[x, g] : vetoes)
                if (sets.contains(g) && sets.contains(set[size_t(x)]))
                    return true;
            return false;
        };
        // Unites into the smallest id and renames veto targets too, so a veto keeps naming the
        // group its part was taken from.
        auto unite = [&](const QSet<int> &sets) {
            const int into = *std::min_element(sets.begin(), sets.end());
            for (int &s : set)
                if (sets.contains(s))
                    s = into;
            for (auto &v : vetoes)
                if (sets.contains(v.second))
                    v.second = into;
            return into;
        };
        QList<QList<int>> imported;

        // Twenty steps per seed: ops 0 to 5 import, 6 and 7 veto, 8 and 9 merge, and an import is
        // forced while nothing has been imported yet.
        for (int step = 0; step < 20; ++step) {
            const int op = pick(10);
            if (op < 6 || imported.isEmpty()) {
                QList<int> g;
                if (op == 0 && !imported.isEmpty()) {
                    // With op 0 an earlier list is imported again.
                    g = imported[pick(int(imported.size()))]; // a list that came before comes again
                } else {
                    // Otherwise two or three distinct parts.
                    const int n = 2 + pick(2);
                    while (g.size() < n) {
                        const int p = pick(partCount);
                        if (!g.contains(p))
                            g << p;
                    }
                }
                imported << g;
                // The list is imported with the step number as its group label.
                QStringList parts;
                for (int p : g)
                    parts << name(p);
                import(parts, QString::number(step + 1));
                // Reference of the import: vetoed rows leave, the groups met merge unless a veto forbids it.
                QSet<int> known;
                // known holds the groups the listed parts have before the import.
                for (int p : g)
                    if (set[size_t(p)] >= 0)
                        known << set[size_t(p)];
                QList<int> kept;
                // A listed part leaves the import when it is vetoed from one of those groups other
                // than its own.
                for (int p : g) {
                    bool out = false;
                    for (const auto &[x, s] : vetoes)
                        if (x == p && s != set[size_t(p)] && known.contains(s))
                            out = true;
                    if (!out)
                        kept << p;
                }
                QSet<int> met;
                for (int p : kept)
                    if (set[size_t(p)] >= 0)
                        met << set[size_t(p)];
                // With no kept part known yet they form a new set; otherwise the sets met unite
                // and newcomers join, unless a veto blocks, in which case nothing changes, as
                // MergingListener then skips.
                if (met.isEmpty()) {
                    const int s = nextSet++;
                    for (int p : kept)
                        set[size_t(p)] = s;
                } else if (!blocked(met)) {
                    const int s = unite(met);
                    for (int p : kept)
                        if (set[size_t(p)] < 0)
                            set[size_t(p)] = s;
                }
            } else if (op < 8) {
                const int p = pick(partCount);
                const int s = set[size_t(p)];
                // Only a part that shares its group with another is vetoed; other picks end the
                // step early, skipping the partition check.
                if (s < 0 || members(s).size() < 2)
                    continue;
                CrossVetoes::veto(store(), Director, name(p), crossOf(name(p)), QStringLiteral("проверка"));
                vetoes << qMakePair(p, s);
                // The model gives the vetoed part a fresh set; the partition comparison does not
                // care which number the store chose.
                set[size_t(p)] = nextSet++;
            } else {
                const int p = pick(partCount), q = pick(partCount);
                const int sp = set[size_t(p)], sq = set[size_t(q)];
                // Only parts that are both known and in different groups are merged.
                if (sp < 0 || sq < 0 || sp == sq)
                    continue;
                bool refused = false;
                try {
                    CrossMerge::merge(store(), {crossOf(name(p)), crossOf(name(q))});
                } catch (const UserError &) {
                    refused = true;
                }
                // The store must refuse exactly when the model says a veto blocks the union.
                EXPECT_EQ(refused, blocked({sp, sq})) << "merge " << p << " " << q;
                if (!refused)
                    unite({sp, sq});
            }

            // After each completed step the model's groups, each sorted and then sorted as a list,
            // must equal the store's partition.
            QMap<int, QStringList> groups;
            for (int i = 0; i < partCount; ++i)
                if (set[size_t(i)] >= 0)
                    groups[set[size_t(i)]] << name(i);
            QList<QStringList> expected;
            for (QStringList g : groups) {
                g.sort();
                expected << g;
            }
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(partition(), expected) << "step " << step;
        }
        // No vetoed part sits in its vetoed group.
        for (const CrossVeto &v : CrossVetoes::all(store()))
            EXPECT_NE(crossOf(v.partNumber), v.crossNumber) << v.partNumber.toStdString();
    }
}

TEST_P(CrossLinksTest, ChainsStayAcyclic)
{
    // Six parts C0 to C5, each alone in groups 1 to 6.
    const int n = 6;
    for (int i = 0; i < n; ++i)
        cross(store(), QStringLiteral("C%1").arg(i), QStringLiteral("C%1").arg(i), crossNr(i + 1));
    // Level B may not supersede, and the new number must exist.
    EXPECT_THROW(Supersessions::supersede(store(), ActingUser{QStringLiteral("acc"), QStringLiteral("B")},
                                          QStringLiteral("C0"), QStringLiteral("C1")),
                 UserError);
    EXPECT_THROW(Supersessions::supersede(store(), Manager, QStringLiteral("C0"), QStringLiteral("NOPE")),
                 UserError);

    std::mt19937 rng(7);
    std::map<int, int> next; // reference: old -> new
    for (int step = 0; step < 60; ++step) {
        // A cycle is a == b or following successors from b reaching a; with 1 -> 2 recorded,
        // superseding 2 by 1 walks from 1 to 2 and finds it.
        const int a = int(rng() % n), b = int(rng() % n);
        bool cycle = a == b;
        for (int at = b; !cycle && next.count(at);) {
            at = next[at];
            cycle = at == a;
        }
        try {
            Supersessions::supersede(store(), Manager, QStringLiteral("C%1").arg(a),
                                     QStringLiteral("C%1").arg(b));
            EXPECT_FALSE(cycle) << a << "->" << b;
            // A later supersession of the same old number replaces its successor in the model.
            next[a] = b;
        } catch (const UserError &e) {
            // A refused step must be a cycle, and the message must start with the pair asked for.
            EXPECT_TRUE(cycle) << a << "->" << b;
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Замена образует цикл: C%1 -> C%2").arg(a).arg(b)))
                << e.message().toStdString();
        }
    }
    for (int i = 0; i < n; ++i) {
        // No chain after a part contains the part or repeats a number.
        const QStringList chain = Supersessions::chainAfter(store(), QStringLiteral("C%1").arg(i));
        EXPECT_FALSE(chain.contains(QStringLiteral("C%1").arg(i)));
        EXPECT_EQ(QSet<QString>(chain.begin(), chain.end()).size(), chain.size());
    }
}

TEST_P(CrossLinksTest, SearchLeadsFromTheOldNumberToItsSuccessorWhileOldBoxesStillShow)
{
    supplier(store(), QStringLiteral("S1"), QStringLiteral("Поставщик"));
    // OLD (group 1) -> MID (group 2) -> NEW (group 3); a plain two-way group 4 shares OLD's group.
    const struct
    {
        const char *part;
        int group;
    } parts[] = {{"OLD1", 1}, {"OLD1A", 1}, {"MID1", 2}, {"NEW1", 3}};
    // Each part gets its own cross entry and a price row in its group; OLD1 and OLD1A share group
    // 1.
    for (const auto &p : parts) {
        cross(store(), QString::fromLatin1(p.part), QString::fromLatin1(p.part), crossNr(p.group));
        price(store(), QStringLiteral("S1"), QString::fromLatin1(p.part), QStringLiteral("G"),
              crossNr(p.group), "10");
    }
    // One stock unit each for OLD1, MID1 and NEW1; OLD1A has none.
    unit(store(), QStringLiteral("S1"), QStringLiteral("OLD1"), QStringLiteral("G"), crossNr(1),
         QStringLiteral("S"));
    unit(store(), QStringLiteral("S1"), QStringLiteral("MID1"), QStringLiteral("G"), crossNr(2),
         QStringLiteral("S"));
    unit(store(), QStringLiteral("S1"), QStringLiteral("NEW1"), QStringLiteral("G"), crossNr(3),
         QStringLiteral("S"));

    // Before any supersession OLD1 finds only its own group and no replacements.
    const SearchResult before = PartSearch::find(store(), QStringLiteral("OLD1"));
    EXPECT_EQ(before.variants, QStringList{crossNr(1)});
    EXPECT_TRUE(before.replacements.isEmpty());

    // OLD1 is superseded by MID1 with a date given, then MID1 by NEW1 without one.
    Supersessions::supersede(store(), Manager, QStringLiteral("OLD1"), QStringLiteral("MID1"),
                             QDate(2024, 3, 1));
    Supersessions::supersede(store(), Manager, QStringLiteral("MID1"), QStringLiteral("NEW1"));

    // Typing an old number lists the newest group first, marked as the replacement, then the typed
    // number's own group.
    const struct
    {
        const char *typed;
        QStringList variants;
        QStringList marked;
    } cases[] = {
        {"OLD1", {crossNr(3), crossNr(1)}, {crossNr(3)}},
        {"MID1", {crossNr(3), crossNr(2)}, {crossNr(3)}},
        {"NEW1", {crossNr(3)}, {}},  // an old number's offers are never shown as what to order
        {"OLD1A", {crossNr(1)}, {}}, // a two-way neighbour is searched as before
    };
    for (const auto &c : cases) {
        const SearchResult r = PartSearch::find(store(), QString::fromLatin1(c.typed));
        EXPECT_EQ(r.variants, c.variants) << c.typed;
        // markOf must give the replacement mark for each marked group and an empty string for the
        // rest.
        EXPECT_EQ(r.replacements, c.marked) << c.typed;
        for (const QString &v : r.variants)
            EXPECT_EQ(r.markOf(v), c.marked.contains(v) ? QStringLiteral("замена") : QString()) << c.typed;
    }

    // NEW's own-stock grid lists the old boxes of the whole chain, each with the number that replaced it.
    QStringList lines;
    // Each line reads part>replacedBy, newest first; NEW1 has no successor, so its right side is
    // empty.
    for (const OwnStockLine &l : PartSearch::ownStock(store(), crossNr(3)))
        lines << l.partNumber + QLatin1Char('>') + l.replacedBy;
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("NEW1>"), QStringLiteral("MID1>NEW1"),
                           QStringLiteral("OLD1>MID1")}));
    // The old number's own grid still shows its units: they are sold first.
    ASSERT_EQ(PartSearch::ownStock(store(), crossNr(1)).size(), 1);
    EXPECT_EQ(PartSearch::ownStock(store(), crossNr(1)).first().partNumber, QStringLiteral("OLD1"));
}

// Instantiates the CrossLinksTest cases for the engines the macro provides.
INSTANTIATE_ENGINES(CrossLinksTest);

} // namespace
