#pragma once

#include "shell/setup/Firms.h"

#include <QList>
#include <QPair>
#include <QWidget>

class Dialogs;
class QComboBox;
class QLineEdit;
class QPushButton;
class Store;

// A page of fields on the active firm's `settings` row ("Общие", "Параметры") with the buttons
// "Изменить", "Сохранить", "Отменить". Money fields take hryvnias with two decimals.
class FirmFieldsPage : public QWidget
{
    Q_OBJECT
public:
    FirmFieldsPage(Store &store, const QString &level, Dialogs &dialogs,
                   const QList<QPair<QString, QString>> &fields, bool withWarning, QWidget *parent = nullptr);

    void reload();
    bool editing() const { return m_editing; }
    QLineEdit *field(const QString &column) const;
    QComboBox *warehouseBox() const { return m_sklad; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    void beginEdit();
    bool save();
    void cancel();

private:
    void setEditing(bool on);
    Store &m_store;
    QString m_level;
    Dialogs &m_dialogs;
    QList<QPair<QString, QLineEdit *>> m_edits;
    QComboBox *m_sklad = nullptr;
    QPushButton *m_edit = nullptr, *m_save = nullptr, *m_cancel = nullptr;
    bool m_editing = false;
};

// The red warning of the pages whose changes every workstation sees only after a restart.
QWidget *restartWarning(QWidget *parent);
