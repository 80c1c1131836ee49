/*
 * Drives ClientsOrdersPage, the window over a client's order lines, by triggering its named
 * actions, with FakeDialogs recording warnings and questions and giving back a set answer. SetUp
 * points a ClientsContext at the store, the dialogs, the current client motor and the manager,
 * then builds the page with a close action and pins its date to the fixture's today so that
 * delivery colours do not depend on the clock. The tests read foreground colours from the model,
 * enabled states and action texts, the report and keys passed to a replaced print callback, and
 * the current line as the search box and next button move it.
 */
#include "OrdersFixture.h"

#include "sales/ClientOrders.h"
#include "sales/CurrentClient.h"
#include "sales/ui/ClientsOrdersPage.h"

#include <QAction>
#include <QBrush>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

class ClientsOrdersPageTest : public OrdersTest
{
protected:
    // Returns early when the base SetUp skipped the engine, so no page is built.
    void SetUp() override
    {
        OrdersTest::SetUp();
        if (IsSkipped())
            return;
        client.setId(motor);
        // The page is handed *ctx, so ctx has to exist for as long as the page does.
        ctx = std::make_unique<ClientsContext>(ClientsContext{store(), dialogs, client, manager(), QString(), {}});
        page = std::make_unique<ClientsOrdersPage>(*ctx, &close);
        page->setToday(today);
    }
    // Foreground colour of column 0 in the given row, as the page's model reports it.
    QColor colour(int row) { return page->model()->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color(); }

    FakeDialogs dialogs;
    CurrentClient client;
    QAction close;
    // Declared before page, so ctx is destroyed after the page that uses it.
    std::unique_ptr<ClientsContext> ctx;
    std::unique_ptr<ClientsOrdersPage> page;
};

TEST_P(ClientsOrdersPageTest, TheBasketBecomesColouredLinesThatPrintAndDelete)
{
    stockUnit(QStringLiteral("AVT"), QStringLiteral("W712"), QStringLiteral("FILTERS"));
    // An issued unit whose payment is due yesterday: the order warns and goes on.
    const qint64 k = stockUnit(QStringLiteral("AVT"), QStringLiteral("X2"), QStringLiteral("G"), QStringLiteral("K"));
    // A payment due before today makes the client overdue.
    store().execute(QStringLiteral("UPDATE skltovar SET CLIENT_NR = %1, D_OPLATY_CL_ORIENTIR = '2026-12-01' WHERE RECNO = %2")
                        .arg(motor).arg(k));
    PreorderBasket::add(store(), manager(), filter10(), 2);
    page->reload();
    // With no order lines yet, the delete action is disabled.
    EXPECT_FALSE(page->action(QStringLiteral("actionOrderDelete"))->isEnabled());

    // Placing the order shows the overdue warning once and still goes on.
    page->action(QStringLiteral("actionOrderAdd"))->trigger();
    EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("У клиента просрочена оплата товара!")});
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(colour(0), QColor(128, 0, 0)); // reserved
    EXPECT_EQ(colour(1), QColor(Qt::blue));  // to be ordered
    EXPECT_TRUE(page->action(QStringLiteral("actionOrderDelete"))->isEnabled());
    EXPECT_FALSE(page->action(QStringLiteral("actionOrderVydatSelected"))->isEnabled());
    EXPECT_EQ(page->action(QStringLiteral("actionOrderVydat"))->text(), QStringLiteral("Выдать всё"));

    QString printed;
    QVariantMap keys;
    // Replaces printing with a capture of the report name and its keys.
    page->setPrint([&](QWidget *, const QString &report, const QVariantMap &k) {
        printed = report;
        keys = k;
    });
    page->action(QStringLiteral("actionOrderSchet"))->trigger();
    EXPECT_EQ(printed, QStringLiteral("InvoiceD"));
    EXPECT_EQ(keys.value(QStringLiteral("iClientID")).toLongLong(), motor);
    // The keys come from the current line.
    EXPECT_EQ(keys.value(QStringLiteral("iOrderNr")).toLongLong(), page->currentLine()->orderNr);
    EXPECT_EQ(keys.value(QStringLiteral("iOrderDt")).toDate(), today);
    page->action(QStringLiteral("actionOrderZakaz"))->trigger();
    EXPECT_EQ(printed, QStringLiteral("OrderD"));

    // Selects the to-be-ordered line; a declined question keeps both rows, and an accepted one
    // removes it.
    page->grid()->setCurrentIndex(page->model()->index(1, 0));
    dialogs.answer = false;
    page->action(QStringLiteral("actionOrderDelete"))->trigger();
    EXPECT_EQ(page->model()->rowCount(), 2);
    dialogs.answer = true;
    page->action(QStringLiteral("actionOrderDelete"))->trigger();
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->currentLine()->state, QStringLiteral("R"));
    // Two questions were asked, one for each delete attempt.
    EXPECT_EQ(dialogs.questions.size(), 2);
}

TEST_P(ClientsOrdersPageTest, SearchFindsByPartNumberPrefixAndMovesOn)
{
    const QDate past = today.addDays(-3);
    int i = 0;
    // Binary order: A100, B200, C300, b250.
    for (const char *part : {"A100", "B200", "b250", "C300"}) {
        const qint64 u = stockUnit(QStringLiteral("AVT"), QString::fromLatin1(part), QStringLiteral("G"), QStringLiteral("W"));
        store().execute(QStringLiteral("UPDATE skltovar SET CLIENT_NR = %1, ORDER_NR = 5, ORDER_DATA = '2026-11-20', "
                                       "D_POSTAVKI_ORIENTIR = '%2' WHERE RECNO = %3")
                            .arg(motor)
                            .arg((i++ % 2 ? today : past).toString(Qt::ISODate))
                            .arg(u));
    }
    page->reload();
    ASSERT_EQ(page->model()->rowCount(), 4);
    // Row 0 is A100, which is overdue, so it is red; row 1 is B200, due today, and has no colour.
    EXPECT_EQ(colour(0), QColor(Qt::red)); // delivery overdue
    EXPECT_FALSE(page->model()->index(1, 0).data(Qt::ForegroundRole).isValid());

    // Prefix search ignores case: "b2" lands on B200 first, and next moves on to b250.
    page->searchBox()->setText(QStringLiteral("b2"));
    EXPECT_EQ(page->currentLine()->partNumber, QStringLiteral("B200"));
    page->nextButton()->click();
    EXPECT_EQ(page->currentLine()->partNumber, QStringLiteral("b250"));
    page->nextButton()->click(); // no further match: stays
    EXPECT_EQ(page->currentLine()->partNumber, QStringLiteral("b250"));
    // A new text searches again and lands on C300.
    page->searchBox()->setText(QStringLiteral("c"));
    EXPECT_EQ(page->currentLine()->partNumber, QStringLiteral("C300"));
}

INSTANTIATE_ENGINES(ClientsOrdersPageTest);
