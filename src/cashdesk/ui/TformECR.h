#pragma once

#include "cashdesk/CashDesk.h"

#include <QWidget>
#include <functional>
#include <memory>

class Dialogs;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Store;

// The cash desk window "Касса": the cheque number, the amount to pay, the cash received and the change,
// the buttons of the cheque's steps and the status line. The steps themselves are CashDesk's; the window
// gathers what was typed, runs them and shows their state. "Закрыть" and Esc close it, except while a step
// is running; closed, it keeps its cheque.
class TformECR : public QWidget
{
    Q_OBJECT
public:
    // `simulatorCheck` tells, after a successful initialisation, whether the register that answered is the
    // simulator; the window then says so, so nobody takes its cheques for fiscal ones.
    TformECR(Store &store, int kind, int vatPercent, ITECRFisc *ecr, IMINI_FP *fp, Dialogs &dialogs,
             std::function<bool()> simulatorCheck, QWidget *parent = nullptr);
    ~TformECR() override;

    CashDesk &desk() { return *m_desk; }
    // The user the record of sent cheques names.
    void setActingUser(const QString &loginName) { m_desk->setUser(loginName); }

    QLineEdit *leTablo;
    QLineEdit *maskeditChequeNr;
    QLineEdit *leToPay;
    QLineEdit *lePayed;
    QLineEdit *leSdacha;
    QPushButton *butKOplate;
    QPushButton *butPrintCh;
    QPushButton *butOplata;
    QPushButton *butVoidCh;
    QPushButton *butClose;
    QGroupBox *groupVoid;
    QLabel *labelSimulator;

    QAction *actionCashInit;
    QAction *actionCashToPay;
    QAction *actionCashPrnCheque;
    QAction *actionCashPost;
    QAction *actionCashRetInCheq;

    void actionCashInitExecute();
    void actionCashToPayExecute();
    void actionCashPrnChequeExecute();
    void actionCashPostExecute();
    void actionCashRetInCheqExecute();

signals:
    // The register closed the cheque ("0012", as the units carry it).
    void chequeClosed(const QString &chequeNumber);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class View;
    class Busy;
    void sync();
    void afterReset(bool done);

    Dialogs &m_dialogs;
    std::function<bool()> m_simulatorCheck;
    std::unique_ptr<View> m_view;
    std::unique_ptr<CashDesk> m_desk;
    bool m_placed = false;
    bool m_simulator = false;
    bool m_busy = false; // a step is running: the register may be in the middle of a cheque
};
