/*
 * Exercises three purchasing book windows against the store that BooksTest seeds: the return-note
 * window, supplier payments and the expense chart. Prints, balloons and dialogs go into the
 * fixture's lists instead of being shown, so each test triggers actions and checks both the
 * widgets and the stored rows. The last test also checks the expense window's type and its Esc
 * handling.
 */
#include "BooksFixture.h"

#include "purchasing/Expenses.h"
#include "purchasing/SupplierPayments.h"
#include "purchasing/ui/BookDocumentsPanel.h"
#include "purchasing/ui/TformBuhRashod.h"
#include "purchasing/ui/TformOplPostav.h"
#include "purchasing/ui/TformVozv.h"
#include "reporting/ui/ReportRunner.h"
#include "shell/ui/WindowManners.h"
#include "store/RowWriter.h"
#include "support/RecordingDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

class BookWindowsTest : public BooksTest
{
protected:
    // Returns early when the base fixture skipped the test, so no report runner is built then.
    void SetUp() override
    {
        BooksTest::SetUp();
        if (IsSkipped())
            return;
        ReportEnvironment env;
        env.store = &store();
        env.reportsDir = db().home().reportsDir();
        runner = std::make_unique<ReportRunner>(env, dialogs);
    }

    // Records each print as the report name, a space, and the cNum and cDocNum keys run together,
    // giving "VozvNakl 0001" for the first return note.
    TformVozv::Printer printer()
    {
        return [this](const QString &report, const QVariantMap &keys) {
            printed << report + QLatin1Char(' ') + keys.value(QStringLiteral("cNum")).toString()
                           + keys.value(QStringLiteral("cDocNum")).toString();
        };
    }

    // dialogs records warnings and questions and answers each question with its answer flag;
    // printed and balloons collect what printer() and the balloon hooks receive.
    RecordingDialogs dialogs;
    std::unique_ptr<ReportRunner> runner;
    QStringList printed, balloons;
};

} // namespace

TEST_P(BookWindowsTest, AReturnNoteIsMadeFilledEmptiedAndDeletedInTheWindow)
{
    // Two units of part F1 from AVT at 10.00 and 12.00; their sum, 22, becomes the note's net once
    // both are added.
    const qint64 a = unit("AVT", "F1", "10.00"), b = unit("AVT", "F1", "12.00");
    TformVozv w(store(), dialogs, db().home().reportsDir(), printer());
    w.setUser(accountant());
    w.setBalloonFunction([this](const QString &text, QWidget *) { balloons << text; });
    QString opened;
    w.setFileOpener([&opened](const QString &path) { opened = path; });
    w.refresh();

    EXPECT_FALSE(w.actionBuhVozvNaklAdd->isEnabled()); // "Все" names no type
    w.comboboxBuhVozvNaklFilter->setCurrentText(QStringLiteral("ВН"));
    ASSERT_TRUE(w.actionBuhVozvNaklAdd->isEnabled());
    w.actionBuhVozvNaklAdd->trigger();
    EXPECT_TRUE(w.headerPanel->isVisibleTo(&w));
    w.datePicker->setDate(day(5));
    // Posting the new header creates the note, numbered from its type, the date's two-digit year
    // and a counter.
    w.actionBuhVozvNaklPost->trigger();
    ASSERT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.join(' ').toStdString();
    ASSERT_TRUE(w.currentNote());
    EXPECT_EQ(w.currentNote()->key.displayed(), QStringLiteral("ВН26-0001"));

    // An unknown part finds no stock and only raises a balloon.
    w.partEdit->setText(QStringLiteral("F9"));
    w.findUnits();
    EXPECT_EQ(balloons, QStringList{QStringLiteral("Товар на складе не найден!")});
    w.partEdit->setText(QStringLiteral("F1"));
    w.findUnits();
    EXPECT_EQ(w.unitsGrid->model()->rowCount(), 2);
    // Adding all moves both units from the stock grid into the note and marks them X.
    w.actionBuhVozvTovarAddAll->trigger();
    EXPECT_EQ(w.goodsGrid->model()->rowCount(), 2);
    EXPECT_EQ(w.unitsGrid->model()->rowCount(), 0);
    EXPECT_EQ(w.currentNote()->net, Money::fromInt(22));
    EXPECT_EQ(unitState(a), QStringLiteral("X"));

    // Editing shows the note's own date, so saving the VAT keeps the note where it was.
    w.datePicker->setDate(day(20));
    w.actionBuhVozvNaklEdit->trigger();
    EXPECT_EQ(w.datePicker->date(), day(5));
    w.vatEdit->setText(QStringLiteral("4.00"));
    w.actionBuhVozvNaklPost->trigger();
    EXPECT_EQ(w.currentNote()->key.date, day(5));
    EXPECT_EQ(w.currentNote()->vat, Money::fromInt(4));

    w.actionBuhVozvNaklPrint->trigger();
    EXPECT_EQ(printed, QStringList{QStringLiteral("VozvNakl 0001")});
    w.actionBuhVozvNaklExcel->trigger();
    EXPECT_EQ(QFileInfo(opened).fileName(), QStringLiteral("vozvnakl.txt"));

    // A note that still holds goods cannot be deleted; the balloon asks to remove the goods first.
    w.actionBuhVozvNaklDelete->trigger();
    EXPECT_EQ(balloons.last(), QStringLiteral("Сначала необходимо удалить весь товар из накладной!"));
    dialogs.answer = true;
    // Each delete asks first, now answered yes; the loop stops after three tries so the test ends
    // even if a delete removes nothing.
    for (int i = 0; i < 3 && w.goodsGrid->model()->rowCount() > 0; ++i)
        w.actionBuhVozvTovarDelete->trigger();
    EXPECT_EQ(w.goodsGrid->model()->rowCount(), 0);
    // Removed units go back to stock as S, and the net returns to an empty Money().
    EXPECT_EQ(unitState(b), QStringLiteral("S"));
    EXPECT_EQ(w.currentNote()->net, Money());
    w.actionBuhVozvNaklDelete->trigger();
    EXPECT_FALSE(w.currentNote());
    EXPECT_EQ(count(store(), QStringLiteral("vozvnakl")), 0);
}

TEST_P(BookWindowsTest, PaymentsAreAddedForTheChosenSupplierWithTheTypeOfTheFilter)
{
    TformOplPostav w(store(), dialogs, *runner, printer());
    w.setUser(accountant());
    w.setBalloonFunction([this](const QString &text, QWidget *) { balloons << text; });
    w.loadSuppliers();
    EXPECT_EQ(w.supplierList()->topLevelItemCount(), 2);

    // Printing and adding both need a chosen supplier: printing answers with a balloon, and adding
    // answers with a warning and opens no editor.
    w.actionOplPostavPrn1->trigger();
    EXPECT_EQ(balloons, QStringList{QStringLiteral("Выберите поставщика !")});
    BookDocumentsPanel *p = w.payments();
    p->actionAdd()->trigger();
    EXPECT_FALSE(p->editing());
    EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Выберите поставщика !")});
    dialogs.warnings.clear();

    ASSERT_TRUE(w.selectSupplier(QStringLiteral("ELT")));
    // A new document takes its type from the panel's filter.
    p->filter()->setCurrentText(QStringLiteral("ОН"));
    p->actionAdd()->trigger();
    ASSERT_TRUE(p->editing());
    EXPECT_EQ(p->typeEdit()->currentText(), QStringLiteral("ОН"));
    // A negative amount is refused with exactly one warning.
    p->amountEdit()->setText(QStringLiteral("-5"));
    p->actionPost()->trigger();
    EXPECT_TRUE(p->editing()); // refused, the editor keeps what was typed
    EXPECT_EQ(dialogs.warnings.size(), 1);
    p->amountEdit()->setText(QStringLiteral("50,50"));
    p->noteEdit()->setText(QStringLiteral("касса"));
    p->actionPost()->trigger();
    ASSERT_FALSE(p->editing());
    ASSERT_TRUE(p->currentDocument());
    // No date was set, so the number uses the current date's two-digit year and counter 0001.
    EXPECT_EQ(p->currentDocument()->displayed(), QDate::currentDate().toString(QStringLiteral("ОНyy-0001")));
    EXPECT_EQ(p->currentDocument()->owner, QStringList{QStringLiteral("ELT")});

    w.actionOplPostavPrn2->trigger();
    EXPECT_EQ(printed, QStringList{QStringLiteral("OplNakl 0001")});

    // Delete asks first: no keeps the row, yes removes it.
    dialogs.answer = false;
    p->actionDelete()->trigger();
    EXPECT_EQ(p->grid()->model()->rowCount(), 1);
    dialogs.answer = true;
    p->actionDelete()->trigger();
    EXPECT_EQ(p->grid()->model()->rowCount(), 0);
}

TEST_P(BookWindowsTest, TheExpenseTreeSendsDocumentsToTheItemChosenNotToItsNamesake)
{
    // Two nodes each hold an item 01 named Прочие. Each node's 00 row forms the top-level item,
    // which gives two top-level items.
    for (const auto &r : {QStringList{"1", "00", "Аренда"}, QStringList{"1", "01", "Прочие"},
                          QStringList{"2", "00", "Зарплата"}, QStringList{"2", "01", "Прочие"}})
        RowWriter::insert(store(), QStringLiteral("statrashod"),
                          {{QStringLiteral("NODE"), r[0]}, {QStringLiteral("ID"), r[1]}, {QStringLiteral("NAME"), r[2]}});
    TformBuhRashod w(store(), dialogs, *runner);
    w.setUser(accountant());
    w.loadChart();
    ASSERT_EQ(w.tree()->topLevelItemCount(), 2);
    // child(0) of the second top-level item is node 2's item 01, as the owner of the posted
    // document below shows.
    w.tree()->setCurrentItem(w.tree()->topLevelItem(1)->child(0));
    ASSERT_TRUE(w.item());
    EXPECT_EQ(w.item()->node, QStringLiteral("2"));

    BookDocumentsPanel *p = w.documents();
    p->actionAdd()->trigger();
    // New expense documents default to type РР, and the type can be changed before posting.
    EXPECT_EQ(p->typeEdit()->currentText(), QStringLiteral("РР"));
    p->typeEdit()->setCurrentText(QStringLiteral("РН"));
    p->amountEdit()->setText(QStringLiteral("100"));
    p->actionPost()->trigger();
    ASSERT_FALSE(p->editing()) << dialogs.warnings.join(' ').toStdString();
    EXPECT_EQ(p->currentDocument()->owner, (QStringList{QStringLiteral("2"), QStringLiteral("01")}));
    EXPECT_EQ(p->currentDocument()->type, QStringLiteral("РН"));

    // Node 1's Прочие, the namesake, shows no documents; selecting node 2's item 01 by node and ID
    // shows the one posted.
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0)->child(0));
    EXPECT_EQ(p->grid()->model()->rowCount(), 0);
    EXPECT_TRUE(w.selectItem(QStringLiteral("2"), QStringLiteral("01")));
    EXPECT_EQ(p->grid()->model()->rowCount(), 1);
}

// The window opened in the corner over the main menu, fell behind the main window and ignored Esc.
TEST_P(BookWindowsTest, TheExpenseWindowStaysOverTheMainWindowAndEscClosesItAskingWhileADocumentIsEdited)
{
    RowWriter::insert(store(), QStringLiteral("statrashod"),
                      {{QStringLiteral("NODE"), QStringLiteral("1")},
                       {QStringLiteral("ID"), QStringLiteral("00")},
                       {QStringLiteral("NAME"), QStringLiteral("Аренда")}});
    QWidget main;
    main.show();
    TformBuhRashod w(store(), dialogs, *runner, &main);
    w.setUser(accountant());
    w.loadChart();
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    // A dialog-type window belongs to its parent: the window manager keeps it in front of it.
    EXPECT_EQ(w.windowType(), Qt::Dialog);
    // Shows the window and waits until it is active, so key clicks reach its focus widget.
    const auto open = [&] {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    };
    // Esc goes to whichever widget has focus, as a real key press would.
    const auto esc = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };

    ASSERT_TRUE(open());
    // With nothing being edited, Esc closes the window without asking.
    esc();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.questions.isEmpty());

    ASSERT_TRUE(open());
    BookDocumentsPanel *p = w.documents();
    p->actionAdd()->trigger();
    // The keys land in the amount editor, which the add action focuses.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("250"));
    EXPECT_EQ(p->amountEdit()->text(), QStringLiteral("250"));
    // Answering no to the discard question keeps both the window and the edit.
    dialogs.answer = false;
    esc();
    EXPECT_EQ(dialogs.questions, QStringList{WindowManners::discardQuestion()});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(p->editing());

    // Yes discards: the window closes, the edit ends and no document reaches the item.
    dialogs.answer = true;
    esc();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(p->editing());
    EXPECT_EQ(Expenses::list(store(), w.item(), QString()).size(), 0);
}

// Instantiates this fixture's parameterised tests.
INSTANTIATE_ENGINES(BookWindowsTest);
