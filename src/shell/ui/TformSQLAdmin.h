#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QTextEdit;
class SqlConsole;
class SqlConsoleModel;
struct StoreConfig;

// "SQL Admin": the administrator's statement editor, the log of runs and the grid of the last SELECT.
// The statements run through SqlConsole on a connection of the console's own.
class TformSQLAdmin : public QDialog
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(const QString &)> showWait;
        std::function<void()> hideWait;
        // The file to export to (empty: cancelled); starts in the given directory.
        std::function<QString(QWidget *parent, const QString &directory)> saveFileName;
    };

    // Throws UserError for a level that may not use the console.
    TformSQLAdmin(const StoreConfig &config, const QString &level, QString reportsDir, Hooks hooks,
                  QWidget *parent = nullptr);
    ~TformSQLAdmin() override;

    QPlainTextEdit *editor() const { return m_editor; }
    QTextEdit *log() const { return m_log; }
    QTableView *grid() const { return m_grid; }
    QLabel *rowCountLabel() const { return m_rowCount; }
    QAction *action(const QString &objectName) const;

    void actExecute();
    void actNew();
    void actExportTxt();
    void insertTemplate(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void appendLog(const QString &text, bool error = false);
    void showWait(const QString &text);
    void hideWait();
    void showRowCount();

    std::unique_ptr<SqlConsole> m_console;
    SqlConsoleModel *m_model;
    QString m_reportsDir;
    Hooks m_hooks;
    QString m_lastStatement;
    QPlainTextEdit *m_editor;
    QTextEdit *m_log;
    QTableView *m_grid;
    QLabel *m_rowCount;
};
