/*
 * Declares the cars page of the client window. Its public accessors expose the list, the make and
 * body editors, the pick button and the loaded rows.
 */
#pragma once

#include "sales/Cars.h"
#include "sales/ui/ClientsContext.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolBar;
class QToolButton;

// Page "Автомобили": the current client's cars and the editors of the current car.
class ClientsCarsPage : public QWidget
{
    Q_OBJECT
public:
    ClientsCarsPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent = nullptr);

    void reload();
    bool isEditing() const { return m_mode != Mode::Browse; }
    QAction *action(const QString &name) const;
    QListWidget *grid() const { return m_grid; }
    QLineEdit *makeEdit() const { return m_car; }
    QLineEdit *bodyEdit() const { return m_carNr; }
    QToolButton *makeButton() const { return m_pickMake; }
    const QList<CarRecord> &cars() const { return m_cars; }

private:
    // Edit and Insert both count as editing. Only the presence of m_original tells them apart when
    // saving.
    enum class Mode { Browse, Edit, Insert };
    QAction *addAction(const QString &name, const QString &caption, const QString &hint);
    void show(const CarRecord &car);
    CarRecord gather() const;
    void setMode(Mode mode);
    void rowChanged();
    void appendExecute();
    void editExecute();
    void deleteExecute();
    void postExecute();
    void cancelExecute();
    void pickMakeExecute();

    ClientsContext &m_ctx;
    Mode m_mode = Mode::Browse;
    QList<CarRecord> m_cars;
    // Key of the stored car being edited. It is empty while browsing or inserting.
    std::optional<CarKey> m_original;
    QToolBar *m_toolBar;
    QList<QAction *> m_actions;
    QListWidget *m_grid;
    QLineEdit *m_car;
    QToolButton *m_pickMake;
    QLineEdit *m_carNr;
    QLineEdit *m_engineNr;
    QLineEdit *m_engineVol;
    QLineEdit *m_year;
    QComboBox *m_gas;
    QComboBox *m_brakeFront;
    QComboBox *m_brakeBack;
    QComboBox *m_kpp;
    QPlainTextEdit *m_memo;
    QCheckBox *m_airCond;
    QCheckBox *m_abs;
    QCheckBox *m_hidroAmpl;
    // Widgets that setMode locks while browsing and unlocks while editing.
    QList<QWidget *> m_editors;
};
