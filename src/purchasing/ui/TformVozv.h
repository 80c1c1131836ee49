/*
 * Declares the widget for the register of return notes to suppliers: a notes grid with a type
 * filter, a header panel for the note being added or edited, the goods of the current note, and a
 * grid of units found by part. The constructor takes the store, the dialogs, the reports directory
 * and a print callback. The acting user, the balloon callback and the file opener are not
 * constructor arguments and come through setters. Toolbar actions map one-to-one onto the
 * `...Execute` methods. A three-state Mode separates browsing from adding or editing, and three
 * models sit beside cached lists of notes, lines and units.
 */
#pragma once

#include "purchasing/SupplierReturns.h"
#include "shell/ActingUser.h"

#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class Dialogs;
class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolBar;
class Store;

// "Бухгалтерия - Возврат товара": the register of return notes to suppliers with its type filter, the
// header of the note being added or edited, the goods of the current note and the supplier's units on
// stock that may join it.
class TformVozv : public QWidget
{
    Q_OBJECT
public:
    using Printer = std::function<void(const QString &report, const QVariantMap &keys)>;
    using FileOpener = std::function<void(const QString &path)>;
    using Balloon = std::function<void(const QString &text, QWidget *control)>;

    // `store` and `dialogs` are kept as references, so both must outlive the widget.
    TformVozv(Store &store, Dialogs &dialogs, QString reportsDir, Printer printer, QWidget *parent = nullptr);

    void setUser(const ActingUser &user) { m_user = user; }
    void setBalloonFunction(Balloon f) { m_balloon = std::move(f); }
    void setFileOpener(FileOpener f) { m_opener = std::move(f); }

    // Re-reads the suppliers, the notes and the goods of the current note.
    void refresh();
    std::optional<ReturnNote> currentNote() const;
    bool selectNote(const ReturnNoteKey &key);
    // True in both Adding and Editing; false only in Browse.
    bool editing() const { return m_mode != Mode::Browse; }

    // The child widgets are public, and each defaults to nullptr until it is assigned.
    QComboBox *comboboxBuhVozvNaklFilter = nullptr;
    QTableView *notesGrid = nullptr;
    QWidget *headerPanel = nullptr;
    QDateEdit *datePicker = nullptr;
    QLineEdit *numberEdit = nullptr;
    QComboBox *supplierCombo = nullptr;
    QLineEdit *netEdit = nullptr;
    QLineEdit *vatEdit = nullptr;
    QLineEdit *grossEdit = nullptr;
    QTableView *goodsGrid = nullptr;
    QLineEdit *partEdit = nullptr;
    QTableView *unitsGrid = nullptr;

    // Each action has an `...Execute` method of the same stem below.
    QAction *actionBuhVozvNaklAdd = nullptr;
    QAction *actionBuhVozvNaklEdit = nullptr;
    QAction *actionBuhVozvNaklDelete = nullptr;
    QAction *actionBuhVozvNaklPost = nullptr;
    QAction *actionBuhVozvNaklCancel = nullptr;
    QAction *actionBuhVozvNaklPrint = nullptr;
    QAction *actionBuhVozvNaklExcel = nullptr;
    QAction *actionBuhVozvTovarAddAll = nullptr;
    QAction *actionBuhVozvTovarAdd = nullptr;
    QAction *actionBuhVozvTovarDelete = nullptr;

    void actionBuhVozvNaklAddExecute();
    void actionBuhVozvNaklEditExecute();
    void actionBuhVozvNaklDeleteExecute();
    void actionBuhVozvNaklPostExecute();
    void actionBuhVozvNaklCancelExecute();
    void actionBuhVozvNaklPrintExecute();
    void actionBuhVozvNaklExcelExecute();
    void actionBuhVozvTovarAddAllExecute();
    void actionBuhVozvTovarAddExecute();
    void actionBuhVozvTovarDeleteExecute();
    // Enter in "Товар": the supplier's units of that part on stock.
    void findUnits();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Browse is the default, set by `m_mode`'s initializer.
    enum class Mode { Browse, Adding, Editing };
    QToolBar *makeBar(QWidget *parent);
    // `slot` must be a `void()` member of this class, a shape that each `...Execute` method and
    // `findUnits` have.
    QAction *makeAction(QToolBar *bar, const char *name, const QString &text, void (TformVozv::*slot)());
    void setMode(Mode mode);
    void updateActions();
    void loadNotes();
    void loadGoods();
    void loadUnits();
    void showTotals(const ReturnNote &note);
    void afterGoodsChange(const ReturnNote &note);
    void addToNote(const QList<qint64> &recnos);
    QString filterType() const;

    // Reference members make the class non-copy-assignable.
    Store &m_store;
    Dialogs &m_dialogs;
    QString m_reportsDir;
    Printer m_printer;
    Balloon m_balloon;
    FileOpener m_opener;
    ActingUser m_user;
    Mode m_mode = Mode::Browse;
    // These lists hold the notes of the register, the goods of the current note and the units that
    // may join it.
    QList<ReturnNote> m_notes;
    QList<SupplierReturnLine> m_lines;
    QList<ReturnableUnit> m_units;
    QStandardItemModel *m_notesModel = nullptr;
    QStandardItemModel *m_goodsModel = nullptr;
    QStandardItemModel *m_unitsModel = nullptr;
    QToolBar *m_goodsBar = nullptr;
};
