#pragma once

#include "catalogue/Groups.h"
#include "catalogue/PartSearch.h"

#include <QDialog>

class Dialogs;
class QLineEdit;
class QPushButton;
class Store;

// "Смена группы товара" (TGroupDlg): moves the product of a price row into another group of its supplier.
class GroupChangeDialog : public QDialog
{
    Q_OBJECT
public:
    GroupChangeDialog(Store &store, const QString &userLevel, Dialogs &dialogs, const PriceRow &row,
                      QWidget *parent = nullptr);

    // Reads the old group and the supplier; false (after an error box) when that fails.
    bool prepare();
    void setNewGroup(const GroupInfo &group);
    QString newGroup() const { return m_newGroup.code; }
    QPushButton *chooseButton() const { return m_choose; }
    // The group directory used by the choose button; tests replace it.
    std::function<std::optional<GroupInfo>(const QString &supplier)> chooseGroup;

public slots:
    void accept() override;

private:
    Store &m_store;
    QString m_level;
    Dialogs &m_dialogs;
    PriceRow m_row;
    GroupInfo m_newGroup;
    QLineEdit *m_part = nullptr, *m_supplier = nullptr, *m_oldGroup = nullptr, *m_oldDiscount = nullptr;
    QLineEdit *m_newGroupEdit = nullptr, *m_newDiscount = nullptr;
    QPushButton *m_choose = nullptr;
};

using TGroupDlg = GroupChangeDialog;
