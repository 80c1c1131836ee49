#pragma once

#include <QWidget>
#include <functional>

class Dialogs;
class DirectoryModel;
class QPushButton;
class QTableView;
class QAbstractItemView;
class QHBoxLayout;

// A grid over a directory table with a navigator: "Добавить", "Удалить", "Изменить", "Сохранить",
// "Отменить". Nothing is written before "Сохранить"; the store's message is shown when it refuses.
class DirectoryPage : public QWidget
{
    Q_OBJECT
public:
    DirectoryPage(DirectoryModel *model, Dialogs &dialogs, QWidget *parent = nullptr);

    DirectoryModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QHBoxLayout *buttonRow() const { return m_buttons; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    void add();
    void removeCurrent();
    bool save();
    void cancel();
    void reload();
    // Hides the navigator and makes the grid read-only.
    void setReadOnly(bool readOnly);
    // Says why a row may not be deleted (empty: it may); a refusal is shown instead of the question.
    void setDeleteCheck(std::function<QString(int row)> check) { m_deleteCheck = std::move(check); }

signals:
    // Before the changes are written: editors outside the grid hand over what was typed.
    void aboutToSave();

private:
    DirectoryModel *m_model;
    Dialogs &m_dialogs;
    QTableView *m_grid = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_add = nullptr, *m_delete = nullptr, *m_edit = nullptr, *m_save = nullptr, *m_cancel = nullptr;
    std::function<QString(int row)> m_deleteCheck;
};
