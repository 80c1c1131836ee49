#pragma once

#include "catalogue/barcodes/Barcodes.h"
#include "shell/ActingUser.h"

#include <QDialog>
#include <functional>

class Dialogs;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Store;

// "Штрихкоды": the codes of one supplier's part. A code is typed or scanned into the field (Enter adds
// it), or the shop's own code is made; a wrong one is refused with the core's text, check digit named.
class BarcodesDialog : public QDialog
{
    Q_OBJECT
public:
    BarcodesDialog(Store &store, Dialogs &dialogs, const ActingUser &user, const PartKey &part,
                   const QString &partName, QWidget *parent = nullptr);

    // Prints labels of the part (the owner knows the printer); none: the button stays hidden.
    void setLabelPrinter(std::function<void(const PartKey &)> print);

    QTableWidget *grid() const { return m_grid; }
    QLineEdit *codeEdit() const { return m_code; }
    QComboBox *kindBox() const { return m_kind; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *ownButton() const { return m_own; }
    QPushButton *deleteButton() const { return m_delete; }

    void addTyped();
    void addOwn();
    void deleteCurrent();
    void reload();

private:
    Store &m_store;
    Dialogs &m_dialogs;
    ActingUser m_user;
    PartKey m_part;
    QList<BarcodeRow> m_rows;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_code = nullptr;
    QComboBox *m_kind = nullptr;
    QPushButton *m_add = nullptr, *m_own = nullptr, *m_delete = nullptr, *m_label = nullptr;
    std::function<void(const PartKey &)> m_print;
};
