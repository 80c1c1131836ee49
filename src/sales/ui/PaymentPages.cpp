/*
 * Four grid pages over a client's payments: the payment basket that is paid as a whole, the
 * bank-paid and cash-paid lines with print, cancel and return actions, and the refund list. Each
 * page reads its lines from ClientPayments or ClientReturns in reload, turns them into text rows
 * for fill, and keeps the lines so the current grid row indexes them. Store changes go through
 * run, which shows a StoreError as a warning and then reloads; a change that goes through also
 * emits changed. Actions are enabled per row in updateActions, by the line's state and, for
 * cancelling a payment, by the user's right.
 */
#include "sales/ui/PaymentPages.h"

#include "sales/CurrentClient.h"
#include "shell/Regional.h"
#include "shell/UserLevel.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString date(const QDate &d) { return StoreDates::format(d); }

// Wraps the context's question dialog as the confirmation callback handed to the cancel and return
// calls; it holds ctx by reference, so it must not be called once the context is gone.
Confirm askWith(SalesRoadContext &ctx, QWidget *parent)
{
    return [&ctx, parent](const QString &q) { return ctx.dialogs.question(parent, q); };
}

// Only a user whose level grants the paymentDelete right may cancel a bank or cash payment; both
// paid pages check this in updateActions.
bool isDirector(SalesRoadContext &ctx)
{
    return UserLevel::may(ctx.user().level, UserLevel::Right::paymentDelete);
}

} // namespace

ToPayPage::ToPayPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent)
    : SalesGridPage(ctx, QStringLiteral("ToPay"),
                    {QStringLiteral("Код товара"), QStringLiteral("Наименование"), QStringLiteral("Цена")},
                    closeAction, parent)
    , m_total(new QLineEdit(this))
    , m_totalVat(new QLineEdit(this))
    , m_date(new QDateEdit(this))
{
    // The name column stretches and the price column is right aligned.
    setColumnKinds({1}, {2});
    // Both pay actions pay the whole basket, not the current row: false picks bank transfer, true
    // picks cash.
    connect(addAction(QStringLiteral("actionToPay"), QStringLiteral("Оплатить Б/Н"),
                      QStringLiteral("Оплатить всю корзину по безналичному расчету")),
            &QAction::triggered, this, [this] { pay(false); });
    connect(addAction(QStringLiteral("actionToPayNalom"), QStringLiteral("Оплатить Н"),
                      QStringLiteral("Оплатить всю корзину за наличный расчет")),
            &QAction::triggered, this, [this] { pay(true); });
    connect(addAction(QStringLiteral("actionToPayReturn"), QStringLiteral("Удалить"),
                      QStringLiteral("Вернуть из корзины в \"Получено\"")),
            &QAction::triggered, this, &ToPayPage::takeOutExecute);
    // Called after the page's own actions, so the shared close action ends the tool bar.
    closeActionAfter();
    m_total->setObjectName(QStringLiteral("editSummaToPay"));
    m_totalVat->setObjectName(QStringLiteral("editSummaToPayAll"));
    m_date->setObjectName(QStringLiteral("DateTimePickerToPay"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(Regional::dateFormat());
    // The totals come from the basket and are only shown here, so both edits are read-only.
    for (QLineEdit *e : {m_total, m_totalVat}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Итого"), this), 0, 0);
    form->addWidget(m_total, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Итого с НДС"), this), 1, 0);
    form->addWidget(m_totalVat, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Дата оплаты"), this), 2, 0);
    form->addWidget(m_date, 2, 1);
    form->setColumnStretch(2, 1);
    pageLayout()->addLayout(form);
}

// The payment date is reset to today on each show, before the base class reloads the basket.
void ToPayPage::showEvent(QShowEvent *event)
{
    m_date->setDate(m_ctx.today());
    SalesGridPage::showEvent(event);
}

void ToPayPage::reload()
{
    // Cleared first so a failed read leaves an empty basket rather than the previous one.
    m_basket = {};
    try {
        m_basket = ClientPayments::basket(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    QList<QStringList> rows;
    for (const PaymentBasket::Unit &u : m_basket.units)
        rows << QStringList{u.partNumber, u.partName, Regional::formatCurrency(u.price)};
    // Net and gross are taken from the basket itself; the rows are not summed here.
    m_total->setText(Regional::formatCurrency(m_basket.net));
    m_totalVat->setText(Regional::formatCurrency(m_basket.gross));
    // No red rows; false keeps the previous current row index, clamped to the new row count.
    fill(rows, {}, false);
}

void ToPayPage::updateActions()
{
    const int r = currentRow();
    // All three actions need a current row that is a basket unit in state "T"; an empty basket or
    // no current row disables them.
    const bool on = r >= 0 && r < m_basket.units.size() && m_basket.units[r].state == QLatin1String("T");
    for (const char *name : {"actionToPay", "actionToPayNalom", "actionToPayReturn"})
        action(QString::fromLatin1(name))->setEnabled(on);
}

void ToPayPage::pay(bool cash)
{
    // The units shown are what is paid; a unit changed since by another workstation refuses the payment.
    const QList<qint64> shown = m_basket.recnos();
    run([this, shown, cash] {
        const Payment p = cash ? ClientPayments::payCash(m_ctx.store, m_ctx.user(), m_ctx.client.id(), shown,
                                                         m_date->date())
                               : ClientPayments::payBank(m_ctx.store, m_ctx.user(), m_ctx.client.id(), shown,
                                                         m_date->date());
        // A cheque number is shown in a dialog only for a cash payment that returned one.
        if (cash && !p.cheque.isEmpty())
            m_ctx.dialogs.information(this, QStringLiteral("Номер чека: %1").arg(p.cheque));
        // A payment that covered no units sends no notice but still emits changed; the cash notice
        // names the cheque, the bank one lists the delivery notes joined by commas.
        if (!p.units.isEmpty())
            m_ctx.notify(cash ? QStringLiteral("Чек № %1").arg(p.cheque)
                              : QStringLiteral("Оплата (Б/Н) по накладным %1").arg(p.notes.join(QStringLiteral(", "))));
        // If the payment throws StoreError, run shows the warning and changed is not emitted, but
        // the basket is still reloaded.
        emit changed();
    });
}

void ToPayPage::takeOutExecute()
{
    const int r = currentRow();
    // No current row, or a row past the basket, does nothing.
    if (r < 0 || r >= m_basket.units.size())
        return;
    // The unit's recno is captured by value, so the call does not read m_basket, which run's
    // reload replaces afterwards.
    run([this, recno = m_basket.units[r].recno] {
        ClientPayments::takeOutOfBasket(m_ctx.store, m_ctx.client.id(), recno);
        emit changed();
    });
}

BankPaidPage::BankPaidPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent)
    : SalesGridPage(ctx, QStringLiteral("OplochenoBN"),
                    {QStringLiteral("№ расх. накл."), QStringLiteral("№ заказа"), QStringLiteral("Код товара"),
                     QStringLiteral("Наименование"), QStringLiteral("Дата оплаты"), QStringLiteral("Кол-во")},
                    closeAction, parent)
{
    // The name column stretches; the order number and count columns are right aligned.
    setColumnKinds({3}, {1, 5});
    connect(addAction(QStringLiteral("actionOplochenoBNNalogNakl"), QStringLiteral("Налоговая"),
                      QStringLiteral("Печать налоговой накладной по текущему заказу")),
            &QAction::triggered, this, [this] {
                // Printing needs a paid line and a print handler in the context, otherwise the
                // click does nothing; the report gets the client, delivery note and payment date
                // as keys.
                if (const BankPaidLine *l = current(); l && m_ctx.print)
                    m_ctx.print(this, QStringLiteral("NalogNaklD"),
                                {{QStringLiteral("iClientID"), m_ctx.client.id()},
                                 {QStringLiteral("sRashNakl"), l->note},
                                 {QStringLiteral("dOplCl"), l->paid}});
            });
    connect(addAction(QStringLiteral("actionOplochenoBNDelete"), QStringLiteral("Удалить"),
                      QStringLiteral("Удалить оплату товара (переместить в \"Получено\")")),
            &QAction::triggered, this, [this] {
                if (const BankPaidLine *l = current())
                    run([this, line = *l] {
                        // The confirmation callback lets cancelBank ask the user; changed is
                        // emitted only when it returns true, while run reloads either way.
                        if (ClientPayments::cancelBank(m_ctx.store, m_ctx.user(), m_ctx.client.id(), line.note,
                                                       line.orderNr, line.partNumber, line.paid,
                                                       askWith(m_ctx, this)))
                            emit changed();
                    });
            });
    connect(addAction(QStringLiteral("actionOplochenoBNReturn"), QStringLiteral("Возврат"),
                      QStringLiteral("Вернуть товар на склад")),
            &QAction::triggered, this, [this] {
                if (const BankPaidLine *l = current())
                    run([this, line = *l] {
                        // The return is dated today and named by delivery note, order number and
                        // part number; changed follows only when the result reports done.
                        if (ClientReturns::returnBank(m_ctx.store, m_ctx.user(), m_ctx.client.id(), line.note,
                                                      line.orderNr, line.partNumber, askWith(m_ctx, this),
                                                      m_ctx.today())
                                .done)
                            emit changed();
                    });
            });
    closeActionAfter();
    // The number search works on the part number column.
    addNumberSearch(2);
}

void BankPaidPage::reload()
{
    // Cleared before the read so a StoreError leaves an empty grid, not stale lines whose indices
    // no longer match the rows.
    m_lines.clear();
    try {
        m_lines = ClientPayments::bankPaid(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    QList<QStringList> rows;
    QList<bool> red;
    for (const BankPaidLine &l : m_lines) {
        rows << QStringList{l.note, QString::number(l.orderNr), l.partNumber, l.partName, date(l.paid),
                            Regional::formatCount(l.count)};
        // Lines in state "Y" are shown red; only "O" lines can be acted on, through current.
        red << (l.state == QLatin1String("Y"));
    }
    // True makes the last row current after each reload.
    fill(rows, red, true);
}

const BankPaidLine *BankPaidPage::current() const
{
    const int r = currentRow();
    // Out-of-range rows and lines in any state other than "O" give null, so each action that
    // starts from current does nothing on them.
    return r >= 0 && r < m_lines.size() && m_lines[r].state == QLatin1String("O") ? &m_lines[r] : nullptr;
}

void BankPaidPage::updateActions()
{
    const bool paid = current() != nullptr;
    action(QStringLiteral("actionOplochenoBNNalogNakl"))->setEnabled(paid);
    action(QStringLiteral("actionOplochenoBNReturn"))->setEnabled(paid);
    // Print and return need only a paid line; cancelling the payment also needs the paymentDelete
    // right.
    action(QStringLiteral("actionOplochenoBNDelete"))->setEnabled(paid && isDirector(m_ctx));
}

CashPaidPage::CashPaidPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent)
    : SalesGridPage(ctx, QStringLiteral("Oplocheno"),
                    {QStringLiteral("№ чека"), QStringLiteral("Код товара"), QStringLiteral("Наименование"),
                     QStringLiteral("Дата оплаты/возврата"), QStringLiteral("Кол-во")},
                    closeAction, parent)
{
    // The name column stretches and the count column is right aligned.
    setColumnKinds({2}, {4});
    // Both cash prints use the same keys, the client, cheque number and payment date, so one
    // lambda builds them for either report.
    auto keys = [this](const CashPaidLine &l) {
        return QVariantMap{{QStringLiteral("iClientID"), m_ctx.client.id()},
                           {QStringLiteral("sChequeNr"), l.cheque},
                           {QStringLiteral("dOplCl"), l.paid}};
    };
    connect(addAction(QStringLiteral("actionOplochenoCheque"), QStringLiteral("Чек"),
                      QStringLiteral("Печать товарного чека")),
            &QAction::triggered, this, [this, keys] {
                // Printed only for a paid line and only when the context has a print handler.
                if (const CashPaidLine *l = current(); l && m_ctx.print)
                    m_ctx.print(this, QStringLiteral("ChequeD"), keys(*l));
            });
    connect(addAction(QStringLiteral("actionOplochenoNalogNakl"), QStringLiteral("Налоговая"),
                      QStringLiteral("Печать налоговой накладной по текущему чеку")),
            &QAction::triggered, this, [this, keys] {
                if (const CashPaidLine *l = current(); l && m_ctx.print)
                    m_ctx.print(this, QStringLiteral("NalogNaklD"), keys(*l));
            });
    connect(addAction(QStringLiteral("actionOplochenoDelete"), QStringLiteral("Удалить"),
                      QStringLiteral("Удалить оплату товара (переместить в \"Получено\")")),
            &QAction::triggered, this, [this] {
                if (const CashPaidLine *l = current())
                    run([this, line = *l] {
                        // Cancels by cheque, part number and payment date; changed is emitted only
                        // when cancelCash returns true.
                        if (ClientPayments::cancelCash(m_ctx.store, m_ctx.user(), m_ctx.client.id(), line.cheque,
                                                       line.partNumber, line.paid, askWith(m_ctx, this)))
                            emit changed();
                    });
            });
    connect(addAction(QStringLiteral("actionOplochenoReturn"), QStringLiteral("Возврат"),
                      QStringLiteral("Вернуть товар на склад")),
            &QAction::triggered, this, [this] {
                if (const CashPaidLine *l = current())
                    run([this, line = *l] {
                        // Dated today; unlike the bank return, this one is named by cheque and
                        // part number, not by delivery note and order.
                        if (ClientReturns::returnCash(m_ctx.store, m_ctx.user(), m_ctx.client.id(), line.cheque,
                                                      line.partNumber, askWith(m_ctx, this), m_ctx.today())
                                .done)
                            emit changed();
                    });
            });
    closeActionAfter();
    // On this page the part number is column 1, so the search works there.
    addNumberSearch(1);
}

void CashPaidPage::reload()
{
    // As on the bank page, a failed read leaves no lines rather than stale ones.
    m_lines.clear();
    try {
        m_lines = ClientPayments::cashPaid(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    QList<QStringList> rows;
    QList<bool> red;
    for (const CashPaidLine &l : m_lines) {
        rows << QStringList{l.cheque, l.partNumber, l.partName, date(l.paid), Regional::formatCount(l.count)};
        red << (l.state == QLatin1String("Y"));
    }
    fill(rows, red, true);
}

const CashPaidLine *CashPaidPage::current() const
{
    const int r = currentRow();
    // Only lines in state "N" count as paid here; "Y" lines, shown red by reload, give null.
    return r >= 0 && r < m_lines.size() && m_lines[r].state == QLatin1String("N") ? &m_lines[r] : nullptr;
}

void CashPaidPage::updateActions()
{
    const bool paid = current() != nullptr;
    for (const char *name : {"actionOplochenoCheque", "actionOplochenoNalogNakl", "actionOplochenoReturn"})
        action(QString::fromLatin1(name))->setEnabled(paid);
    // Cancelling a cash payment also needs the paymentDelete right.
    action(QStringLiteral("actionOplochenoDelete"))->setEnabled(paid && isDirector(m_ctx));
}

ReturnsPage::ReturnsPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent)
    : SalesGridPage(ctx, QStringLiteral("Vozvraty"),
                    {QStringLiteral("№ заказа"), QStringLiteral("№ расх. накл."), QStringLiteral("№ чека"),
                     QStringLiteral("Код товара"), QStringLiteral("Наименование"), QStringLiteral("Дата возврата"),
                     QStringLiteral("Кол-во")},
                    closeAction, parent)
{
    // The name column stretches; the order number and count columns are right aligned. The page
    // adds no actions, so its tool bar holds only the close action.
    setColumnKinds({4}, {0, 6});
    closeActionAfter();
}

void ReturnsPage::reload()
{
    // Kept local: with no row-based actions the page needs no copy of the lines.
    QList<ReturnLine> lines;
    try {
        lines = ClientReturns::list(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    QList<QStringList> rows;
    for (const ReturnLine &l : lines)
        rows << QStringList{QString::number(l.orderNr), l.note, l.cheque, l.partNumber, l.partName,
                            date(l.returned), Regional::formatCount(l.count)};
    // No red rows; the last row becomes current.
    fill(rows, {}, true);
}
