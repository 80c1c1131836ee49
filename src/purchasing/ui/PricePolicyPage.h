#pragma once

#include "purchasing/PricePolicy.h"
#include "shell/ActingUser.h"

#include <QList>
#include <QWidget>

class Dialogs;
class QAction;
class QComboBox;
class QLineEdit;
class QTableWidget;
class Store;
class TFormSetup;

// The settings page "Наценки": the shop's markup rules by supplier, group and purchase price band, a
// check of what they would change ("Проверить") and applying them to the price list.
class PricePolicyPage : public QWidget
{
    Q_OBJECT
public:
    PricePolicyPage(Store &store, const ActingUser &user, Dialogs &dialogs, QWidget *parent = nullptr);

    // The most preview lines the check shows; the count above them is always the whole one.
    static constexpr int PreviewShown = 5000;

    QAction *action(const QString &name) const;
    QTableWidget *grid() const { return m_grid; }
    QComboBox *supplierBox() const { return m_supplier; }
    QLineEdit *groupEdit() const { return m_group; }
    QLineEdit *fromEdit() const { return m_from; }
    QLineEdit *toEdit() const { return m_to; }
    QLineEdit *markupEdit() const { return m_markup; }
    QLineEdit *floorEdit() const { return m_floor; }
    QComboBox *roundingBox() const { return m_rounding; }
    const QList<PriceRule> &rules() const { return m_rules; }

    void refresh();
    void actionPolicyAddExecute();
    void actionPolicyDeleteExecute();
    void actionPolicyPreviewExecute();
    void actionPolicyApplyExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &caption, const QString &hint);

    Store &m_store;
    ActingUser m_user;
    Dialogs &m_dialogs;
    QList<PriceRule> m_rules;
    QTableWidget *m_grid = nullptr;
    QComboBox *m_supplier = nullptr, *m_rounding = nullptr;
    QLineEdit *m_group = nullptr, *m_from = nullptr, *m_to = nullptr, *m_markup = nullptr, *m_floor = nullptr;
    QList<QAction *> m_actions;
};

// Adds the page to the settings window for the users whose level may change the rules.
void addPricePolicyPage(TFormSetup &setup, Store &store, const ActingUser &user, Dialogs &dialogs);
