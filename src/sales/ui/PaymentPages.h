#pragma once

#include "sales/ClientPayments.h"
#include "sales/ClientReturns.h"
#include "sales/ui/SalesGridPage.h"

class QDateEdit;
class QLineEdit;

// Page "К оплате": the payment basket with its totals, paid in cash or by bank transfer as a whole.
class ToPayPage : public SalesGridPage
{
    Q_OBJECT
public:
    ToPayPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent = nullptr);
    void reload() override;
    const PaymentBasket &basket() const { return m_basket; }
    QLineEdit *totalEdit() const { return m_total; }
    QLineEdit *totalWithVatEdit() const { return m_totalVat; }
    QDateEdit *dateEdit() const { return m_date; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateActions() override;
    void pay(bool cash);
    void takeOutExecute();
    PaymentBasket m_basket;
    QLineEdit *m_total;
    QLineEdit *m_totalVat;
    QDateEdit *m_date;
};

// Page "Оплочено (Б/Н)": bank-paid units and their refund rows.
class BankPaidPage : public SalesGridPage
{
    Q_OBJECT
public:
    BankPaidPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent = nullptr);
    void reload() override;
    const QList<BankPaidLine> &lines() const { return m_lines; }

private:
    void updateActions() override;
    const BankPaidLine *current() const; // the current line while it is paid ("O")
    QList<BankPaidLine> m_lines;
};

// Page "Оплочено (Нал)": cash-paid units by cheque and their refund rows.
class CashPaidPage : public SalesGridPage
{
    Q_OBJECT
public:
    CashPaidPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent = nullptr);
    void reload() override;
    const QList<CashPaidLine> &lines() const { return m_lines; }

private:
    void updateActions() override;
    const CashPaidLine *current() const; // the current line while it is paid ("N")
    QList<CashPaidLine> m_lines;
};

// Page "Возвраты": the client's refund rows; read only.
class ReturnsPage : public SalesGridPage
{
    Q_OBJECT
public:
    ReturnsPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent = nullptr);
    void reload() override;

private:
    void updateActions() override {}
};
