#pragma once

#include "purchasing/DocumentBook.h"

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

// The documents of one owner in a book window (a supplier's payments, an expense item's documents):
// the tool bar "Добавить", "Изменить", "Удалить", "Сохранить", "Отменить", the type filter "Список",
// the grid and the editor of the document being added or edited. The window says what the owner is
// and how the book's operations run; the panel keeps the editing state.
class BookDocumentsPanel : public QWidget
{
    Q_OBJECT
public:
    struct Operations
    {
        std::function<QList<BookDocument>(const QString &type)> list;
        std::function<BookDocument(const QString &type, const QDate &, Money, const QString &note)> add;
        std::function<BookDocument(const BookDocument &shown, const QDate &, Money, const QString &note)> edit;
        std::function<bool(const BookDocument &shown)> remove;
    };

    // `prefix` names the actions (prefix + "Add", ...); a new document gets the book's first type under
    // "Все"; `amountTitle` heads the amount column.
    BookDocumentsPanel(Dialogs &dialogs, const DocumentBook &book, const QString &prefix, const QString &amountTitle,
                       QWidget *parent = nullptr);

    void setOperations(Operations ops) { m_ops = std::move(ops); }
    // Whether an owner is chosen: without one the grid is empty and "Добавить" refuses with `noOwnerText`.
    void setOwnerChosen(bool chosen, const QString &noOwnerText);
    void reload();

    std::optional<BookDocument> currentDocument() const;
    bool editing() const { return m_mode != Mode::Browse; }
    QString filterType() const; // empty for "Все"

    QToolBar *toolBar() const { return m_toolBar; }
    QComboBox *filter() const { return m_filter; }
    QTableView *grid() const { return m_grid; }
    QComboBox *typeEdit() const { return m_type; }
    QDateEdit *dateEdit() const { return m_date; }
    QLineEdit *amountEdit() const { return m_amount; }
    QLineEdit *noteEdit() const { return m_note; }
    QAction *actionAdd() const { return m_add; }
    QAction *actionEdit() const { return m_edit; }
    QAction *actionDelete() const { return m_delete; }
    QAction *actionPost() const { return m_post; }
    QAction *actionCancel() const { return m_cancelAct; }

    void addExecute();
    void editExecute();
    void deleteExecute();
    void postExecute();
    void cancelExecute();

signals:
    void changed();

private:
    enum class Mode { Browse, Adding, Editing };
    void setMode(Mode mode);
    void updateActions();
    void selectDocument(const BookDocument &doc);

    Dialogs &m_dialogs;
    QStringList m_types;
    Operations m_ops;
    bool m_ownerChosen = false;
    QString m_noOwnerText;
    QList<BookDocument> m_docs;
    Mode m_mode = Mode::Browse;
    std::optional<BookDocument> m_shown; // the document being edited, as it was read
    QToolBar *m_toolBar = nullptr;
    QComboBox *m_filter = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_editor = nullptr;
    QComboBox *m_type = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_note = nullptr;
    QAction *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_post = nullptr, *m_cancelAct = nullptr;
};
