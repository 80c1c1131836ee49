#pragma once

#include "sales/Clients.h"
#include "sales/ui/ClientsContext.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QToolBar;

// Page "Общее": the client list with its kind filter, order and search, and the editors of the current
// client. Editing happens on a copy; "Сохранить" stores it through the core, "Отменить" drops it.
class ClientsGeneralPage : public QWidget
{
    Q_OBJECT
public:
    ClientsGeneralPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent = nullptr);

    void reload(); // re-reads the list, keeping the current client
    void applyUser(); // the delete action exists only for the administrator
    bool isEditing() const { return m_mode != Mode::Browse; }
    QAction *action(const QString &name) const;
    QLineEdit *searchBox() const { return m_search; }
    QTableView *grid() const { return m_grid; }
    QComboBox *listBox() const { return m_list; }
    QComboBox *orderBox() const { return m_order; }
    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *typeBox() const { return m_type; }
    const QList<ClientRecord> &clients() const { return m_clients; }

signals:
    void currentClientNameChanged(const QString &name);

private:
    enum class Mode { Browse, Edit, Insert };
    QAction *addAction(const QString &name, const QString &caption, const QString &hint);
    void selectClient(qint64 id);
    void showRecord(const ClientRecord &c);
    ClientRecord gather() const;
    void setMode(Mode mode);
    void rowChanged();
    void editExecute();
    void insertExecute();
    void deleteExecute();
    void postExecute();
    void cancelExecute();

    ClientsContext &m_ctx;
    Mode m_mode = Mode::Browse;
    bool m_loading = false; // the list is being refilled: row changes are not the user's
    QList<ClientRecord> m_clients;
    std::optional<ClientRecord> m_editing;
    QToolBar *m_toolBar;
    QList<QAction *> m_actions;
    QComboBox *m_list;
    QComboBox *m_order;
    QLineEdit *m_search;
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QLineEdit *m_id;
    QLineEdit *m_name;
    QLineEdit *m_contacter;
    QComboBox *m_type;
    QLineEdit *m_kredit;
    QLineEdit *m_phones;
    QLineEdit *m_fax;
    QLineEdit *m_address;
    QLineEdit *m_codNds;
    QLineEdit *m_codSvid;
    QComboBox *m_manager;
    QComboBox *m_region;
    QPlainTextEdit *m_notes;
    QList<QWidget *> m_editors;
};
