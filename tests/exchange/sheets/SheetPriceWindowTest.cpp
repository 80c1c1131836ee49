/*
 * Drives the spreadsheet price window against a real store. A kept profile is picked from the
 * file's header, and the dry run and the load run in the background while the test turns the event
 * loop until the window reports it is idle. RecordingDialogs replaces message boxes, so any
 * message becomes failure text, and waitFor bounds every wait.
 */
#include "SheetFixtures.h"

#include "exchange/sheets/ui/TFormSheetPrice.h"
#include "shell/ui/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Records every message text and answers yes to every question, so no test blocks on a modal
// dialog.
class RecordingDialogs : public Dialogs
{
public:
    QStringList shown;
    bool question(QWidget *, const QString &t) override
    {
        shown << t;
        return true;
    }
    void information(QWidget *, const QString &t) override { shown << t; }
    void warning(QWidget *, const QString &t) override { shown << t; }
    void error(QWidget *, const QString &t) override { shown << t; }
};

// Processes events in slices of up to 20 ms until done() holds or ms milliseconds pass, then asks
// done() once more, so a condition met in the last slice still counts.
bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class SheetPriceWindowTest : public EngineTest
{
protected:
    QString path(const QString &name) { return QDir(db().home().importDir()).filePath(name); }

    // A supplier's csv of `lines` price lines under a header row the kept profile names.
    QString writeList(qint64 lines)
    {
        QDir().mkpath(db().home().importDir());
        // Line i has part P(1000+i)-X, group FLT, price 10 + i mod 90 with ",50" as decimals, and
        // stock i mod 7; for i = 0 that is P1000-X at 10,50 with stock 0. Every part is distinct,
        // so every line is a new row.
        QByteArray text = "\xEF\xBB\xBFАртикул;Наименование;Группа;Цена;Склад\r\n";
        for (qint64 i = 0; i < lines; ++i)
            text += "P" + QByteArray::number(1000 + i) + "-X;Фильтр " + QByteArray::number(i) + ";FLT;"
                + QByteArray::number(10 + i % 90) + ",50;" + QByteArray::number(i % 7) + "\r\n";
        const QString file = path(QStringLiteral("list.csv"));
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return file;
    }
    // Stores a profile whose headers equal the file's header row, so choosing the file selects it
    // without help.
    void keepProfile()
    {
        PriceProfile p;
        p.name = QStringLiteral("SUP1");
        p.supplier = QStringLiteral("SUP1");
        p.columns = {{QStringLiteral("part"), QStringLiteral("Артикул")},
                     {QStringLiteral("name"), QStringLiteral("Наименование")},
                     {QStringLiteral("group"), QStringLiteral("Группа")},
                     {QStringLiteral("price"), QStringLiteral("Цена")},
                     {QStringLiteral("WH0"), QStringLiteral("Склад")}};
        p.headers = {QStringLiteral("Артикул"), QStringLiteral("Наименование"), QStringLiteral("Группа"),
                     QStringLiteral("Цена"), QStringLiteral("Склад")};
        PriceProfiles::save(store(), p);
    }
    qint64 loaded() { return count(store(), QStringLiteral("price"), QStringLiteral("SUPPLIER = 'SUP1'")); }
};

// The dry run and the load run on a connection of their own, off the window's thread: the window's
// connection, which the other windows share, is never inside their transaction (its writes would be undone
// with the dry run's), and the window keeps answering meanwhile.
TEST_P(SheetPriceWindowTest, DryRunAndLoadLeaveTheWindowsConnectionFree)
{
    keepProfile();
    const QString file = writeList(3000);
    RecordingDialogs dialogs;
    TFormSheetPrice form(store(), dialogs, db().home().importDir());
    form.show();
    form.chooseFile(file);
    ASSERT_EQ(form.comboProfile->currentText(), QStringLiteral("SUP1"));

    // A 1 ms timer fires only while the event loop turns: ticks shows the window stayed
    // responsive, and sawTransaction records whether the window's own connection was ever inside a
    // transaction.
    bool sawTransaction = false;
    int ticks = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        sawTransaction = sawTransaction || store().inTransaction();
    });
    probe.start();

    // dryRun returns with the work still running: the dry-run button is disabled and Close reads
    // Отмена until it ends.
    form.dryRun();
    EXPECT_TRUE(form.isRunning());
    EXPECT_FALSE(form.btnDryRun->isEnabled());
    EXPECT_EQ(form.btnClose->text(), QStringLiteral("Отмена"));
    ASSERT_TRUE(waitFor([&] { return !form.isRunning(); }));
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(sawTransaction);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char('\n')).toStdString();
    // All 3000 parts are counted as new, yet the dry run leaves the table empty.
    EXPECT_EQ(form.lastDryRun().loaded, 3000);
    EXPECT_EQ(form.lastDryRun().newRows, 3000);
    EXPECT_EQ(loaded(), 0);
    ASSERT_TRUE(form.btnLoad->isEnabled());
    EXPECT_EQ(form.btnClose->text(), QStringLiteral("Закрыть"));
    // Enter after the dry run loads; it does not close the window.
    EXPECT_EQ(form.focusWidget(), form.btnLoad);

    form.btnLoad->click();
    EXPECT_TRUE(form.isRunning());
    ASSERT_TRUE(waitFor([&] { return !form.isRunning(); }));
    EXPECT_FALSE(sawTransaction);
    EXPECT_EQ(form.lblState->text(), QStringLiteral("Загрузка завершена"));
    EXPECT_EQ(loaded(), 3000);
}

// "Отмена" stops a running load; the window stays open and closes with the next press.
TEST_P(SheetPriceWindowTest, CancelStopsTheLoadAndKeepsTheWindowOpen)
{
    keepProfile();
    // 20000 lines keep the load running long enough to be cancelled before it ends.
    const QString file = writeList(20000);
    RecordingDialogs dialogs;
    TFormSheetPrice form(store(), dialogs, db().home().importDir());
    form.show();
    form.chooseFile(file);
    form.load();
    ASSERT_TRUE(form.isRunning());
    // While a load runs, the Close button cancels it instead of closing.
    form.btnClose->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(waitFor([&] { return !form.isRunning(); }));
    EXPECT_TRUE(form.lastResult().cancelled);
    EXPECT_LT(loaded(), 20000);
    EXPECT_EQ(form.lblState->text(), QStringLiteral("Загрузка прервана"));
    // Once idle, the same button closes the window.
    form.btnClose->click();
    EXPECT_FALSE(form.isVisible());
}

} // namespace

INSTANTIATE_ENGINES(SheetPriceWindowTest);
