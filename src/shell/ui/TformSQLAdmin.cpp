/*
 * Runs typed SQL statements through a SqlConsole opened for the given level and shows each result
 * in a read-only grid backed by SqlConsoleModel. The tool bar runs the statement with F9, clears
 * the dialog, inserts statement templates at the cursor, and exports to a text file. The model is
 * pointed at the console only after a run succeeds. It is reset to nothing before each run, on New
 * and on hide, and on New and hide this happens before the console is closed. Wait-window and
 * file-name behaviour come from optional hooks, with a standard file dialog used when no file-name
 * hook is given.
 */
#include "shell/ui/TformSQLAdmin.h"

#include "shell/SqlConsole.h"
#include "shell/Regional.h"
#include "shell/SqlConsoleModel.h"
#include "shell/ui/ColumnSizer.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TformSQLAdmin::TformSQLAdmin(const StoreConfig &config, const QString &level, QString reportsDir, Hooks hooks,
                             QWidget *parent)
    : QDialog(parent)
    , m_console(SqlConsole::openAs(config, level))
    , m_model(new SqlConsoleModel(this))
    , m_reportsDir(std::move(reportsDir))
    , m_hooks(std::move(hooks))
    , m_editor(new QPlainTextEdit(this))
    , m_log(new QTextEdit(this))
    , m_grid(new QTableView(this))
    , m_rowCount(new QLabel(this))
{
    setObjectName(QStringLiteral("TformSQLAdmin"));
    setWindowTitle(QStringLiteral("SQL Admin"));
    setModal(true);
    resize(900, 650);

    auto *bar = new QToolBar(this);
    // Each action gets its objectName from `name`, which is how action() later finds it through
    // findChild; a key is set only when one is given.
    const auto add = [&](const char *name, const QString &caption, std::function<void()> run,
                         const QKeySequence &key = {}) {
        QAction *a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        // The handler is moved into the connected lambda, so each action keeps its own copy after
        // this helper returns.
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    };
    add("actExecute", QStringLiteral("Выполнить"), [this] { actExecute(); }, QKeySequence(Qt::Key_F9));
    bar->addSeparator();
    add("actNew", QStringLiteral("Новый"), [this] { actNew(); });
    add("actSelect", QStringLiteral("SELECT"),
        [this] { insertTemplate(QStringLiteral("SELECT * FROM .db WHERE ... GROUP BY ... ORDER BY ... ;")); });
    add("actUpdate", QStringLiteral("UPDATE"), [this] { insertTemplate(QStringLiteral("UPDATE .db SET A=B,... WHERE ... ;")); });
    add("actInsert", QStringLiteral("INSERT"),
        [this] { insertTemplate(QStringLiteral("INSERT INTO .db (...) VALUES (...) ;")); });
    add("actDelete", QStringLiteral("DELETE"), [this] { insertTemplate(QStringLiteral("DELETE FROM .db WHERE ... ;")); });
    bar->addSeparator();
    add("actExportTxt", QStringLiteral("Экспорт ТХТ"), [this] { actExportTxt(); });

    auto *query = new QGroupBox(QStringLiteral(" SQL запрос "), this);
    auto *ql = new QVBoxLayout(query);
    m_editor->setObjectName(QStringLiteral("memoSQL"));
    m_editor->setFont(QFont(QStringLiteral("monospace")));
    ql->addWidget(m_editor);

    auto *result = new QGroupBox(QStringLiteral(" Результат "), this);
    auto *rl = new QVBoxLayout(result);
    auto *split = new QSplitter(Qt::Vertical, result);
    m_log->setObjectName(QStringLiteral("memoLog"));
    m_log->setReadOnly(true);
    m_grid->setObjectName(QStringLiteral("gridResult"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are sized from the grid's font height plus 6 pixels rather than the style's default.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Any query's columns: none is known to hold names, so every column fits its content.
    new ColumnSizer(m_grid);
    m_rowCount->setObjectName(QStringLiteral("labelRowCount"));
    split->addWidget(m_log);
    split->addWidget(m_grid);
    // The grid takes three times the log's share of any extra height.
    split->setStretchFactor(1, 3);
    rl->addWidget(split);
    rl->addWidget(m_rowCount);

    auto *outer = new QSplitter(Qt::Vertical, this);
    outer->addWidget(query);
    outer->addWidget(result);
    // The result box takes twice the query box's share of extra height.
    outer->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(outer);

    // Failures while the grid pulls further rows during scrolling are reported in red in the log,
    // and every fetched batch refreshes the row label.
    connect(m_model, &SqlConsoleModel::fetchFailed, this, [this](const QString &message) {
        appendLog(QStringLiteral("ERROR: ") + message, true);
    });
    connect(m_model, &SqlConsoleModel::fetched, this, &TformSQLAdmin::showRowCount);
}

void TformSQLAdmin::showRowCount()
{
    // A model with no columns holds no result to count, so the label is emptied.
    if (m_model->columnCount() == 0) {
        m_rowCount->clear();
        return;
    }
    // The grid reads the rows as it is scrolled: until the end is reached the count is what was read.
    const QString rows = Regional::formatCount(m_model->rowCount());
    // With 500 rows read the label reads "Строк: первые 500" when the model stopped at its cap,
    // "Строк: 500 и далее" while more can be fetched, and "Строк: 500" once the end is reached.
    if (m_model->truncated())
        m_rowCount->setText(QStringLiteral("Строк: первые %1").arg(rows));
    else if (m_model->canFetchMore())
        m_rowCount->setText(QStringLiteral("Строк: %1 и далее").arg(rows));
    else
        m_rowCount->setText(QStringLiteral("Строк: %1").arg(rows));
}

TformSQLAdmin::~TformSQLAdmin() = default;

QAction *TformSQLAdmin::action(const QString &objectName) const { return findChild<QAction *>(objectName); }

void TformSQLAdmin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_editor->setFocus();
}

void TformSQLAdmin::hideEvent(QHideEvent *event)
{
    // A result left open would keep its transaction: the console's queries live while it is shown.
    m_model->reset(nullptr);
    m_console->close();
    QDialog::hideEvent(event);
}

void TformSQLAdmin::appendLog(const QString &text, bool error)
{
    // Only the appended text takes the error colour; the previous colour is put back so later
    // lines are not red, and the log is scrolled to its last line.
    const QColor previous = m_log->textColor();
    m_log->setTextColor(error ? QColor(Qt::red) : previous);
    m_log->append(text);
    m_log->setTextColor(previous);
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

void TformSQLAdmin::showWait(const QString &text)
{
    if (m_hooks.showWait)
        m_hooks.showWait(text);
}

void TformSQLAdmin::hideWait()
{
    if (m_hooks.hideWait)
        m_hooks.hideWait();
}

void TformSQLAdmin::actExecute()
{
    const QString statement = m_editor->toPlainText();
    // The grid is detached from the previous result before the console runs the new statement.
    m_model->reset(nullptr);
    showWait(QStringLiteral("Ожидайте ..."));
    const SqlConsole::Outcome o = m_console->run(statement);
    appendLog(o.log);
    if (o.error.isEmpty()) {
        // Only a statement that ran without error is kept, and it is the statement that export
        // later hands to the console.
        m_lastStatement = statement;
        // The wait window is hidden before "Ok" and any cap notice are logged.
        m_model->reset(m_console.get());
        hideWait();
        appendLog(QStringLiteral("Ok"));
        if (m_model->truncated())
            appendLog(QStringLiteral("Показаны первые %1 строк; «Экспорт ТХТ» выгрузит все")
                          .arg(Regional::formatCount(SqlConsoleModel::MaxRows)));
    } else {
        // On error the model stays detached, so the grid is empty and showRowCount leaves the
        // label unchanged.
        hideWait();
        appendLog(QStringLiteral("ERROR: ") + o.error, true);
    }
    m_editor->setFocus();
}

void TformSQLAdmin::actNew()
{
    m_editor->clear();
    m_log->clear();
    m_model->reset(nullptr);
    m_console->close();
    m_lastStatement.clear();
    m_editor->setFocus();
}

void TformSQLAdmin::insertTemplate(const QString &text)
{
    m_editor->insertPlainText(text);
    m_editor->setFocus();
}

void TformSQLAdmin::actExportTxt()
{
    // Export does nothing until the console is open and the grid has read at least one row.
    if (!m_console->isOpen() || m_model->rowCount() == 0)
        return;
    // An empty file name, from the hook or from a cancelled dialog, ends the export.
    const QString file = m_hooks.saveFileName
        ? m_hooks.saveFileName(this, m_reportsDir)
        : QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить файл как ..."), m_reportsDir,
                                       QStringLiteral("Текстовые файлы (*.txt)"));
    if (file.isEmpty())
        return;
    showWait(QStringLiteral("Экспорт БД. Ожидайте..."));
    try {
        m_console->exportText(m_lastStatement, file);
        // The wait window is hidden on both the success and the error path, before the outcome is
        // logged.
        hideWait();
        appendLog(QStringLiteral("Записан файл ") + QDir::toNativeSeparators(file));
    } catch (const StoreError &e) {
        hideWait();
        appendLog(QStringLiteral("ERROR: ") + e.message(), true);
    }
}
