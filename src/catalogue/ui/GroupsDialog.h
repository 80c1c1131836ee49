#pragma once

#include "catalogue/Groups.h"

#include <QDialog>
#include <QList>

class Dialogs;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolBar;
class QAction;
class Store;

// "Справочник групп" (TFormGroups): the groups of the suppliers, edited in place by directors and
// administrators; the others browse it read-only without the discount.
class TFormGroups : public QDialog
{
    Q_OBJECT
public:
    TFormGroups(Store &store, const QString &userLevel, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows only one supplier's groups (the group change picks from them); empty for all.
    void setSupplierFilter(const QString &supplier);
    std::optional<GroupInfo> currentGroup() const;
    bool editing() const { return m_editRow >= 0; }

    QTableView *grid() const { return m_grid; }
    QLineEdit *searchEdit() const { return m_search; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *editAction() const { return m_edit; }
    QAction *addAction() const { return m_add; }
    QAction *deleteAction() const { return m_delete; }
    QAction *saveAction() const { return m_save; }
    QAction *cancelAction() const { return m_cancel; }

    void reload();

protected:
    void reject() override;

private:
    void beginEdit(bool isNew);
    void save();
    void cancelEdit();
    void remove();
    void jumpTo(const QString &typed);
    void updateActions();

    Store &m_store;
    QString m_level;
    Dialogs &m_dialogs;
    QString m_supplier;
    QList<GroupInfo> m_groups;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_edit = nullptr, *m_add = nullptr, *m_delete = nullptr, *m_save = nullptr, *m_cancel = nullptr;
    int m_editRow = -1;
    bool m_editNew = false;
};
