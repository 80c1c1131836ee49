/*
 * Tests the barcode layer from the check-digit rules up to the windows that use them.
 * BarcodeDigits is checked alone. The parameterised BarcodesTest fixture covers storing codes per
 * price row, allocating in-store codes, resolving scans to a part and price row, importing codes
 * from a price list, receiving scanned boxes onto an invoice, and the dialog. ScanBurstFilter is
 * tested apart with timestamped key events sent straight to the focused widget. The two acting
 * users differ in level: the manager edits codes, the accountant receives goods.
 */
#include "CatalogueFixture.h"
#include "support/TestStore.h"

#include "catalogue/barcodes/BarcodeDigits.h"
#include "catalogue/barcodes/Barcodes.h"
#include "catalogue/ui/BarcodesDialog.h"
#include "purchasing/IncomingInvoices.h"
#include "purchasing/ScanReceipt.h"
#include "shell/ActingUser.h"
#include "shell/ui/ScanBurstFilter.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"
#include "support/RecordingDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace Fixture;

namespace {

// Level M adds and removes codes but is refused when receiving onto an invoice.
const ActingUser manager{QStringLiteral("ivan"), QStringLiteral("M")};
// Level B creates the incoming invoice and receives scans onto it.
const ActingUser accountant{QStringLiteral("buh"), QStringLiteral("B")};

// One row of the check-digit table: a code, the name symbologyName() must give it, and the digit
// the problem text must name.
struct DigitCase
{
    const char *code;
    const char *kind; // what symbologyName() calls it
    int expected;     // the right check digit; -1 when the code is right as it stands
};

} // namespace

TEST(BarcodeDigits, ChecksEveryRetailNumbering)
{
    // Worked EAN-13 example: for 482000000001 the weights 1 and 3 from the left give 4 + 24 + 2 +
    // 3 = 33, so the check digit is 10 − 3 = 7; 4820000000017 is right and 4820000000010 is wrong
    // with 7 named.
    const DigitCase cases[] = {
        {"4006381333931", "EAN-13", -1}, {"4006381333932", "EAN-13", 1},  {"4820000000017", "EAN-13", -1},
        {"4820000000010", "EAN-13", 7},  {"2000000000015", "EAN-13", -1}, {"96385074", "EAN-8", -1},
        {"96385070", "EAN-8", 4},        {"036000291452", "UPC-A", -1},   {"036000291453", "UPC-A", 2},
        {"012345678905", "UPC-A", -1},
    };
    for (const DigitCase &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(c.code);
        // Each code must be classed as the listed kind whether or not its check digit is right.
        EXPECT_EQ(BarcodeDigits::symbologyName(BarcodeDigits::symbologyOf(code)),
                  QString::fromLatin1(c.kind));
        // An empty problem text means the code is accepted; otherwise the text must end with the
        // right digit and name the numbering.
        const QString problem = BarcodeDigits::problem(code);
        if (c.expected < 0) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.endsWith(QStringLiteral("должна быть %1").arg(c.expected)))
                << problem.toStdString();
            EXPECT_TRUE(problem.contains(QString::fromLatin1(c.kind)));
        }
    }
    // Other texts are supplier codes: no check digit, but printable ASCII of at most 20.
    EXPECT_TRUE(BarcodeDigits::problem(QStringLiteral("BOX-0042/A")).isEmpty());
    // Seven digits fit none of the numberings in the table and pass as a supplier code.
    EXPECT_TRUE(BarcodeDigits::problem(QStringLiteral("1234567")).isEmpty());
    // Cyrillic letters are not printable ASCII, so this is refused.
    EXPECT_FALSE(BarcodeDigits::problem(QStringLiteral("КОРОБКА")).isEmpty());
    // Twenty-one characters, one over the limit.
    EXPECT_FALSE(BarcodeDigits::problem(QStringLiteral("123456789012345678901")).isEmpty());
    // A code of spaces only is refused.
    EXPECT_FALSE(BarcodeDigits::problem(QStringLiteral("  ")).isEmpty());
    // A scanner reports a UPC-A as the EAN-13 with a leading zero: both are kept and found as one.
    EXPECT_EQ(BarcodeDigits::normalized(QStringLiteral(" 036000291452 ")), QStringLiteral("0036000291452"));
}

// Two suppliers offer the same oil filter; S1 also has a bulb. Stock of the filter only at S2.
class BarcodesTest : public EngineTest
{
protected:
    // Spelled with a space; it shares cross number 1 with filterS2, so both rows are the same
    // filter.
    const PartKey filterS1{QStringLiteral("OC 90"), QStringLiteral("OIL"), QStringLiteral("S1")};
    // The hyphenated spelling of the same filter at S2.
    const PartKey filterS2{QStringLiteral("OC-90"), QStringLiteral("OIL"), QStringLiteral("S2")};
    // Offered only by S1, in its own cross group 2.
    const PartKey bulb{QStringLiteral("H7 12V"), QStringLiteral("LMP"), QStringLiteral("S1")};

    void SetUp() override
    {
        EngineTest::SetUp();
        // When the engine is skipped, no setup rows are written.
        if (IsSkipped())
            return;
        supplier(store(), QStringLiteral("S1"), QStringLiteral("Первый"));
        supplier(store(), QStringLiteral("S2"), QStringLiteral("Второй"));
        cross(store(), QStringLiteral("OC 90"), QStringLiteral("OC90"), crossNr(1));
        cross(store(), QStringLiteral("OC-90"), QStringLiteral("OC90"), crossNr(1));
        cross(store(), QStringLiteral("H7 12V"), QStringLiteral("H712V"), crossNr(2));
        // S1's filter costs 50 and S2's 55; the {0, 3} below sets WH0 to 0 and WH1 to 3, so only
        // S2 has filter stock.
        price(store(), QStringLiteral("S1"), QStringLiteral("OC 90"), QStringLiteral("OIL"), crossNr(1),
              "50");
        price(store(), QStringLiteral("S2"), QStringLiteral("OC-90"), QStringLiteral("OIL"), crossNr(1), "55",
              {0, 3});
        price(store(), QStringLiteral("S1"), QStringLiteral("H7 12V"), QStringLiteral("LMP"), crossNr(2),
              "120");
    }
};

TEST_P(BarcodesTest, KeepsSeveralCodesPerPartAndRefusesWrongOnes)
{
    // add returns the code as stored, here unchanged because it already has thirteen digits.
    EXPECT_EQ(Barcodes::add(store(), manager, filterS1, QStringLiteral("4820000000017")),
              QStringLiteral("4820000000017"));
    Barcodes::add(store(), manager, filterS1, QStringLiteral("BOX-OC90"));
    // Stored as 0036000291452 after normalisation, as checked below.
    Barcodes::add(store(), manager, filterS1, QStringLiteral("036000291452"));
    // The maker's code of the same filter on the other supplier's row.
    Barcodes::add(store(), manager, filterS2, QStringLiteral("4820000000017"));

    // ofPart is keyed by part number, so S2's copy under OC-90 is not counted; the expected order
    // follows the order of adding.
    const QList<BarcodeRow> own = Barcodes::ofPart(store(), filterS1.partNumber);
    ASSERT_EQ(own.size(), 3);
    EXPECT_EQ(own[0].kind, BarcodeKind::Maker);
    EXPECT_EQ(own[1].kind, BarcodeKind::Supplier);
    EXPECT_EQ(own[2].code, QStringLiteral("0036000291452"));
    EXPECT_EQ(own[0].userName, manager.name);
    EXPECT_TRUE(own[0].added.isValid());
    // Looking up the shared maker's code finds both suppliers' rows.
    EXPECT_EQ(Barcodes::withCode(store(), QStringLiteral("4820000000017")).size(), 2);

    // Runs one add and returns the UserError message, or an empty string when the add went
    // through.
    auto refusal = [&](const PartKey &part, const char *code,
                       std::optional<BarcodeKind> kind = std::nullopt) {
        try {
            Barcodes::add(store(), manager, part, QString::fromLatin1(code), kind);
        } catch (const UserError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_TRUE(refusal(bulb, "4820000000010").endsWith(QStringLiteral("должна быть 7")));
    EXPECT_FALSE(refusal(filterS1, "4820000000017").isEmpty());               // already there
    EXPECT_FALSE(refusal(bulb, "BOX-1", BarcodeKind::Maker).isEmpty());       // not an EAN
    EXPECT_FALSE(refusal(bulb, "4820000000017", BarcodeKind::Own).isEmpty()); // outside 2xx
    // A key with no price row is refused with exactly the text noPriceRowText gives for that key.
    EXPECT_EQ(refusal({QStringLiteral("NONE"), {}, QStringLiteral("S1")}, "96385074"),
              Barcodes::noPriceRowText({QStringLiteral("NONE"), {}, QStringLiteral("S1")}));
    // None of the refused adds left a code on the bulb.
    EXPECT_EQ(Barcodes::ofPart(store(), bulb.partNumber).size(), 0);

    // remove reports whether a row went; the second call finds none and returns false.
    EXPECT_TRUE(Barcodes::remove(store(), manager, filterS1, QStringLiteral("BOX-OC90")));
    EXPECT_FALSE(Barcodes::remove(store(), manager, filterS1, QStringLiteral("BOX-OC90")));
}

TEST_P(BarcodesTest, OwnCodesFollowEachOtherAndBelongToOnePart)
{
    // A maker's code that happens to lie in the in-store range is skipped, not shared.
    Barcodes::add(store(), manager, bulb, QStringLiteral("2000000000015"), BarcodeKind::Maker);
    // The maker's code already holds sequence 1, so the first own code takes sequence 2: for
    // 200000000002 the weighted sum is 2 + 6 = 8, check digit 2.
    const QString first = Barcodes::addOwn(store(), manager, filterS1);
    const QString second = Barcodes::addOwn(store(), manager, bulb);
    EXPECT_EQ(first, QStringLiteral("2000000000022"));
    // The next sequence follows: 2 + 9 = 11, check digit 9.
    EXPECT_EQ(second, QStringLiteral("2000000000039"));
    for (const QString &c : {first, second})
        EXPECT_TRUE(BarcodeDigits::problem(c).isEmpty());
    // Another part may not take an own code, nor may a code become own that another part carries.
    EXPECT_THROW(Barcodes::add(store(), manager, filterS2, first), UserError);
    EXPECT_THROW(Barcodes::add(store(), manager, filterS2, QStringLiteral("2000000000015"), BarcodeKind::Own),
                 UserError);
    // A user with no name and no level cannot take an own code.
    EXPECT_THROW(Barcodes::addOwn(store(), ActingUser{}, bulb), UserError);
}

TEST_P(BarcodesTest, ScanFindsThePartAndTheRowForTheBasket)
{
    Barcodes::add(store(), manager, filterS1, QStringLiteral("4820000000017"));
    Barcodes::add(store(), manager, filterS2, QStringLiteral("4820000000017"));
    Barcodes::add(store(), manager, bulb, QStringLiteral("036000291452"));

    // The dearer row has stock: the counter sells from stock.
    ScanResult r = Barcodes::scan(store(), QStringLiteral("4820000000017"));
    // partNumber follows the chosen row, so it is S2's spelling OC-90.
    ASSERT_TRUE(r.known());
    ASSERT_TRUE(r.priceRow);
    EXPECT_EQ(r.priceRow->supplier, QStringLiteral("S2"));
    EXPECT_EQ(r.partNumber, QStringLiteral("OC-90"));

    // A UPC-A read as twelve or as thirteen digits.
    for (const char *read : {"036000291452", "0036000291452"}) {
        // Both readings normalise to the same stored code and find the bulb.
        r = Barcodes::scan(store(), QString::fromLatin1(read));
        ASSERT_TRUE(r.priceRow) << read;
        EXPECT_EQ(r.priceRow->partNumber, bulb.partNumber);
    }
    // A label of a part without a code carries the part number.
    r = Barcodes::scan(store(), QStringLiteral("H7 12V"));
    // H7 12V has no code of its own, yet the part number resolves to S1's bulb row.
    ASSERT_TRUE(r.priceRow);
    EXPECT_EQ(r.priceRow->supplier, QStringLiteral("S1"));

    // A valid code that nobody stored stays unknown.
    EXPECT_FALSE(Barcodes::scan(store(), QStringLiteral("4006381333931")).known());
    EXPECT_EQ(Barcodes::notFoundText(QStringLiteral("4006381333931")),
              QStringLiteral("Код 4006381333931 не найден"));

    // The label takes the own code before the maker's.
    EXPECT_EQ(Barcodes::labelFor(store(), filterS1).code, QStringLiteral("4820000000017"));
    // Before this the label used the maker's code; once an own code exists it takes precedence.
    const QString own = Barcodes::addOwn(store(), manager, filterS1);
    EXPECT_EQ(Barcodes::labelFor(store(), filterS1).code, own);
    // Looking up by part number gives the normalised thirteen-digit UPC-A.
    EXPECT_EQ(Barcodes::labelForNumber(store(), QStringLiteral("H7 12V")).code,
              QStringLiteral("0036000291452"));
}

TEST_P(BarcodesTest, PriceListCodesSkipWrongOnes)
{
    // Five entries: a good code, a wrong check digit, the good code again, an empty code and an
    // EAN-8 for the bulb.
    const Barcodes::ListResult r = Barcodes::addFromPriceList(store(), QStringLiteral("import"),
                                                              {{filterS1, QStringLiteral("4820000000017")},
                                                               {bulb, QStringLiteral("4820000000010")},
                                                               {filterS1, QStringLiteral("4820000000017")},
                                                               {bulb, QString()},
                                                               {bulb, QStringLiteral("96385074")}});
    // The repeated code is no problem: next month's list brings it again.
    EXPECT_EQ(r.added, 2);
    // Two additions, one skip and one problem account for four of the five entries.
    EXPECT_EQ(r.skipped, 1);
    ASSERT_EQ(r.problems.size(), 1);
    // The one problem is the wrong digit, named as 7.
    EXPECT_TRUE(r.problems[0].endsWith(QStringLiteral("должна быть 7")));
    // The bulb keeps only the EAN-8; the wrong code was not stored.
    EXPECT_EQ(Barcodes::ofPart(store(), bulb.partNumber).size(), 1);
}

TEST_P(BarcodesTest, ScannedBoxesCountThemselvesOntoTheInvoice)
{
    Barcodes::add(store(), manager, filterS1, QStringLiteral("4820000000017"));
    Barcodes::add(store(), manager, filterS2, QStringLiteral("4820000000017"));
    // The invoice comes from S1, so scans must resolve to S1's rows.
    InvoiceInput in;
    in.date = QDate::currentDate();
    in.supplier = QStringLiteral("S1");
    in.supplierNumber = QStringLiteral("N-1");
    const InvoiceKey key =
        IncomingInvoices::add(store(), accountant, QStringLiteral("ПР"), in, QDate::currentDate());

    // The supplier's own row is taken, first as a new line at his list price, then one more unit each.
    ScanReceipt::Result r = ScanReceipt::receive(store(), accountant, key, QStringLiteral("4820000000017"));
    // The first scan opens a line on filterS1 even though the same code also sits on S2's row with
    // stock.
    EXPECT_TRUE(r.newLine);
    EXPECT_EQ(r.partNumber, filterS1.partNumber);
    // Two more scans raise the count to 3 without opening a line.
    for (int i = 0; i < 2; ++i)
        r = ScanReceipt::receive(store(), accountant, key, QStringLiteral("4820000000017"));
    EXPECT_FALSE(r.newLine);
    EXPECT_EQ(r.count, 3);
    // A part without a code, scanned from its label.
    ScanReceipt::receive(store(), accountant, key, QStringLiteral("H7 12V"));

    const QList<InvoiceLine> lines = IncomingInvoices::lines(store(), key);
    ASSERT_EQ(lines.size(), 2);
    // Line order is not assumed; the filter line is picked by part number.
    const InvoiceLine &filter = lines[0].partNumber == filterS1.partNumber ? lines[0] : lines[1];
    EXPECT_EQ(filter.count, 3);
    // priceWithVat is S1's list price of 50.
    EXPECT_EQ(filter.priceWithVat, Money::parse(QStringLiteral("50")));
    // Each scanned unit also leaves a skltovar row in state S tied to this invoice number; three
    // are expected.
    SqlQuery units(store(),
                   QStringLiteral("SELECT COUNT(*) AS N FROM skltovar WHERE PARTNUMBER = :p AND STATE = 'S' "
                                  "AND PRIH_NAKL_NUM = :n"));
    units.bind(QStringLiteral("p"), filterS1.partNumber).bind(QStringLiteral("n"), key.number).exec();
    ASSERT_TRUE(units.next());
    EXPECT_EQ(units.integer(QStringLiteral("N")), 3);
    // The goods total is three times the filter's price plus the single bulb line's price.
    EXPECT_EQ(IncomingInvoices::totals(store(), key).goods,
              filter.price * 3 + (lines[0].partNumber == filterS1.partNumber ? lines[1] : lines[0]).price);

    // An unknown code, a part the supplier does not offer, a level without invoices.
    try {
        // The code is valid but stored nowhere.
        ScanReceipt::receive(store(), accountant, key, QStringLiteral("4006381333931"));
        ADD_FAILURE();
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), Barcodes::notFoundText(QStringLiteral("4006381333931")));
    }
    try {
        // OC-90 is S2's spelling, which S1 does not offer.
        ScanReceipt::receive(store(), accountant, key, QStringLiteral("OC-90"));
        ADD_FAILURE();
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), IncomingInvoices::notInPriceText());
    }
    // Level M may not receive onto invoices.
    EXPECT_THROW(ScanReceipt::receive(store(), manager, key, QStringLiteral("4820000000017")), UserError);
    // None of the refused scans added a line.
    EXPECT_EQ(IncomingInvoices::lines(store(), key).size(), 2);
}

TEST_P(BarcodesTest, DialogTakesTypedAndScannedCodesAndNamesTheRightDigit)
{
    RecordingDialogs dialogs;
    BarcodesDialog dialog(store(), dialogs, manager, filterS1, QStringLiteral("Фильтр"));
    dialog.show();
    // The dialog must be the active window so that focusWidget is its code field.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog.codeEdit());

    // The keys go to the focused field; the wrong digit raises one warning and adds no row.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4820000000010"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dialogs.warnings.size(), 1);
    EXPECT_TRUE(dialogs.warnings[0].endsWith(QStringLiteral("должна быть 7")));
    EXPECT_TRUE(dialog.isVisible()); // Enter belongs to the field, not to a default button
    EXPECT_EQ(dialog.grid()->rowCount(), 0);

    dialog.codeEdit()->clear();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4820000000017"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter stored the typed code; ownButton then adds an own code, making two rows.
    QTest::mouseClick(dialog.ownButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    EXPECT_EQ(dialog.grid()->item(0, 0)->text(), QStringLiteral("4820000000017"));
    // Column 1 holds the kind caption; row 1 is the own code.
    EXPECT_EQ(dialog.grid()->item(1, 1)->text(), Barcodes::kindCaption(BarcodeKind::Own));
    // The field is emptied after a successful add.
    EXPECT_TRUE(dialog.codeEdit()->text().isEmpty());

    dialog.grid()->selectRow(0);
    // Deleting asks one question; afterwards one code remains, so the delete went ahead.
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(Barcodes::ofPart(store(), filterS1.partNumber).size(), 1);
}

// Instantiates the BarcodesTest cases for the engines the macro provides.
INSTANTIATE_ENGINES(BarcodesTest);

namespace {

// Sends a key press and its release stamped `ms` to the focused widget, as the X server would.
void press(int key, const QString &text, quint64 ms)
{
    // sendEvent delivers at once, so each key is handled before the next is built; the release is
    // stamped one millisecond after the press.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    down.setTimestamp(ms);
    QApplication::sendEvent(QApplication::focusWidget(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    up.setTimestamp(ms + 1);
    QApplication::sendEvent(QApplication::focusWidget(), &up);
}

// Each character goes one gap after the previous, the first one gap after from, and Enter one gap
// after the last; for "12" from 1000 with gap 3 the keys are stamped 1003 and 1006 and Enter 1009.
void typeAt(const QString &text, quint64 from, int gapMs)
{
    // Digits map to Qt::Key_0 onwards; other characters use their upper-case code point, which
    // equals the Qt key code for Latin letters.
    for (QChar c : text)
        press(c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), QString(c),
              from += gapMs);
    press(Qt::Key_Return, QStringLiteral("\r"), from + gapMs);
}

} // namespace

// The pace of the keys decides; where the focus is, within the watched window, does not, but a field of
// other input keeps its keys.
TEST(ScanBurstFilter, TellsAScannerFromAPerson)
{
    QWidget window;
    auto *search = new QLineEdit(&window);
    auto *count = new QLineEdit(&window);
    auto *grid = new QTableWidget(&window);
    grid->move(0, 40);
    count->move(0, 80);
    // openToScans names the field that takes scanned codes; the filter is installed on the whole
    // window.
    ScanBurstFilter filter(&window, 30);
    filter.openToScans(search);
    // The spy counts scanned signals; returnPressed of the two line edits is counted separately in
    // returns.
    QSignalSpy scans(&filter, &ScanBurstFilter::scanned);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case
    {
        const char *name;
        QWidget *focus;
        int gapMs;
        bool scan;
    };
    int returns = 0;
    QObject::connect(search, &QLineEdit::returnPressed, [&] { ++returns; });
    QObject::connect(count, &QLineEdit::returnPressed, [&] { ++returns; });
    quint64 clock = 1000000;
    // Gaps of 4 and 8 ms count as a scanner in the search box or the grid, 120 ms as a person, and
    // a count field keeps its keys even at scanner pace.
    for (const Case &c :
         {Case{"scanner in the search box", search, 4, true}, Case{"scanner in a grid", grid, 8, true},
          Case{"person in the search box", search, 120, false},
          Case{"scanner in a count field", count, 4, false}}) {
        SCOPED_TRACE(c.name);
        search->clear();
        count->clear();
        scans.clear();
        returns = 0;
        c.focus->setFocus();
        typeAt(QStringLiteral("4820000000017"), clock, c.gapMs);
        // The clock only moves forward; the 100000 added after each case keeps bursts far apart in
        // timestamp.
        clock += 100000;
        QTest::qWait(150); // a person's last key is handed on after the pause
        // A scan is consumed: one signal carrying the whole code, nothing typed into the search
        // box and no Enter.
        if (c.scan) {
            ASSERT_EQ(scans.size(), 1);
            EXPECT_EQ(scans[0][0].toString(), QStringLiteral("4820000000017"));
            EXPECT_TRUE(search->text().isEmpty());
            EXPECT_EQ(returns, 0);
        } else {
            // Otherwise every key reaches the focused field and Enter fires once; both such cases
            // focus a QLineEdit.
            EXPECT_EQ(scans.size(), 0);
            EXPECT_EQ(qobject_cast<QLineEdit *>(c.focus)->text(), QStringLiteral("4820000000017"));
            EXPECT_EQ(returns, 1);
        }
    }
    // Two quick keys and Enter are no code: too short for any label.
    search->clear();
    search->setFocus();
    typeAt(QStringLiteral("12"), clock, 3);
    QTest::qWait(150);
    // The short burst is not reported and stays in the field.
    EXPECT_EQ(scans.size(), 0);
    EXPECT_EQ(search->text(), QStringLiteral("12"));
}
