/*
 * Drives the SQL admin window, the About window and the command-line sql command as a user would.
 * The admin window runs through its named actions. Its hooks record each wait message and return
 * an export path in place of a save dialog. The test checks the editor templates, the log, the
 * paged row count and the text export, and that a failed statement leaves nothing to export. The
 * About test covers the comment label and the history pane. The command test runs init and then
 * sql through runCli against one temporary home.
 */
#include "shell/AboutInfo.h"
#include "shell/ui/TformAbout.h"
#include "shell/ui/TformSQLAdmin.h"
#include "store/RowWriter.h"
#include "support/TestStore.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>

TEST(SqlAdminWindow, RunsTemplatesSelectsAndExportsOnlyAResultWithRows)
{
    TestStore db(Engine::Sqlite);
    RowWriter::insert(db.store(), QStringLiteral("region"), {{QStringLiteral("RNAME"), QStringLiteral("Юг")}});
    QTemporaryDir dir;
    QStringList waits;
    QString exportTo = dir.filePath(QStringLiteral("result.txt"));
    TformSQLAdmin::Hooks hooks;
    // Each execute should show exactly one wait message, as the check after the first query
    // expects.
    hooks.showWait = [&](const QString &t) { waits << t; };
    hooks.hideWait = [] {};
    // exportTo is captured by reference and read when the hook is called, so reassigning it later
    // sends the next export to a new path.
    hooks.saveFileName = [&](QWidget *, const QString &) { return exportTo; };
    TformSQLAdmin w(db.config(), QStringLiteral("A"), dir.path(), hooks);

    w.action(QStringLiteral("actSelect"))->trigger();
    // actSelect fills the editor with a query template, and actNew then clears it.
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("SELECT * FROM .db WHERE ... GROUP BY ... ORDER BY ... ;"));
    w.action(QStringLiteral("actNew"))->trigger();
    EXPECT_TRUE(w.editor()->toPlainText().isEmpty());

    w.editor()->setPlainText(QStringLiteral("select RNAME from region.db ;"));
    w.action(QStringLiteral("actExecute"))->trigger();
    // The statement was typed as "select", yet the log shows "SELECT", so the command word is
    // upper-cased for the log before "Ok" is added.
    EXPECT_EQ(w.log()->toPlainText(), QStringLiteral("Open SELECT ...\nOk"));
    EXPECT_EQ(waits, QStringList{QStringLiteral("Ожидайте ...")});
    ASSERT_EQ(w.grid()->model()->rowCount(), 1);
    EXPECT_EQ(w.grid()->model()->index(0, 0).data().toString(), QStringLiteral("Юг"));
    EXPECT_EQ(w.rowCountLabel()->text(), QStringLiteral("Строк: 1"));

    // A longer result is read as the grid scrolls: the count says so until the end is reached.
    w.editor()->setPlainText(QStringLiteral("select i from (with recursive n(i) as (select 1 union all "
                                            "select i + 1 from n where i < 300) select i from n)"));
    // The recursive query yields 300 rows, more than the first page of 256. While more rows can be
    // fetched, the label appends "и далее".
    w.action(QStringLiteral("actExecute"))->trigger();
    EXPECT_EQ(w.rowCountLabel()->text(), QStringLiteral("Строк: 256 и далее"));
    // Numeric cells are right-aligned and vertically centred.
    EXPECT_EQ(w.grid()->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    // Fetching until canFetchMore is false reads the rest, and the label then shows the full count
    // of 300.
    while (w.grid()->model()->canFetchMore({}))
        w.grid()->model()->fetchMore({});
    EXPECT_EQ(w.rowCountLabel()->text(), QStringLiteral("Строк: 300"));
    w.editor()->setPlainText(QStringLiteral("select RNAME from region.db ;"));
    w.action(QStringLiteral("actExecute"))->trigger();
    // Exports the result that is open now, the single region row, not the earlier 300-row query.
    w.action(QStringLiteral("actExportTxt"))->trigger();
    QFile f(exportTo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A header line comes first, then one line per row, with CR LF line ends.
    EXPECT_EQ(f.readAll(), QByteArray("RNAME\r\n\xDE\xE3\r\n"));

    w.editor()->setPlainText(QStringLiteral("DELETE FROM nosuchtable"));
    w.action(QStringLiteral("actExecute"))->trigger();
    EXPECT_TRUE(w.log()->toPlainText().contains(QStringLiteral("Execute DELETE ...\nERROR: no such table: nosuchtable")))
        << w.log()->toPlainText().toStdString();
    // A failed statement clears the row count label.
    EXPECT_EQ(w.rowCountLabel()->text(), QString());
    // Nothing is open any more: no file.
    exportTo = dir.filePath(QStringLiteral("second.txt"));
    w.action(QStringLiteral("actExportTxt"))->trigger();
    // With no open result, the export writes no file.
    EXPECT_FALSE(QFile::exists(exportTo));
}

TEST(AboutWindow, ShowsTheVersionAndAMissingHistoryAsAnEmptyPane)
{
    AboutInfo info;
    info.productName = QStringLiteral("Учет автозапчастей");
    info.versionLine = QStringLiteral("ver.1 © 2026");
    info.comment = QStringLiteral("Сайт");
    TformAbout plain(info);
    EXPECT_EQ(plain.commentLabel()->text(), QStringLiteral("Сайт"));
    EXPECT_TRUE(plain.history()->toPlainText().isEmpty());

    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("history.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The page also holds a remote image and a script. Only the leading paragraph text is checked.
    page.write("<p>[ + ] Новое</p><img src=\"http://example.invalid/x.png\"><script>alert(1)</script>");
    page.close();
    info.historyFile = page.fileName();
    info.link = QStringLiteral("https://example.invalid/");
    TformAbout linked(info);
    // Setting link turns the comment label into an anchor to that address.
    EXPECT_TRUE(linked.commentLabel()->text().contains(QStringLiteral("href=\"https://example.invalid/\"")));
    EXPECT_EQ(linked.history()->toPlainText().trimmed().left(11), QStringLiteral("[ + ] Новое"));
    // Links in the history pane are not opened by the pane itself.
    EXPECT_FALSE(linked.history()->openLinks());
    // Given the directory that holds history.html, fromBuild resolves historyFile to that file's
    // absolute path.
    EXPECT_EQ(AboutInfo::fromBuild(dir.path(), {}).historyFile, QFileInfo(page).absoluteFilePath());
}

TEST(SqlCommand, OneStatementRefusalsAndExport)
{
    QTemporaryDir dir;
    QString out, err;
    // init creates the home and its admin account, and every later sql call reuses it through
    // --home.
    ASSERT_EQ(runCli({QStringLiteral("init"), QStringLiteral("--home"), dir.path(), QStringLiteral("--admin-password"),
                      QStringLiteral("pw")}, &out, &err), 0) << err.toStdString();
    // Two statements in one argument are refused with a nonzero exit code.
    EXPECT_NE(runCli({QStringLiteral("sql"), QStringLiteral("--home"), dir.path(),
                      QStringLiteral("SELECT 1; DELETE FROM salesman")}, &out, &err), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("только один оператор"))) << err.toStdString();
    EXPECT_NE(runCli({QStringLiteral("sql"), QStringLiteral("--home"), dir.path(),
                      QStringLiteral("ATTACH DATABASE 'x.sqlite' AS x")}, &out, &err), 0);
    // The old ".db" table suffix is accepted here, and the output reports the number of changed
    // rows.
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), dir.path(),
                      QStringLiteral("UPDATE salesman.db SET LEVEL = 'A' WHERE NAME = 'Admin'")}, &out, &err), 0);
    EXPECT_EQ(out, QStringLiteral("Изменено строк: 1\n"));
    const QString file = dir.filePath(QStringLiteral("users.txt"));
    // With --out the result goes to the file as tab-separated columns with CR LF line ends.
    ASSERT_EQ(runCli({QStringLiteral("sql"), QStringLiteral("--home"), dir.path(), QStringLiteral("--out"), file,
                      QStringLiteral("SELECT NAME, LEVEL FROM salesman")}, &out, &err), 0) << err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("NAME\tLEVEL\r\nAdmin\tA\r\n"));
}
