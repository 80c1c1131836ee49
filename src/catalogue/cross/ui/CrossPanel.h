#pragma once

#include "shell/ActingUser.h"

#include <QGroupBox>

class CrossRowsEditor;
class Dialogs;
class QAction;
class QSpinBox;
class Store;

// The main window's group " Замены ": the cross rows of the shown variant with the navigator, and
// "Последний номер", the highest number in the store (numbers are allocated from the store at the moment
// they are needed, so the field only shows it). Also owns the actions of cross maintenance that the main
// window puts into its menus.
class CrossPanel : public QGroupBox
{
    Q_OBJECT
public:
    CrossPanel(Store &store, Dialogs &dialogs, QString importDir, QString reportsDir, QWidget *parent = nullptr);

    // The user after login; the import and the re-crossing run as him (the core checks his level).
    void setUser(const ActingUser &user);

    void showNumber(const QString &crossNumber);
    void refreshLast();
    CrossRowsEditor *editor() const { return m_editor; }
    QSpinBox *lastNumber() const { return m_last; }

    QAction *actImportCross;  // opens "Импорт кроссов"
    QAction *actionCrossing;  // "Кроссировка товара"
    QAction *actCrossHistory; // the current row's history
    QAction *actCrossVeto;    // rules the current row's part out of its group (directors, administrators)

    void actImportCrossExecute();
    void actionCrossingExecute();
    void actCrossHistoryExecute();
    // The reason comes from the caller (a window asks for it); empty asks nothing and does nothing.
    void vetoCurrent(const QString &reason);

signals:
    // The dictionary changed (edits, import, re-crossing): the search should re-read.
    void crossChanged();
    // The texts of the wait window during re-crossing ("Кроссировка номеров. Этап 1 ..."); empty hides it.
    void waitText(const QString &text);

private:
    Store &m_store;
    Dialogs &m_dialogs;
    QString m_importDir;
    QString m_reportsDir;
    ActingUser m_user;
    CrossRowsEditor *m_editor;
    QSpinBox *m_last;
};
