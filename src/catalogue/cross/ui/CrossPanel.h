#pragma once

#include <QGroupBox>
#include <functional>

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

    // The acting user's level, asked when the import or the re-crossing runs (the core checks it).
    void setLevel(std::function<QString()> level) { m_level = std::move(level); }

    void showNumber(const QString &crossNumber);
    void refreshLast();
    CrossRowsEditor *editor() const { return m_editor; }
    QSpinBox *lastNumber() const { return m_last; }

    QAction *actImportCross;  // opens "Импорт кроссов"
    QAction *actionCrossing;  // "Кроссировка товара"

    void actImportCrossExecute();
    void actionCrossingExecute();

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
    std::function<QString()> m_level = [] { return QString(); };
    CrossRowsEditor *m_editor;
    QSpinBox *m_last;
};
