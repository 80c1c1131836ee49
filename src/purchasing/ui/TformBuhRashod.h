#pragma once

#include "purchasing/Expenses.h"
#include "shell/ActingUser.h"

#include <QWidget>
#include <optional>

class BookDocumentsPanel;
class Dialogs;
class QAction;
class QTreeWidget;
class ReportRunner;
class Store;

// "Бухгалтерия - Расходы": the expense chart as a tree, the documents ("РР", "РН") of the chosen item
// and the register of a period as a text report. Each tree entry keeps its item's node and id.
class TformBuhRashod : public QWidget
{
    Q_OBJECT
public:
    TformBuhRashod(Store &store, Dialogs &dialogs, ReportRunner &reports, QWidget *parent = nullptr);

    void setUser(const ActingUser &user) { m_user = user; }
    void loadChart();
    bool selectItem(const QString &node, const QString &id);
    std::optional<ExpenseItem> item() const;

    QTreeWidget *tree() const { return m_tree; }
    BookDocumentsPanel *documents() const { return m_panel; }
    QAction *actionBuhRashodPrint = nullptr;
    void actionBuhRashodPrintExecute();

private:
    void itemChosen();
    Store &m_store;
    Dialogs &m_dialogs;
    ReportRunner &m_reports;
    ActingUser m_user;
    QTreeWidget *m_tree = nullptr;
    BookDocumentsPanel *m_panel = nullptr;
};
