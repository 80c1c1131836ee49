/*
 * Exercises markup-based retail pricing from pure arithmetic up to the user interfaces. Rounding
 * ladders and single rules are checked as values first. The store-backed fixture then saves rules
 * through PricePolicy, previews them and applies them to price rows, lets a price import use them,
 * and drives the same flow through the command line and the policy page. Every store test starts
 * from the six price rows that SetUp writes, so the expected retail figures below are traced from
 * those purchase prices.
 */
#include "PurchasingFixture.h"

#include "exchange/PriceImport.h"
#include "purchasing/PricePolicy.h"
#include "purchasing/ui/PricePolicyPage.h"
#include "support/RecordingDialogs.h"

#include "store/Passwords.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <random>

namespace {

// Amounts are written as decimal text and parsed into Money with all four decimals kept, so
// "12.3401" stays distinct from "12.34".
Money money(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// Every rule is for supplier AVT. An empty group makes it the supplier's rule for all groups, and
// a null from or to leaves that side of the band open. round must be a text PriceRounding::parse
// accepts, because its result is dereferenced directly.
PriceRule rule(const char *markup, const char *floor = "0", const char *round = "",
               const char *from = nullptr, const char *to = nullptr, const char *group = "")
{
    PriceRule r;
    r.supplier = QStringLiteral("AVT");
    r.group = QString::fromLatin1(group);
    r.markup = money(markup);
    r.floor = money(floor);
    r.rounding = *PriceRounding::parse(QString::fromLatin1(round));
    if (from)
        r.from = money(from);
    if (to)
        r.to = money(to);
    return r;
}

// Level "D" may add, remove and apply rules; manager() at level "M" is refused by the same calls
// below.
ActingUser director() { return {QStringLiteral("boss"), QStringLiteral("D")}; }

} // namespace

TEST(PriceRounding, TheLadderRoundsUpToItsStepOrEnding)
{
    struct Case
    {
        const char *round, *amount, *expected;
    };
    // Empty text rounds up to the kopeck (12.3401 -> 12.35). A plain step rounds up to its next
    // multiple (step 5: 10.01 -> 15, while 15 stays). A leading comma or point sets a fixed
    // ending: ",90" lifts 12.00 to 12.90 and 12.9001 to 13.90, and ",00" lifts 7.01 to 8. Amounts
    // already on the ladder never move.
    for (const Case &c :
         {Case{"", "12.3401", "12.35"}, Case{"", "12.34", "12.34"}, Case{"0.10", "12.30", "12.30"},
          Case{"0,10", "12.3001", "12.40"}, Case{"0.50", "12.01", "12.50"}, Case{"0.50", "12.50", "12.50"},
          Case{"1", "12.0001", "13"}, Case{"5", "10.01", "15"}, Case{"5", "15", "15"},
          Case{",90", "12.00", "12.90"}, Case{",90", "12.90", "12.90"}, Case{",90", "12.9001", "13.90"},
          Case{",90", "0.10", "0.90"}, Case{",00", "7.01", "8"}, Case{".99", "3", "3.99"}}) {
        const std::optional<PriceRounding> r = PriceRounding::parse(QString::fromLatin1(c.round));
        ASSERT_TRUE(r) << c.round;
        EXPECT_EQ(r->apply(money(c.amount)), money(c.expected)) << c.round << " " << c.amount;
        // Whatever text() writes must parse back to an equal rounding, so a step given as "0,10"
        // survives a save and reload.
        EXPECT_EQ(PriceRounding::parse(r->text()), r) << c.round;
    }
    // "0.2" and "2" are steps off the ladder, ",9" and ",900" are endings of the wrong width, and
    // non-numbers, negatives and zero are refused outright.
    for (const char *bad : {"0.2", "2", ",9", ",900", "abc", "-1", "0"})
        EXPECT_FALSE(PriceRounding::parse(QString::fromLatin1(bad))) << bad;
}

TEST(PriceRuleTest, BandsFloorsAndExactProducts)
{
    struct Case
    {
        PriceRule rule;
        const char *purchase;
        bool covered;
        const char *retail;
    };
    const PriceRule band = rule("30", "0", "", "100", "500");
    // A covered price is purchase times (1 + markup/100), raised to at least purchase times (1 +
    // floor/100), then rounded up. For example, 33.3333 at 12.5 % is 37.4999625, which becomes
    // 37.50, and 0.0001 under a 25 % floor with step 1 becomes 1.
    for (const Case &c : {
             Case{band, "100", true, "130"},      // the lower edge belongs to the band
             Case{band, "499.9999", true, "650"}, // 649.99987 rounds up to the kopeck
             Case{band, "500", false, ""},        // the upper edge does not
             Case{band, "99.9999", false, ""},
             Case{rule("5", "10"), "100", true, "110"}, // the floor lifts a lower markup
             Case{rule("12.5"), "33.3333", true, "37.50"},
             Case{rule("0"), "10.0001", true, "10.01"}, // never rounded down below the purchase
             Case{rule("20", "0", ",90"), "10", true, "12.90"},
             Case{rule("20", "0", "5"), "100", true, "120"},
             Case{rule("20", "25", "1"), "0.0001", true, "1"},
         }) {
        // These rules have an empty group, so any group name, here "ANY", passes and only the band
        // decides.
        EXPECT_EQ(c.rule.covers(QStringLiteral("ANY"), money(c.purchase)), c.covered) << c.purchase;
        if (c.covered) {
            EXPECT_EQ(c.rule.retail(money(c.purchase)), money(c.retail)) << c.purchase;
        }
    }
    // A rule with a group covers only rows of that group.
    const PriceRule lamps = rule("10", "0", "", nullptr, nullptr, "LAMPS");
    EXPECT_TRUE(lamps.covers(QStringLiteral("LAMPS"), money("1")));
    EXPECT_FALSE(lamps.covers(QStringLiteral("FILTERS"), money("1")));
}

// Over random purchases and rules: the price never falls below the floor (compared exactly, not at four
// decimals), rounding twice changes nothing, and a dearer purchase never gives a cheaper price.
TEST(PriceRuleTest, PropertiesOfTheRoundedPrice)
{
    // A fixed seed makes every run draw the same 3000 rules, so a failing case can be replayed
    // from the printed raw values.
    std::mt19937_64 rng(35);
    const char *rounds[] = {"", "0.10", "0.50", "1", "5", ",90", ",99", ",00"};
    for (int i = 0; i < 3000; ++i) {
        PriceRule r;
        // Money raw counts ten-thousandths, so 100 % is raw 1000000 and the markup draw reaches
        // just under 200 %. The floor stays below 60 %.
        r.markup = Money::fromRaw(std::int64_t(rng() % 2000000)); // up to 200 %, to the ten-thousandth
        r.floor = Money::fromRaw(std::int64_t(rng() % 600000));
        r.rounding = *PriceRounding::parse(QString::fromLatin1(rounds[rng() % std::size(rounds)]));
        // The +1 keeps the purchase above zero, up to 10000.0000; b is a plus less than 10.
        const Money a = Money::fromRaw(std::int64_t(rng() % 100000000) + 1);
        const Money b = a + Money::fromRaw(std::int64_t(rng() % 100000));
        const Money ra = r.retail(a);
        // The floor is checked with integer products: ra.raw*1000000 >= a.raw*(1000000 +
        // floor.raw) means ra >= a*(1 + floor/100) with no rounding of the right side. For
        // example, a raw 3 with a 33.3333 % floor gives 3999999, so ra needs raw 4.
        const __int128 floorExact = __int128(a.raw()) * (1000000 + r.floor.raw());
        ASSERT_GE(__int128(ra.raw()) * 1000000, floorExact) << a.raw() << " " << r.floor.raw();
        ASSERT_GE(ra, r.floorPrice(a));
        // A rounded price is already on its ladder, so rounding it again returns the same value.
        ASSERT_EQ(r.rounding.apply(ra), ra);
        // b >= a, so the price must not drop as the purchase grows, even across a rounding step.
        ASSERT_LE(ra, r.retail(b)) << a.raw() << " " << b.raw();
    }
}

class PricePolicyTest : public PurchasingTest
{
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        if (IsSkipped())
            return;
        // F1 lies inside the up-to-500 bands used below and F2 lies above them. L3 is the LAMPS
        // row whose retail the lamp rules change.
        row("AVT", "F1", "FILTERS", "100", "120");
        row("AVT", "F2", "FILTERS", "600", "700");
        row("AVT", "L3", "LAMPS", "10", "11");
        row("AVT", "Z0", "LAMPS", "0", "5");                // no purchase price: left alone
        row("AVT", "R9", "LAMPS", "10", "1", "0000000000"); // retired
        row("ELT", "F1", "FILTERS", "100", "120");          // a supplier without rules
    }
    // PRICE is the purchase and ROZNICA the retail that rules rewrite. The default CROSSNUMBER is
    // a live row; R9's all-zero one is left untouched by apply, as checked at the end of the apply
    // test.
    void row(const char *supplier, const char *part, const char *group, const char *purchase,
             const char *retail, const char *cross = "0000000001")
    {
        RowWriter::insert(store(), QStringLiteral("price"),
                          {{QStringLiteral("SUPPLIER"), QString::fromLatin1(supplier)},
                           {QStringLiteral("PARTNUMBER"), QString::fromLatin1(part)},
                           {QStringLiteral("GROUPCODE"), QString::fromLatin1(group)},
                           {QStringLiteral("PARTNAME"), QString::fromLatin1(part)},
                           {QStringLiteral("CROSSNUMBER"), QString::fromLatin1(cross)},
                           {QStringLiteral("PRICE"), QVariant::fromValue(money(purchase))},
                           {QStringLiteral("ROZNICA"), QVariant::fromValue(money(retail))}});
    }
    // Returns -1 when no row matches, a value no test expects, so a missing row fails the
    // comparison.
    Money retail(const char *supplier, const char *part)
    {
        SqlQuery q(store(),
                   QStringLiteral("SELECT ROZNICA FROM price WHERE SUPPLIER = :s AND PARTNUMBER = :p"));
        q.bind(QStringLiteral("s"), QString::fromLatin1(supplier))
            .bind(QStringLiteral("p"), QString::fromLatin1(part))
            .exec();
        return q.next() ? q.money(QStringLiteral("ROZNICA")) : Money::fromInt(-1);
    }
};

TEST_P(PricePolicyTest, RulesAreKeptCheckedAndRefusedToOthers)
{
    // any is AVT's rule for every group: 30 % markup, 10 % floor, ",90" ending, purchases below
    // 500.
    const qint64 any = PricePolicy::add(store(), director(), rule("30", "10", ",90", nullptr, "500"));
    const qint64 lamps =
        PricePolicy::add(store(), director(), rule("50", "0", "1", nullptr, nullptr, "lamps"));
    // Ids grow in the order rules are added.
    EXPECT_GT(lamps, any);
    // A second band of the same supplier and group may touch the first but not overlap it.
    const qint64 upper = PricePolicy::add(store(), director(), rule("20", "0", "5", "500"));
    try {
        // 400 to 450 lies inside any's band, and the error names any's id.
        PricePolicy::add(store(), director(), rule("25", "0", "", "400", "450"));
        FAIL() << "overlap accepted";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), PricePolicy::overlapText(any));
    }
    // The lambda expects add to throw UserError with exactly this text; any rule that is stored
    // counts as a failure.
    const auto refused = [&](const ActingUser &who, PriceRule r, const QString &text) {
        try {
            PricePolicy::add(store(), who, r);
            ADD_FAILURE() << "accepted";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), text);
        }
    };
    // The manager is refused on rights. A markup above 1000 and a negative floor share the percent
    // message, and an unknown supplier is reported by its code.
    refused(manager(), rule("10", "0", "", nullptr, nullptr, "X"), PricePolicy::refusedText());
    refused(director(), rule("1000.0001", "0", "", nullptr, nullptr, "X"), PricePolicy::percentText());
    refused(director(), rule("10", "-1", "", nullptr, nullptr, "X"), PricePolicy::percentText());
    PriceRule unknown = rule("10");
    unknown.supplier = QStringLiteral("NOPE");
    refused(director(), unknown, QStringLiteral("Поставщик NOPE не найден"));
    EXPECT_THROW(PricePolicy::remove(store(), manager(), any), UserError);

    // The refused adds stored nothing, so only any, lamps and upper remain.
    const QList<PriceRule> all = PricePolicy::list(store());
    ASSERT_EQ(all.size(), 3);
    const PriceRules rules = PriceRules::load(store());
    // The group's own rule wins over the supplier's rule for every group; bands pick among the rest.
    EXPECT_EQ(rules.find(QStringLiteral("AVT"), QStringLiteral("LAMPS"), money("10"))->id, lamps);
    EXPECT_EQ(rules.find(QStringLiteral("AVT"), QStringLiteral("FILTERS"), money("499.99"))->id, any);
    EXPECT_EQ(rules.find(QStringLiteral("AVT"), QStringLiteral("FILTERS"), money("500"))->id, upper);
    EXPECT_EQ(rules.find(QStringLiteral("ELT"), QStringLiteral("FILTERS"), money("10")), nullptr);

    // Removing the same id a second time returns false instead of throwing.
    EXPECT_TRUE(PricePolicy::remove(store(), director(), lamps));
    EXPECT_FALSE(PricePolicy::remove(store(), director(), lamps));
    EXPECT_EQ(PricePolicy::list(store()).size(), 2);
}

TEST_P(PricePolicyTest, ApplyingChangesExactlyWhatThePreviewListsInOneGo)
{
    PricePolicy::add(store(), director(), rule("30", "0", ",90", nullptr, "500"));
    PricePolicy::add(store(), director(), rule("5", "15", "1", nullptr, nullptr, "LAMPS"));

    // An empty supplier previews the rows of every supplier.
    const QList<PriceChange> preview = PricePolicy::previewList(store(), {});
    // F1 120 -> 130.90; L3 11 (below its 15 % floor) -> 12; F2 is above every band; ELT has no rules.
    ASSERT_EQ(preview.size(), 2);
    EXPECT_EQ(preview[0].partNumber, QStringLiteral("F1"));
    EXPECT_EQ(preview[0].oldRetail, money("120"));
    EXPECT_EQ(preview[0].newRetail, money("130.90"));
    // The margin is taken over the purchase: 130.90 against 100 is 30.90 %.
    EXPECT_EQ(preview[0].newMarginPercent(), money("30.90"));
    EXPECT_FALSE(preview[0].belowFloor);
    EXPECT_EQ(preview[1].partNumber, QStringLiteral("L3"));
    EXPECT_EQ(preview[1].newRetail, money("12"));
    // L3's 5 % markup gives 10.50, below its 15 % floor of 11.50, so the floor decides, rounding
    // lifts the price to 12, and the row is flagged.
    EXPECT_TRUE(preview[1].belowFloor);
    EXPECT_TRUE(PricePolicy::previewList(store(), QStringLiteral("ELT")).isEmpty());

    // A manager's apply throws before any row is written, so F1 keeps 120.
    EXPECT_THROW(PricePolicy::apply(store(), manager(), {}), UserError);
    EXPECT_EQ(retail("AVT", "F1"), money("120"));

    // The result counts the same two rows the preview listed, one of them held up by its floor.
    const PriceApplyResult r = PricePolicy::apply(store(), director(), {});
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(r.belowFloor, 1);
    for (const PriceChange &c : preview)
        EXPECT_EQ(retail("AVT", c.partNumber.toLatin1().constData()), c.newRetail)
            << c.partNumber.toStdString();
    // F2 lies above every band, Z0 has purchase 0, R9 is retired and ELT has no rules, so all four
    // keep their retail.
    EXPECT_EQ(retail("AVT", "F2"), money("700"));
    EXPECT_EQ(retail("AVT", "Z0"), money("5"));
    EXPECT_EQ(retail("AVT", "R9"), money("1"));
    EXPECT_EQ(retail("ELT", "F1"), money("120"));
    // Once applied, every covered row already holds its rule price, so the preview is empty.
    EXPECT_TRUE(PricePolicy::previewList(store(), {}).isEmpty());
}

TEST_P(PricePolicyTest, APriceLoadUsesTheRuleWhereOneCoversTheRowAndTheCoefficientElsewhere)
{
    PricePolicy::add(store(), director(), rule("50", "0", ",90", nullptr, nullptr, "LAMPS"));
    // The group's 20 % discount is what turns the lamp's 11,00 into the 8,80 purchase in the
    // comment below.
    store().execute(QStringLiteral(
        "INSERT INTO groups (CODE, SUPPLIER, NAME, DISCOUNT) VALUES ('LAMPS', 'AVT', 'Лампы', 20)"));
    const QString file = QDir(db().home().importDir()).filePath(QStringLiteral("avt.uni"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header and names are Cyrillic and the file is encoded in windows-1251.
    QStringEncoder enc("windows-1251");
    // Coefficient 110 %: list 10,00 -> 11,00 retail by the coefficient; the lamp's purchase is 11,00 less
    // the group's 20 % = 8,80, and its rule makes 13,20 -> 13,90.
    f.write(enc(QStringLiteral("UNIPRICE\tAVT\tАвтотехника\t01.12.2026\t110\r\n"
                               "LAMPS\tH4\tЛампа H4\t1000\r\n"
                               "FILTERS\tF7\tФильтр\t1000\r\n")));
    f.close();
    PriceImportListener listener;
    PriceImport import(store(), listener);
    // inspect reads the header, so the supplier name, coefficient and price date passed to run
    // come from the file itself.
    const UniFileInfo info = PriceImport::inspect(store(), file);
    PriceImportOptions o;
    o.file = file;
    o.supplierName = info.header.name;
    o.coefficient = info.coefficient;
    o.priceDate = info.priceDate;
    o.errorLog = QDir(db().home().importDir()).filePath(QStringLiteral("errors.log"));
    const PriceImportResult r = import.run(o);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(retail("AVT", "H4"), money("13.90"));
    // FILTERS has no rule here, and there is no supplier-wide rule, so F7 gets only the
    // coefficient price.
    EXPECT_EQ(retail("AVT", "F7"), money("11"));
    // What the load priced by the rule the preview leaves alone; the older lamp row is still to change.
    const QList<PriceChange> after = PricePolicy::previewList(store(), QStringLiteral("AVT"));
    // L3 still sells at 11 against its rule price of 10 * 1.5 = 15 -> 15.90.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].partNumber, QStringLiteral("L3"));
}

TEST_P(PricePolicyTest, TheCommandLineAddsPreviewsAndAppliesRules)
{
    // The command line signs users in against salesman, so boss is given level D and a hashed
    // password matching the one the lambda passes.
    RowWriter::insert(store(), QStringLiteral("salesman"),
                      {{QStringLiteral("NAME"), QStringLiteral("boss")},
                       {QStringLiteral("FLN"), QStringLiteral("boss")},
                       {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                       {QStringLiteral("LEVEL"), QStringLiteral("D")}});
    QString out, err;
    // Each call points the tool at the test home, clears the captured output, and supplies the
    // password through the environment.
    const auto cli = [&](QStringList args) {
        args << QStringLiteral("--home") << db().home().path();
        out.clear();
        err.clear();
        return runCli(args, &out, &err, {QStringLiteral("DETALIX_PASSWORD=secret")});
    };
    // The supplier code is accepted in lower case; the list below shows it as AVT.
    ASSERT_EQ(cli({"price-policy", "add", "--user", "boss", "--supplier", "avt", "--to", "500", "--markup",
                   "30", "--round", ",90"}),
              0)
        << err.toStdString();
    // 0.3 is off the rounding ladder, so the tool exits with 1 and the error names the option.
    EXPECT_EQ(cli({"price-policy", "add", "--user", "boss", "--supplier", "AVT", "--markup", "10", "--round",
                   "0.3"}),
              1);
    EXPECT_TRUE(err.contains(QStringLiteral("--round"))) << err.toStdString();
    ASSERT_EQ(cli({"price-policy", "list"}), 0);
    // A list line is tab-separated: id, supplier, group, from, to, markup, floor, rounding, user,
    // with comma decimals and empty fields for the open group and lower bound.
    EXPECT_TRUE(out.contains(QStringLiteral("\tAVT\t\t\t500,00\t30,00\t0,00\t,90\tboss\t")))
        << out.toStdString();

    ASSERT_EQ(cli({"price-policy", "preview", "--supplier", "AVT"}), 0);
    // Columns are supplier, part, group, purchase, old retail and new retail. With only the
    // supplier-wide rule, L3 gets 10 * 1.3 = 13 -> 13,90.
    EXPECT_EQ(out,
              QStringLiteral("AVT\tF1\tFILTERS\t100,00\t120,00\t130,90\n"
                             "AVT\tL3\tLAMPS\t10,00\t11,00\t13,90\n"));
    // Without --yes the tool refuses with exit code 1 and writes nothing.
    EXPECT_EQ(cli({"price-policy", "apply", "--user", "boss"}), 1);
    EXPECT_EQ(retail("AVT", "F1"), money("120"));
    ASSERT_EQ(cli({"price-policy", "apply", "--user", "boss", "--yes"}), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("Изменено цен\t2\n"))) << out.toStdString();
    EXPECT_EQ(retail("AVT", "L3"), money("13.90"));
    ASSERT_EQ(cli({"price-policy", "preview"}), 0);
    EXPECT_TRUE(out.isEmpty());

    // The only rule left has the highest id.
    const qint64 id = scalar(store(), QStringLiteral("SELECT MAX(ID) FROM pricerule")).toLongLong();
    EXPECT_EQ(cli({"price-policy", "delete", "--user", "boss", QString::number(id)}), 0);
    // Deleting an id that no longer exists exits with 1.
    EXPECT_EQ(cli({"price-policy", "delete", "--user", "boss", QString::number(id)}), 1);
    EXPECT_EQ(count(store(), QStringLiteral("pricerule")), 0);
}

TEST_P(PricePolicyTest, ThePageAddsARuleAndAppliesItAfterTheQuestion)
{
    // RecordingDialogs stores every warning, question and information text, and answers each
    // question with its answer field.
    RecordingDialogs dialogs;
    PricePolicyPage page(store(), director(), dialogs);
    page.show();
    // The page must be the active window for focusWidget to be the field that keyClicks types
    // into.
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.supplierBox()->setCurrentIndex(page.supplierBox()->findData(QStringLiteral("AVT")));
    page.groupEdit()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lamps"));
    page.markupEdit()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50"));
    page.roundingBox()->setCurrentIndex(page.roundingBox()->findData(QStringLiteral(",90")));
    // The add must raise no warning, or the assertion prints each warning text.
    page.action(QStringLiteral("actionPolicyAdd"))->trigger();
    ASSERT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(page.grid()->rowCount(), 1);
    // The group shows in upper case in column 2 and the rounding in column 7, the same order as
    // the command-line list.
    EXPECT_EQ(page.grid()->item(0, 2)->text(), QStringLiteral("LAMPS"));
    EXPECT_EQ(page.grid()->item(0, 7)->text(), QStringLiteral(",90"));

    // A markup that is no number is refused before anything is stored.
    page.markupEdit()->setText(QStringLiteral("много"));
    // Only the warning text is checked here; the one rule stored earlier remains.
    page.action(QStringLiteral("actionPolicyAdd"))->trigger();
    EXPECT_EQ(dialogs.warnings.value(0), QStringLiteral("Поле \"Наценка, %\": ожидается число"));

    dialogs.answer = false;
    // A negative answer leaves L3 at 11. The question counts one row because only the LAMPS rule
    // exists, so F1 is not covered.
    page.action(QStringLiteral("actionPolicyApply"))->trigger();
    EXPECT_EQ(dialogs.questions.value(0),
              QStringLiteral("Изменить розничные цены по наценкам?\rСтрок прайса: 1"));
    EXPECT_EQ(retail("AVT", "L3"), money("11"));
    dialogs.answer = true;
    page.action(QStringLiteral("actionPolicyApply"))->trigger();
    // 10 * 1.5 = 15 -> 15.90.
    EXPECT_EQ(retail("AVT", "L3"), money("15.90"));
    EXPECT_EQ(dialogs.informations.value(0), QStringLiteral("Изменено цен: 1"));

    // For a manager the page allows only previewing.
    PricePolicyPage readOnly(store(), manager(), dialogs);
    EXPECT_FALSE(readOnly.action(QStringLiteral("actionPolicyAdd"))->isEnabled());
    EXPECT_FALSE(readOnly.action(QStringLiteral("actionPolicyApply"))->isEnabled());
    EXPECT_TRUE(readOnly.action(QStringLiteral("actionPolicyPreview"))->isEnabled());
}

// Each TEST_P runs once per store engine.
INSTANTIATE_ENGINES(PricePolicyTest);
