#pragma once

#include "sales/ui/SalesRoadContext.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class ColumnSizer;
class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolBar;
class QVBoxLayout;

// A page of the client window over one grouped list of the current client's units: a tool bar, a
// read-only grid whose columns fit their content, and optionally the number search "Поиск по номеру".
// The page reads its list afresh each time it is shown and after each of its actions.
class SalesGridPage : public QWidget
{
    Q_OBJECT
public:
    SalesGridPage(SalesRoadContext &ctx, const QString &objectName, const QStringList &columns,
                  QAction *closeAction, QWidget *parent = nullptr);

    virtual void reload() = 0;
    // Reads the list again after another workstation changed it; the cursor and the selection stay on
    // the lines they were on.
    void refresh();
    QAction *action(const QString &name) const;
    QTableWidget *grid() const { return m_grid; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *searchNextButton() const { return m_next; }
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void changed(); // the page changed units: the pages beside it show other lists of them

protected:
    void showEvent(QShowEvent *event) override;

    QAction *addAction(const QString &name, const QString &caption, const QString &hint);
    void closeActionAfter();
    // "Поиск по номеру" with "дальше": the first (then the next) line whose part number in `column`
    // begins with the typed text, letter case ignored.
    void addNumberSearch(int column);
    // Names and free text in `texts` share the grid's width; numbers in `numbers` are right-aligned.
    void setColumnKinds(const QList<int> &texts, const QList<int> &numbers);
    // Replaces the rows; `red` lines are drawn in red; the cursor goes to the last line when asked.
    void fill(const QList<QStringList> &rows, const QList<bool> &red, bool toLast);
    // Runs an action: a refusal or engine error is shown as a warning. The list is read again in any case.
    void run(const std::function<void()> &action);
    virtual void updateActions() = 0;
    QVBoxLayout *pageLayout() const { return m_layout; }
    QToolBar *toolBar() const { return m_toolBar; }

    SalesRoadContext &m_ctx;

private:
    void find(bool next);

    QToolBar *m_toolBar;
    QList<QAction *> m_actions;
    QAction *m_close;
    QTableWidget *m_grid;
    ColumnSizer *m_sizer;
    QList<int> m_numbers;
    QVBoxLayout *m_layout;
    QLineEdit *m_search = nullptr;
    QPushButton *m_next = nullptr;
    int m_searchColumn = -1;
};
