#pragma once

#include <QDialog>

class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class Store;
class TFormEditCross;

// "Импорт кроссов": imports the exchange table "cross.db" of the import directory group by group, asking
// the conflict dialog where a group meets known numbers. Window messages are processed between groups,
// so "Отмена" stops a running import before its next group.
class TFormImportCross : public QDialog
{
    Q_OBJECT
public:
    TFormImportCross(Store &store, Dialogs &dialogs, QString level, QString exchangeFile, QWidget *parent = nullptr);

    QPushButton *btnImport, *btnCancel;
    QLabel *status() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    TFormEditCross *editCross() const { return m_edit; }

    void runImport();

signals:
    void crossChanged();

protected:
    void reject() override;

private:
    class Listener;
    Store &m_store;
    Dialogs &m_dialogs;
    QString m_level;
    QString m_file;
    QLabel *m_status;
    QProgressBar *m_progress;
    TFormEditCross *m_edit;
    bool m_running = false;
    bool m_stop = false;
};
