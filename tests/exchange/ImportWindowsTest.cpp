/*
 * Drives the import windows through their widgets, using a Dialogs double that records each
 * message text instead of showing a box. The price window reads a file's header when a file is
 * chosen or typed and only then enables loading; the load runs off the window thread, so the tests
 * call waitFor, which pumps events until the window reports it is idle, and then read the window's
 * counters. The cross import test answers its conflict dialog from a polling timer, because the
 * import click returns only once that dialog is done, and then edits a cross through the cross
 * panel. Each test runs once per engine.
 */
#include "ExchangeFixture.h"

#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/ui/CrossPanel.h"
#include "catalogue/cross/ui/CrossRowsEditor.h"
#include "catalogue/cross/ui/TFormEditCross.h"
#include "catalogue/cross/ui/TFormImportCross.h"
#include "exchange/ui/TFormImportUNI.h"
#include "shell/ui/Dialogs.h"
#include "store/SqlQuery.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QApplication>

namespace {

// Records every message instead of showing it.
class RecordingDialogs : public Dialogs
{
public:
    // Messages in the order they were shown; question always answers yes, so every confirmation
    // goes ahead.
    QStringList shown;
    bool question(QWidget *, const QString &t) override { shown << t; return true; }
    void information(QWidget *, const QString &t) override { shown << t; }
    void warning(QWidget *, const QString &t) override { shown << t; }
    void error(QWidget *, const QString &t) override { shown << t; }
};

// Pumps events in 20 ms slices until done holds or ms runs out; the last done() call decides, so a
// condition met in the final slice still counts.
bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ImportWindowsTest : public EngineTest
{
protected:
    // A file name inside the test store's import directory.
    QString path(const QString &name) { return QDir(db().home().importDir()).filePath(name); }
};

TEST_P(ImportWindowsTest, PriceWindowLoadsAFileOffTheWindowThread)
{
    RecordingDialogs dialogs;
    TFormImportUNI form(store(), dialogs, db().home().importDir());
    form.show();
    EXPECT_TRUE(form.editCoefficient->text().isEmpty()); // no coefficient before a file gives one
    EXPECT_EQ(form.btnCancel->text(), TFormImportUNI::closeText());
    // Loading stays off until a file with a valid header is chosen.
    EXPECT_FALSE(form.btnLoadUNI->isEnabled());

    // A file without the price-list header produces exactly the refusal message and leaves loading
    // off.
    form.chooseFile(writeBytes(path(QStringLiteral("bad.uni")), "not a price list\r\n"));
    EXPECT_EQ(dialogs.shown.value(0), QStringLiteral("Выбранный файл не является прайс-листом формата UNIPRICE !"));
    EXPECT_FALSE(form.btnLoadUNI->isEnabled());

    // The file's part q-5/1 is upper-cased to Q-5/1 and meets this existing cross, which is why
    // the cross asker is called with number 0000000040.
    addCross(store(), QStringLiteral("Q 5-1"), QStringLiteral("Q51"), QStringLiteral("0000000040"));
    form.chooseFile(writeUni(path(QStringLiteral("p.uni")),
                             {QStringLiteral("UNIPRICE\tSUP1\tПоставщик\t01.02.2004\t100"),
                              QStringLiteral("ab\tq-5/1\tFilter\t12345\t\t3"), QStringLiteral("a\tbad")}));
    EXPECT_EQ(form.editSupplier->text(), QStringLiteral("Поставщик"));
    EXPECT_EQ(form.editCoefficient->text(), QStringLiteral("1"));
    EXPECT_EQ(form.datePrice->date(), QDate(2004, 2, 1));
    EXPECT_EQ(form.lblState->text(), QStringLiteral("Проверьте правильность коэф-та и дату загрузки"));
    ASSERT_TRUE(form.btnLoadUNI->isEnabled());

    QStringList asked;
    // Records the part and the offered numbers, and answers Add with the first number.
    form.setCrossAsker([&](const QString &part, const QString &, const QStringList &numbers) {
        asked << part << numbers;
        return CrossAnswer{CrossAnswer::Add, numbers.first()};
    });
    form.chkFullReload->setChecked(true);
    form.btnLoadUNI->click();
    // The click may return before or after the load has finished, so either state is accepted.
    EXPECT_TRUE(form.isLoading() || form.lastResult().counters.lines > 0);
    ASSERT_TRUE(waitFor([&] { return !form.isLoading(); }));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Q-5/1"), QStringLiteral("0000000040")}));
    EXPECT_EQ(form.lblState->text(), QStringLiteral("Загрузка завершена"));
    EXPECT_EQ(form.lblLines->text(), QStringLiteral("2"));
    EXPECT_EQ(form.lblErrors->text(), QStringLiteral("1"));
    // A full reload is a one-time choice: the box is cleared once the load has finished.
    EXPECT_FALSE(form.chkFullReload->isChecked());
    // SUP1 was not yet in the store, so the load added it and said so.
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("В справочник добавлен новый поставщик:\rПоставщик\r\rНе забудьте заполнить карточку клиента.")));
    // The number chosen by the asker's answer was written to the new price row.
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM price WHERE PARTNUMBER = 'Q-5/1'")), QStringLiteral("0000000040"));
}

TEST_P(ImportWindowsTest, CancelStopsTheLoadAndRetiresNothing)
{
    RecordingDialogs dialogs;
    TFormImportUNI form(store(), dialogs, db().home().importDir());
    form.show();
    QStringList lines = {QStringLiteral("UNIPRICE\tSUP1\tПоставщик\t01.02.2004\t100")};
    // 20000 lines keep the load running long enough for the cancel click to arrive while it is
    // still going.
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("ab\tPART%1\tname\t%2\t1").arg(i).arg(100 + i);
    form.chooseFile(writeUni(path(QStringLiteral("big.uni")), lines));
    form.chkFullReload->setChecked(true);
    form.btnLoadUNI->click();
    // While a load runs, the close button turns into a cancel button.
    EXPECT_EQ(form.btnCancel->text(), QStringLiteral("Отмена"));
    form.btnCancel->click(); // sets the cancel flag; the window stays open while the load winds down
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(waitFor([&] { return !form.isLoading(); }));
    EXPECT_TRUE(form.lastResult().cancelled);
    EXPECT_LT(form.lastResult().counters.lines, 20000);
    // A cancelled full reload retires no existing rows.
    EXPECT_EQ(form.lastResult().counters.retired, 0);
    form.btnCancel->click(); // idle: closes the window
    EXPECT_FALSE(form.isVisible());
}

// A path typed into "Файл для импорта" was ignored: only "..." chose a file.
TEST_P(ImportWindowsTest, PriceWindowReadsATypedPathAndOffersToCloseOnceLoaded)
{
    RecordingDialogs dialogs;
    TFormImportUNI form(store(), dialogs, db().home().importDir());
    form.show();
    form.activateWindow();
    // Typed keys go to the focus widget, which needs the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QString file = writeUni(path(QStringLiteral("typed.uni")),
                                  {QStringLiteral("UNIPRICE\tSUP2\tНабранный\t03.04.2005\t100"),
                                   QStringLiteral("ab\tX-1\tname\t100\t1")});
    form.editFile->setFocus();
    // The ".bak" path does not exist: one message, loading stays off, and the typed text is kept.
    QTest::keyClicks(QApplication::focusWidget(), file + QStringLiteral(".bak"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(form.btnLoadUNI->isEnabled());
    EXPECT_EQ(form.editFile->text(), file + QStringLiteral(".bak")); // left to be mended

    // Four backspaces remove ".bak", leaving the real path; Enter then reads its header with no
    // further message.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(form.editSupplier->text(), QStringLiteral("Набранный"));
    EXPECT_EQ(form.datePrice->date(), QDate(2005, 4, 3));
    ASSERT_TRUE(form.btnLoadUNI->isEnabled());
    EXPECT_FALSE(form.isLoading()); // Enter read the header; the load waits for "Загрузить"

    form.btnLoadUNI->click();
    ASSERT_TRUE(waitFor([&] { return !form.isLoading(); }));
    EXPECT_EQ(form.lastResult().counters.lines, 1);
    // Once the load has finished, the button goes back to closing the window.
    EXPECT_EQ(form.btnCancel->text(), TFormImportUNI::closeText());
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SUPPLIER FROM price WHERE PARTNUMBER = 'X-1'")),
              QStringLiteral("SUP2"));
}

TEST_P(ImportWindowsTest, CrossImportWindowAsksAndMergesInTheConflictDialog)
{
    // Two existing crosses with different numbers; the file puts A1, A2 and A 3 under one number,
    // so the import meets two existing numbers for one group.
    addCross(store(), QStringLiteral("A1"), QStringLiteral("A1"), QStringLiteral("0000000005"));
    addCross(store(), QStringLiteral("A2"), QStringLiteral("A2"), QStringLiteral("0000000006"));
    const QString file = path(CrossExchangeFile::fileName());
    CrossExchangeFile::build(file, {QStringLiteral("1\tA1"), QStringLiteral("1\tA2"), QStringLiteral("1\tA 3")});
    RecordingDialogs dialogs;
    TFormImportCross form(store(), dialogs, QStringLiteral("M"), file);
    form.show();
    // The dialog opens for the group (two numbers collected): merge everything and add.
    QTimer poll;
    int listed = -1;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form.editCross()->isVisible())
            return;
        poll.stop();
        listed = form.editCross()->list()->count();
        form.editCross()->btnMerge->click(); // nothing selected: refused with the warning
        // Merge-all joins both existing numbers into one, which A 3 then joins as well.
        form.editCross()->btnMergeAll->click();
    });
    poll.start(20);
    form.btnImport->click();
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("Внимание! Имеется 2 замен(ы).")));
    EXPECT_TRUE(dialogs.shown.contains(QStringLiteral("Выбран только один вариант замены.\rЧто с чем Вы собираетесь объединять?")));
    EXPECT_EQ(form.status()->text(), QStringLiteral("Завершено"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT COUNT(DISTINCT CROSSNUMBER) FROM \"cross\"")), QStringLiteral("1"));
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = 'A 3'")), QStringLiteral("0000000005"));

    // The cross panel shows the rows of a number and the last number; an edit posted goes to the store.
    CrossPanel panel(store(), dialogs, db().home().importDir(), db().home().reportsDir());
    // The merged number 0000000005 now holds A1, A2 and A 3.
    panel.showNumber(QStringLiteral("0000000005"));
    EXPECT_EQ(panel.editor()->view()->model()->rowCount(), 3);
    EXPECT_EQ(panel.lastNumber()->value(), 5);
    // A new fourth row is given "b-7" and posted; the store holds it upper-cased with the short
    // number B7.
    panel.editor()->actInsert->trigger();
    auto *model = panel.editor()->view()->model();
    model->setData(model->index(3, 0), QStringLiteral("b-7"));
    panel.editor()->actPost->trigger();
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT SHORTPARTNUMBER FROM \"cross\" WHERE PARTNUMBER = 'B-7'")), QStringLiteral("B7"));
    EXPECT_EQ(panel.editor()->view()->model()->rowCount(), 4);
}

INSTANTIATE_ENGINES(ImportWindowsTest);

} // namespace
