#pragma once

#include "catalogue/cross/CrossImport.h"

#include <QDialog>

class CrossRowsEditor;
class Dialogs;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class Store;

// "Добавление новых замен": the conflict dialog of the cross import and of the price import. The upper grid
// edits the dictionary rows of the current number, the lower grid lists the rows being imported, the list
// holds the collected numbers, which can be merged.
class TFormEditCross : public QDialog
{
    Q_OBJECT
public:
    TFormEditCross(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);

    // Fills the dialog for one conflict; exec() then returns and decision() tells what to do.
    void setup(const CrossConflict &conflict);
    CrossDecision decision() const { return m_decision; }

    QListWidget *list() const { return m_list; }
    QPushButton *btnAdd, *btnNew, *btnSkip, *btnMerge, *btnMergeAll, *btnClose;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void makeCurrent(const QString &number);
    void merge();
    void finish(CrossDecision::Kind kind);
    void updateMergeButtons();

    Store &m_store;
    Dialogs &m_dialogs;
    CrossRowsEditor *m_upper;
    QTableWidget *m_lower;
    QListWidget *m_list;
    QLineEdit *m_current;
    QSpinBox *m_last;
    CrossDecision m_decision;
    bool m_warned = false;
};
