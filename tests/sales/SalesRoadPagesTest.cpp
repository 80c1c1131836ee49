/*
 * Drives the six sales pages, the marking window and the order page against a live store. SetUp
 * issues Мотор's two filters and one lamp on note 0001 of day 5. It then builds a SalesRoadContext
 * whose hooks stand in for the user, the printer, the marking dialog and the date. Each test opens
 * a page over that context, triggers its named actions and checks both the grid and the unit
 * states in the store. Because the hooks read fixture members when they are called, a test can
 * change user between opening pages.
 */
#include "SalesRoadFixture.h"

#include "apps/gui/SalesRoadWiring.h"
#include "documents/ReportProject.h"
#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/CurrentClient.h"
#include "sales/GoodsIssue.h"
#include "sales/ui/ClientsOrdersPage.h"
#include "sales/ui/IssuePages.h"
#include "sales/ui/PaymentPages.h"
#include "sales/ui/TformClients.h"
#include "sales/ui/TformSklMark.h"
#include "shell/ui/ColumnSizer.h"
#include "store/SqlQuery.h"
#include "store/UnitTransitions.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

// The pages over Мотор's note 0001 of 05.12 (two oil filters, one lamp), with today 20.12: the note is
// overdue.
class SalesRoadPagesTest : public SalesRoadTest
{
protected:
    void SetUp() override
    {
        SalesRoadTest::SetUp();
        if (IsSkipped())
            return;
        // Both filters are on order 11 and the lamp is on order 12. Issuing them on day 5 uses the
        // zeroed counter, so the note is 0001, due on day 19 under the 14-day term.
        filters = reserve(motor, 11, orderDate, QStringLiteral("W712"), 2, QStringLiteral("108.315"));
        lamp = reserve(motor, 12, orderDate, QStringLiteral("H7"), 1, QStringLiteral("15.50"));
        note = GoodsIssue::issueReserved(store(), manager(), motor, day(5)).note;
        client.setId(motor);
        ctx = std::make_unique<SalesRoadContext>(SalesRoadContext{store(), dialogs, client});
        // The lambda reads the member at call time, so a page opened after user is reassigned acts
        // as the new user.
        ctx->user = [this] { return user; };
        // Printing only records the report name and the last key map, so a test can check what
        // would have been printed.
        ctx->print = [this](QWidget *, const QString &report, const QVariantMap &keys) {
            printed << report;
            printedKeys = keys;
        };
        // Stands in for the marking window: it records the selection and then moves every listed
        // unit with the window's add-all action, so one double click or hand-over marks the whole
        // line.
        ctx->mark = [this](QWidget *, const StockMarking::Selection &s) {
            selections << s;
            TformSklMark dialog(*ctx, s);
            dialog.addAllAction()->trigger();
        };
        // Today is fixed at 20.12, one day past the note's due date of 19.12, which is what makes
        // its lines overdue.
        ctx->today = [] { return day(20); };
    }

    template <typename Page> std::unique_ptr<Page> open()
    {
        // The page has no parent and the returned pointer owns it. It is shown so that it behaves
        // as it does on screen.
        auto page = std::make_unique<Page>(*ctx, nullptr);
        page->show();
        return page;
    }

    FakeDialogs dialogs;
    CurrentClient client;
    ActingUser user = manager();
    std::unique_ptr<SalesRoadContext> ctx;
    QStringList printed;
    QVariantMap printedKeys;
    QList<StockMarking::Selection> selections;
    QList<qint64> filters, lamp;
    NoteKey note;
};

TEST_P(SalesRoadPagesTest, ReceivedListsTheNoteInRedPrintsItAndSendsItsLinesToPayment)
{
    auto page = open<ReceivedPage>();
    QTableWidget *grid = page->grid();
    // Two lines, H7 and W712, with W712 last; the due date in column 4 has passed, so the line is
    // drawn in red.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1); // the last line
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("W712"));
    EXPECT_EQ(grid->item(1, 4)->text(), QStringLiteral("19.12.2026"));
    EXPECT_EQ(grid->item(1, 0)->foreground().color(), QColor(Qt::red));

    // Printing the tax note hands the report the note number and the issue date as its keys.
    page->action(QStringLiteral("actionPoluchenoNalogNakl"))->trigger();
    EXPECT_EQ(printed, QStringList{QStringLiteral("NalogNaklD")});
    EXPECT_EQ(printedKeys.value(QStringLiteral("sRashNaklNum")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(printedKeys.value(QStringLiteral("dRashNaklData")).toDate(), day(5));

    // Setting the text does not emit textEdited, so the signal is emitted by hand; the search for
    // "h" lands on the H7 row.
    page->searchBox()->setText(QStringLiteral("h"));
    emit page->searchBox()->textEdited(QStringLiteral("h"));
    EXPECT_EQ(grid->currentRow(), 0);

    // Two transport units are added to note 0001, and they show as a third line.
    page->transportCount()->setValue(2);
    page->transportButton()->click();
    EXPECT_EQ(units(QStringLiteral("GROUPCODE = 'TRANSP-RASH' AND RASH_NAKL_NUM = '0001'")), 2);
    ASSERT_EQ(grid->rowCount(), 3);

    page->setCurrentRow(1); // W712; the transport line sorts last
    // A double click sends the W712 line to payment through the mark hook, in PayLine mode. That
    // moves two units to T and leaves the lamp and the two transport units at K.
    emit grid->cellDoubleClicked(1, 0);
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].mode, StockMarking::Mode::PayLine);
    EXPECT_EQ(states(motor), QStringLiteral("TTKKK"));
    page->setCurrentRow(0);
    // Sending the H7 row's whole note to payment moves the remaining three units, which empties
    // the grid and disables the return action.
    page->action(QStringLiteral("actionPoluchenoAddToPayRN"))->trigger();
    EXPECT_EQ(states(motor), QStringLiteral("TTTTT"));
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(page->action(QStringLiteral("actionPoluchenoReturn"))->isEnabled());
}

TEST_P(SalesRoadPagesTest, AReturnOnReceivedAsksAndTakesTheLineBackToStock)
{
    auto page = open<ReceivedPage>();
    // The first question is declined, so nothing comes back. The second is accepted, and the
    // current line's two units leave the client, which leaves one K unit and one line.
    dialogs.answer = false;
    page->action(QStringLiteral("actionPoluchenoReturn"))->trigger();
    EXPECT_EQ(states(motor), QStringLiteral("KKK"));
    dialogs.answer = true;
    page->action(QStringLiteral("actionPoluchenoReturn"))->trigger();
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(states(motor), QStringLiteral("K"));
    EXPECT_EQ(page->grid()->rowCount(), 1);
}

TEST_P(SalesRoadPagesTest, ToPayShowsTheTotalsAndPaysTheBasketInCash)
{
    // The payment basket is filled directly with all three units of note 0001.
    StockMarking::Selection s{StockMarking::Mode::PayNote, motor};
    s.note = note.number;
    s.issued = note.issued;
    StockMarking::move(store(), s, filters + lamp);
    auto page = open<ToPayPage>();
    EXPECT_EQ(page->grid()->rowCount(), 3);
    // 2 × 108.315 + 15.50 = 232.13 without VAT; with 20 % that is 278.556, shown as 278,56.
    EXPECT_EQ(page->totalEdit()->text(), QStringLiteral("232,13 грн."));
    EXPECT_EQ(page->totalWithVatEdit()->text(), QStringLiteral("278,56 грн."));
    // A filter's price 108.315 as money, to the kopeck, on the right of its column.
    const QTableWidgetItem *price = page->grid()->item(0, 2);
    EXPECT_EQ(price->text(), QStringLiteral("108,32 грн."));
    EXPECT_EQ(price->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(page->dateEdit()->date(), day(20));

    // The last row is returned before paying, so the two units still in the basket are paid in
    // cash and the returned one stays at K. The first cheque takes number 0001.
    page->setCurrentRow(2);
    page->action(QStringLiteral("actionToPayReturn"))->trigger();
    EXPECT_EQ(page->grid()->rowCount(), 2);
    page->action(QStringLiteral("actionToPayNalom"))->trigger();
    EXPECT_EQ(dialogs.infos, QStringList{QStringLiteral("Номер чека: 0001")});
    EXPECT_EQ(states(motor), QStringLiteral("NNK"));
    EXPECT_EQ(page->grid()->rowCount(), 0);
    EXPECT_FALSE(page->action(QStringLiteral("actionToPayNalom"))->isEnabled());
}

TEST_P(SalesRoadPagesTest, PaidPagesShowReturnsInRedAndLetOnlyTheDirectorCancel)
{
    StockMarking::Selection s{StockMarking::Mode::PayNote, motor};
    s.note = note.number;
    s.issued = note.issued;
    StockMarking::move(store(), s, filters + lamp);
    // The W712 and H7 units are paid in cash on day 7 and the lamp is refunded on day 9, so the
    // paid page carries a refund row.
    const Payment p = ClientPayments::payCash(store(), manager(), motor, filters + lamp, day(7));
    ClientReturns::returnCash(store(), manager(), motor, p.cheque, QStringLiteral("H7"),
                              [](const QString &) { return true; }, day(9));
    auto page = open<CashPaidPage>();
    ASSERT_EQ(page->grid()->rowCount(), 3); // W712 and H7 paid on 07.12, the H7 refund of 09.12
    EXPECT_EQ(page->grid()->item(2, 0)->foreground().color(), QColor(Qt::red));
    // A manager may print the cheque of a paid line but not cancel the payment.
    EXPECT_FALSE(page->action(QStringLiteral("actionOplochenoReturn"))->isEnabled());
    page->setCurrentRow(1);
    EXPECT_EQ(page->grid()->item(1, 1)->text(), QStringLiteral("W712"));
    EXPECT_TRUE(page->action(QStringLiteral("actionOplochenoCheque"))->isEnabled());
    EXPECT_FALSE(page->action(QStringLiteral("actionOplochenoDelete"))->isEnabled());
    page->action(QStringLiteral("actionOplochenoCheque"))->trigger();
    EXPECT_EQ(printedKeys.value(QStringLiteral("sChequeNr")).toString(), p.cheque);
    EXPECT_EQ(printedKeys.value(QStringLiteral("dOplCl")).toDate(), day(7));

    // The context reads user at call time, so this second page acts as the director.
    user = director();
    auto asDirector = open<CashPaidPage>();
    asDirector->setCurrentRow(1);
    ASSERT_TRUE(asDirector->action(QStringLiteral("actionOplochenoDelete"))->isEnabled());
    // Cancelling the W712 payment brings its two units back to K.
    asDirector->action(QStringLiteral("actionOplochenoDelete"))->trigger();
    EXPECT_EQ(states(motor), QStringLiteral("KKNY"));
    // The lamp was refunded after payment, so cancelling its payment is refused with a warning.
    asDirector->setCurrentRow(0); // the paid lamp, which came back: refused
    asDirector->action(QStringLiteral("actionOplochenoDelete"))->trigger();
    EXPECT_EQ(dialogs.warnings, QStringList{ClientPayments::cancelRefusedReturned()});
}

TEST_P(SalesRoadPagesTest, TheMarkingWindowMovesOneUnitAndStaysOpenOrAllAndCloses)
{
    // All of Мотор's units are put back to R, so both filters of order 11 can be marked for
    // hand-over.
    SqlQuery(store(), QStringLiteral("UPDATE skltovar SET STATE = 'R' WHERE CLIENT_NR = :c"))
        .bind(QStringLiteral("c"), motor)
        .exec();
    StockMarking::Selection s{StockMarking::Mode::Receive, motor, 11, orderDate, QStringLiteral("W712")};
    TformSklMark dialog(*ctx, s);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавление в корзину для выдачи"));
    EXPECT_EQ(dialog.addAction()->objectName(), QStringLiteral("actionAddToReceive"));
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    // One add moves one unit to B, and the window stays open on the unit that is left.
    dialog.addAction()->trigger();
    EXPECT_EQ(dialog.grid()->rowCount(), 1);
    EXPECT_EQ(stateOf(filters[0]), QStringLiteral("B"));

    // Another workstation takes the last unit meanwhile: the window says so and shows what is left.
    SqlQuery(store(), QStringLiteral("UPDATE skltovar SET STATE = 'B' WHERE RECNO = :r"))
        .bind(QStringLiteral("r"), filters[1])
        .exec();
    // The listed unit is already B, so the whole add is refused with the stale-list warning, and
    // the window reloads to show nothing left.
    dialog.addAllAction()->trigger();
    EXPECT_EQ(dialogs.warnings, QStringList{UnitTransitions::staleListRefusal()});
    EXPECT_EQ(dialog.grid()->rowCount(), 0);

    auto page = open<ToReceivePage>();
    ASSERT_EQ(page->grid()->rowCount(), 1);
    // Column 5 holds the line's unit count. Issuing the basket makes both filters K while the lamp
    // stays R.
    EXPECT_EQ(page->grid()->item(0, 5)->text(), QStringLiteral("2"));
    page->action(QStringLiteral("actionToReceiveVydat"))->trigger();
    EXPECT_EQ(states(motor), QStringLiteral("KKR"));
    EXPECT_EQ(page->grid()->rowCount(), 0);
}

TEST_P(SalesRoadPagesTest, GridsFitTheirContentButKeepAWidthTheUserSet)
{
    auto page = open<ReceivedPage>();
    QTableWidget *grid = page->grid();
    // The item text column is fitted to the content, so it is at least as wide as the longest part
    // name.
    const int fitted = grid->columnWidth(3);
    EXPECT_GE(fitted, grid->fontMetrics().horizontalAdvance(QStringLiteral("Деталь W712")));
    // resizeSection stands for a drag of the header, and the reload must keep that width.
    grid->horizontalHeader()->resizeSection(2, 300); // as a drag of the header does
    page->reload();
    EXPECT_EQ(grid->columnWidth(2), 300);
    EXPECT_EQ(grid->columnWidth(3), fitted);
}

TEST_P(SalesRoadPagesTest, TheWiringPutsTheSixPagesIntoTheClientWindow)
{
    ReportProject project;
    TformClients window(store(), dialogs, client, manager(), db().home().reportsDir());
    // The wiring replaces the six placeholder pages. Its context is held in a variable until the
    // test ends, after the pages are used.
    const std::unique_ptr<SalesRoadContext> wired = installSalesRoad(window, store(), dialogs, client, project);
    for (const char *title : {"К получению", "Получено", "К оплате", "Оплочено (Б/Н)", "Оплочено (Нал)", "Возвраты"})
        EXPECT_FALSE(window.isPlaceholder(QString::fromUtf8(title))) << title;
    window.show();
    client.setId(motor); // the directory page may have made its first row current
    // The tab is found by its title, not by a fixed index.
    window.tabs()->setCurrentIndex(int(TformClients::pageTitles().indexOf(QStringLiteral("Получено"))));
    auto *received = qobject_cast<ReceivedPage *>(window.tabs()->currentWidget());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->grid()->rowCount(), 2);
}

TEST_P(SalesRoadPagesTest, TheOrderPageIssuesEverythingReservedAndMarksALineForHandOver)
{
    // The units from SetUp were already issued, so the two new orders, 14 and 15, make the only
    // reserved lines.
    const QList<qint64> more = reserve(motor, 14, orderDate, QStringLiteral("GDB1330"), 2, QStringLiteral("800"));
    const QList<qint64> last = reserve(motor, 15, orderDate, QStringLiteral("H4"), 1, QStringLiteral("20"));
    ClientsContext orders{store(), dialogs, client, manager(), db().home().reportsDir(), {}};
    ClientsOrdersPage page(orders, nullptr);
    page.setToday(day(20));
    page.wireHandOver(*ctx);
    page.show();
    page.reload();
    ASSERT_EQ(page.model()->rowCount(), 2);
    int pads = 0;
    // The line order is not assumed; the loop looks for the GDB1330 row, and the assertion stops
    // the test if neither row matches.
    while (pads < 2 && page.model()->lines()[pads].partNumber != QStringLiteral("GDB1330"))
        ++pads;
    ASSERT_LT(pads, 2);
    page.grid()->setCurrentIndex(page.model()->index(pads, 0));
    ASSERT_TRUE(page.action(QStringLiteral("actionOrderVydatSelected"))->isEnabled());
    // Handing over the selected line goes through the mark hook in Receive mode, so both pads move
    // to B.
    page.action(QStringLiteral("actionOrderVydatSelected"))->trigger();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].mode, StockMarking::Mode::Receive);
    EXPECT_EQ(stateOf(more[0]), QStringLiteral("B"));
    EXPECT_EQ(stateOf(more[1]), QStringLiteral("B"));

    // Issuing everything reserved puts the H4 unit on a new note, 0002 after SetUp's 0001,
    // received today. The pads stay in the hand-over basket.
    page.action(QStringLiteral("actionOrderVydat"))->trigger();
    EXPECT_EQ(stateOf(last[0]), QStringLiteral("K"));
    EXPECT_EQ(textOf(last[0], QStringLiteral("RASH_NAKL_NUM")), QStringLiteral("0002"));
    EXPECT_EQ(dateOf(last[0], QStringLiteral("D_POLUCHENIA_CL")), day(20));
    EXPECT_EQ(stateOf(more[0]), QStringLiteral("B")); // the hand-over basket is issued from its own page
}

INSTANTIATE_ENGINES(SalesRoadPagesTest);
