/*
 * Drives the incoming-invoice window through its actions and fields, checking which actions are
 * enabled, what warnings appear and what gets stored. SetUp replaces printing, file opening and
 * today's date with hooks. They record into printed and opened and return 2 March 2026, so output
 * can be checked without outside programs. Warnings go to the recording dialogs object, which the
 * tests read and clear between steps. The window runs as the accountant with 20% VAT.
 */
#include "InvoiceFixture.h"

#include "purchasing/ui/TformBuh.h"
#include "shell/Regional.h"
#include "support/RecordingDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

class TformBuhTest : public InvoiceTest
{
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // When the base fixture skipped this engine there is no store to build the window over.
        if (IsSkipped())
            return;
        TformBuh::Hooks hooks;
        hooks.print = [this](const InvoiceKey &k) { printed << k.displayed(); };
        hooks.openFile = [this](const QString &path) { opened << path; };
        hooks.today = [] { return QDate(2026, 3, 2); };
        window = std::make_unique<TformBuh>(store(), dialogs, db().home().importDir(), db().home().reportsDir(), hooks);
        window->setUser(accountant());
        window->setVatPercent(20);
        window->show();
    }
    void TearDown() override
    {
        // The window, built over the store, is destroyed before the base fixture tears down.
        window.reset();
        InvoiceTest::TearDown();
    }
    // Typing followed by Return is what makes the window react to a field, such as listing a
    // part's groups; the later setText on the part shows that a change without Return goes
    // unchecked.
    void enter(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Opens a new header, picks supplier AVT by its item data, sets supplier number and transport
    // 10, then saves. The filter must already name a type, or the add action stays disabled.
    void saveHeader(const QString &supplierNumber)
    {
        window->actionBuhPrihodNaklAdd->trigger();
        window->comboSupplier->setCurrentIndex(window->comboSupplier->findData(QStringLiteral("AVT")));
        window->editSupplierNumber->setText(supplierNumber);
        window->editTransport->setText(QStringLiteral("10"));
        window->actionBuhPrihodNaklPost->trigger();
    }

    RecordingDialogs dialogs;
    QStringList printed, opened;
    std::unique_ptr<TformBuh> window;
};

TEST_P(TformBuhTest, AnInvoiceIsEnteredLineByLineWithTheWindowsRules)
{
    // With "Все" there is no type for a new invoice.
    EXPECT_FALSE(window->actionBuhPrihodNaklAdd->isEnabled());
    EXPECT_FALSE(window->actionBuhPrihodNaklEdit->isEnabled());
    // Choosing ПР gives new invoices a type, so adding becomes possible.
    window->comboboxBuhPrihodNaklFilter->setCurrentText(QStringLiteral("ПР"));
    EXPECT_TRUE(window->actionBuhPrihodNaklAdd->isEnabled());

    saveHeader(QStringLiteral("A-1"));
    ASSERT_EQ(dialogs.warnings, QStringList());
    EXPECT_FALSE(window->panelHeader->isEnabled());
    ASSERT_TRUE(window->currentInvoice());
    EXPECT_EQ(window->currentInvoice()->displayed(), QStringLiteral("ПР26-0001"));

    // The same supplier number on the same date: refused, the header stays in edit.
    saveHeader(QStringLiteral("A-1"));
    EXPECT_EQ(dialogs.warnings, QStringList{IncomingInvoices::duplicateText(QStringLiteral("A-1"), QDate(2026, 3, 2))});
    EXPECT_TRUE(window->actionBuhPrihodNaklPost->isEnabled());
    window->actionBuhPrihodNaklCancel->trigger();
    dialogs.warnings.clear();

    // A line: the typed part is upper-cased, Enter lists its groups, the price gets its VAT.
    const qint64 waiting = unit("W", "OC90", "FLT2", motor);
    window->actionBuhPrihodNaklTovarAdd->trigger();
    EXPECT_FALSE(window->actionBuhPrihodNaklTovarAdd->isEnabled());
    enter(window->editPart, QStringLiteral("oc90"));
    EXPECT_EQ(window->editPart->text(), QStringLiteral("OC90"));
    // OC90 has two groups in the price list, and row 1 is the one chosen.
    ASSERT_EQ(window->gridPrice->model()->rowCount(), 2);
    window->gridPrice->selectRow(1);
    enter(window->editCount, QStringLiteral("2"));
    enter(window->editPrice, QStringLiteral("100"));
    // A price of 100 plus 20% VAT shows as 120,00.
    EXPECT_EQ(window->editPriceVat->text(), QStringLiteral("120,00"));
    // 120.00 against the list's 95.00.
    EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Разница между входной и прайсовой ценой\rбольше 5% не в нашу пользу!")});
    window->actionBuhPrihodNaklTovarPost->trigger();
    EXPECT_EQ(window->gridLines->model()->rowCount(), 1);
    EXPECT_EQ(units(QStringLiteral("RECNO = %1").arg(waiting)),
              QStringList{QStringLiteral("%1:R:AVT:100.00:0001:2026-03-02").arg(waiting)});
    EXPECT_EQ(window->labelTotal->text(), Regional::formatCurrency(money("252")));

    // A part typed after the group was picked does not pass with that group.
    window->actionBuhPrihodNaklTovarAdd->trigger();
    enter(window->editPart, QStringLiteral("GDB1330"));
    // The part is changed without Return, so it no longer matches the chosen group and posting is
    // refused.
    window->editPart->setText(QStringLiteral("OC90"));
    enter(window->editCount, QStringLiteral("1"));
    window->editPrice->setText(QStringLiteral("1"));
    dialogs.warnings.clear();
    window->actionBuhPrihodNaklTovarPost->trigger();
    EXPECT_EQ(dialogs.warnings, QStringList{IncomingInvoices::notInPriceText()});
    window->actionBuhPrihodNaklTovarCancel->trigger();
    EXPECT_EQ(window->gridLines->model()->rowCount(), 1);

    // The reserved unit went to the client: the line can no longer be deleted.
    store().execute(QStringLiteral("UPDATE skltovar SET STATE = 'K' WHERE RECNO = %1").arg(waiting));
    window->gridLines->selectRow(0);
    dialogs.warnings.clear();
    window->actionBuhPrihodNaklTovarDelete->trigger();
    EXPECT_EQ(dialogs.warnings, QStringList{IncomingInvoices::notOnStockText()});

    // The Excel action writes a real file and hands its path to the openFile hook; printing hands
    // the current invoice key to the print hook.
    window->actionBuhPrihodNaklExcel->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).isFile());
    window->actionBuhPrihodNaklPrint->trigger();
    EXPECT_EQ(printed, QStringList{QStringLiteral("ПР26-0001")});
}

// A new invoice showed the previous invoice's goods and no total, and the header two dates.
TEST_P(TformBuhTest, ANewInvoiceStartsWithNoGoodsANoughtTotalAndOneDate)
{
    // A stored invoice from 20 February with one line sits under the cursor once the ПР filter is
    // set.
    post(addInvoice("A-7", QDate(2026, 2, 20)), "OC90", "FLT", 2, "90");
    window->comboboxBuhPrihodNaklFilter->setCurrentText(QStringLiteral("ПР"));
    ASSERT_EQ(window->gridLines->model()->rowCount(), 1);
    EXPECT_EQ(window->panelHeader->findChildren<QDateEdit *>().size(), 1);
    // While nothing is edited the one date field shows the date of the invoice under the cursor.
    EXPECT_EQ(window->datePicker->date(), QDate(2026, 2, 20));

    window->actionBuhPrihodNaklAdd->trigger();
    // Adding clears the lines grid, shows today's date from the hook and shows a zero total in
    // both labels.
    EXPECT_EQ(window->gridLines->model()->rowCount(), 0);
    EXPECT_EQ(window->datePicker->date(), QDate(2026, 3, 2));
    EXPECT_EQ(window->labelTotal->text(), Regional::formatCurrency(Money()));
    EXPECT_TRUE(window->labelTotal->text().startsWith(QStringLiteral("0,00")))
        << window->labelTotal->text().toStdString();
    EXPECT_EQ(window->labelGoods->text(), window->labelTotal->text());

    // Cancelling goes back to the earlier invoice and its line.
    window->actionBuhPrihodNaklCancel->trigger();
    EXPECT_EQ(window->gridLines->model()->rowCount(), 1);
}

INSTANTIATE_ENGINES(TformBuhTest);
