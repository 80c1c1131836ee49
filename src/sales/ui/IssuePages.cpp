/*
 * Two pages of the issue flow built on SalesGridPage. ToReceivePage shows the client's hand-over
 * basket and issues it or takes lines out of it; ReceivedPage shows units already issued and
 * prints, marks for payment, returns or adds transport to them. Each reload() fetches lines from
 * GoodsIssue, keeps them in m_lines and passes text rows to fill(). Actions and current() read
 * m_lines by the grid's current row, so both lists must keep the same order. Changing actions run
 * inside run() and emit changed().
 */
#include "sales/ui/IssuePages.h"

#include "sales/ClientReturns.h"
#include "sales/CurrentClient.h"
#include "sales/ui/TformSklMark.h"
#include "shell/Regional.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString date(const QDate &d) { return StoreDates::format(d); }

// Same choice as the order page: a ctx.mark handler, when set, replaces the TformSklMark window.
void openMarking(QWidget *parent, SalesRoadContext &ctx, const StockMarking::Selection &s)
{
    if (ctx.mark)
        ctx.mark(parent, s);
    else
        TformSklMark::run(parent, ctx, s);
}

} // namespace

ToReceivePage::ToReceivePage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent)
    : SalesGridPage(ctx, QStringLiteral("ToReceive"),
                    {QStringLiteral("Дата"), QStringLiteral("№ заказа"), QStringLiteral("Код товара"),
                     QStringLiteral("Наименование"), QStringLiteral("Поставка на ..."), QStringLiteral("Кол-во"),
                     QStringLiteral("Поставщик")},
                    closeAction, parent)
{
    // The indices follow the header list: 3 and 6 are Наименование and Поставщик, 1 and 5 are №
    // заказа and Кол-во.
    setColumnKinds({3, 6}, {1, 5});
    connect(addAction(QStringLiteral("actionToReceiveVydat"), QStringLiteral("Выдать всё"),
                      QStringLiteral("Выдать клиенту все из корзины")),
            &QAction::triggered, this, &ToReceivePage::issueExecute);
    connect(addAction(QStringLiteral("actionToReceiveDelete"), QStringLiteral("Удалить"),
                      QStringLiteral("Вернуть из корзины в \"Заказы\"")),
            &QAction::triggered, this, &ToReceivePage::deleteExecute);
    closeActionAfter();
}

void ToReceivePage::reload()
{
    // m_lines is cleared first, so a store error leaves the page empty instead of showing the
    // previous client's lines.
    m_lines.clear();
    try {
        m_lines = GoodsIssue::handOverBasket(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    QList<QStringList> rows;
    for (const HandOverLine &l : m_lines)
        rows << QStringList{date(l.orderDate), QString::number(l.orderNr), l.partNumber, l.partName,
                            date(l.delivery), Regional::formatCount(l.count), l.supplierName};
    fill(rows, {}, false);
}

// Both actions need a current line with count > 0, even "Выдать всё", although it issues the whole
// basket rather than that line.
void ToReceivePage::updateActions()
{
    const int r = currentRow();
    const bool on = r >= 0 && r < m_lines.size() && m_lines[r].count > 0;
    action(QStringLiteral("actionToReceiveVydat"))->setEnabled(on);
    action(QStringLiteral("actionToReceiveDelete"))->setEnabled(on);
}

void ToReceivePage::issueExecute()
{
    run([this] {
        // The whole basket goes on one note dated m_ctx.today(); its number is announced only when
        // units were issued.
        const IssuedNote note
            = GoodsIssue::issueBasket(m_ctx.store, m_ctx.user(), m_ctx.client.id(), m_ctx.today());
        if (!note.units.isEmpty())
            m_ctx.notify(QStringLiteral("Расходная накладная %1").arg(note.note.number));
        emit changed();
    });
}

void ToReceivePage::deleteExecute()
{
    const int r = currentRow();
    if (r < 0 || r >= m_lines.size())
        return;
    // The line is captured by value, so the lambda doesn't depend on m_lines staying unchanged.
    run([this, line = m_lines[r]] {
        GoodsIssue::takeOutOfBasket(m_ctx.store, m_ctx.client.id(), line);
        emit changed();
    });
}

ReceivedPage::ReceivedPage(SalesRoadContext &ctx, QAction *closeAction, QWidget *parent)
    : SalesGridPage(ctx, QStringLiteral("Polucheno"),
                    {QStringLiteral("Дата"), QStringLiteral("№ расх. накл."), QStringLiteral("Код товара"),
                     QStringLiteral("Наименование"), QStringLiteral("Срок оплаты"), QStringLiteral("Кол-во")},
                    closeAction, parent)
    , m_transport(new QSpinBox(this))
    , m_transportButton(new QPushButton(QStringLiteral("добавить"), this))
{
    // Column 3 is Наименование and column 5 is Кол-во.
    setColumnKinds({3}, {5});
    connect(addAction(QStringLiteral("actionPoluchenoRashNakl"), QStringLiteral("Расходная"),
                      QStringLiteral("Печать расходной накладной")),
            &QAction::triggered, this, [this] { print(QStringLiteral("RashNaklD")); });
    connect(addAction(QStringLiteral("actionPoluchenoRashNaklD"), QStringLiteral("Расходная %"),
                      QStringLiteral("Печать расходной накладной со скидками клиента")),
            &QAction::triggered, this, [this] { print(QStringLiteral("RashNakl")); });
    connect(addAction(QStringLiteral("actionPoluchenoSchet"), QStringLiteral("Счет"),
                      QStringLiteral("Печать счет-фактуры на текущую расходную накладную")),
            &QAction::triggered, this, [this] { print(QStringLiteral("InvoiceD")); });
    connect(addAction(QStringLiteral("actionPoluchenoNalogNakl"), QStringLiteral("Налоговая"),
                      QStringLiteral("Печать налоговой накладной  на текущую расходную накладную")),
            &QAction::triggered, this, [this] { print(QStringLiteral("NalogNaklD")); });
    connect(addAction(QStringLiteral("actionPoluchenoAddToPay"), QStringLiteral("ТП к оплате"),
                      QStringLiteral("Добавить текущую позицию товара в корзину оплаты")),
            &QAction::triggered, this, [this] { mark(false); });
    connect(addAction(QStringLiteral("actionPoluchenoAddToPayRN"), QStringLiteral("РН к оплате"),
                      QStringLiteral("Добавить текущую всю расходную накладную в корзину оплаты")),
            &QAction::triggered, this, [this] { mark(true); });
    connect(addAction(QStringLiteral("actionPoluchenoReturn"), QStringLiteral("Возврат"),
                      QStringLiteral("Возврат товара на склад")),
            &QAction::triggered, this, &ReceivedPage::returnExecute);
    closeActionAfter();
    // Column 2 is Код товара.
    addNumberSearch(2);

    auto *transport = new QAction(QStringLiteral("Транспорт"), this);
    transport->setObjectName(QStringLiteral("actionPoluchenoTransportAdd"));
    transport->setStatusTip(QStringLiteral("Добавить транспортные расходы в текущую накладную"));
    transport->setToolTip(transport->statusTip());
    connect(transport, &QAction::triggered, this, &ReceivedPage::transportExecute);
    m_transport->setObjectName(QStringLiteral("SpinEditTransport"));
    // The amount stays between 1 and 99 and is passed to addTransport as it stands.
    m_transport->setRange(1, 99);
    m_transport->setValue(1);
    m_transportButton->setObjectName(QStringLiteral("btnTransportAdd"));
    m_transportButton->setToolTip(transport->statusTip());
    // The button triggers the action, so both routes end in transportExecute.
    connect(m_transportButton, &QPushButton::clicked, transport, &QAction::trigger);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Транспортные"), this);
    label->setBuddy(m_transport);
    row->addWidget(label);
    row->addWidget(m_transport);
    row->addWidget(m_transportButton);
    row->addStretch(1);
    pageLayout()->insertLayout(2, row);
    // Double-click adds the current line for payment, but only while that action is enabled.
    connect(grid(), &QTableWidget::cellDoubleClicked, this, [this] {
        if (action(QStringLiteral("actionPoluchenoAddToPay"))->isEnabled())
            mark(false);
    });
}

void ReceivedPage::reload()
{
    m_lines.clear();
    try {
        m_lines = GoodsIssue::received(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_ctx.dialogs.warning(this, e.message());
    }
    QList<QStringList> rows;
    QList<bool> red;
    // Today is read once, so every row is judged against the same date. red grows in step with
    // rows, one flag per row.
    const QDate today = m_ctx.today();
    for (const ReceivedLine &l : m_lines) {
        rows << QStringList{date(l.issued), l.note, l.partNumber, l.partName, date(l.due),
                            Regional::formatCount(l.count)};
        red << l.overdue(today);
    }
    fill(rows, red, true);
}

const ReceivedLine *ReceivedPage::current() const
{
    const int r = currentRow();
    // Null when there is no row, the row is past m_lines, or its count is 0 or less. The pointer
    // points into m_lines, so it is valid only until the next reload clears the list.
    return r >= 0 && r < m_lines.size() && m_lines[r].count > 0 ? &m_lines[r] : nullptr;
}

void ReceivedPage::updateActions()
{
    const bool on = current() != nullptr;
    for (const char *name : {"actionPoluchenoRashNakl", "actionPoluchenoRashNaklD", "actionPoluchenoSchet",
                             "actionPoluchenoNalogNakl", "actionPoluchenoAddToPay", "actionPoluchenoAddToPayRN",
                             "actionPoluchenoReturn"})
        action(QString::fromLatin1(name))->setEnabled(on);
    // The transport action itself stays enabled, but transportExecute checks current() and returns
    // without a line.
    m_transportButton->setEnabled(on);
}

void ReceivedPage::print(const QString &report)
{
    const ReceivedLine *l = current();
    if (!l || !m_ctx.print)
        return;
    // The note number is passed under both sRashNaklNum and iRashNaklNum. Unlike the order page,
    // printing does not reload.
    m_ctx.print(this, report,
                {{QStringLiteral("iClientID"), m_ctx.client.id()},
                 {QStringLiteral("sRashNaklNum"), l->note},
                 {QStringLiteral("iRashNaklNum"), l->note},
                 {QStringLiteral("dRashNaklData"), l->issued},
                 {QStringLiteral("sState"), l->state}});
}

void ReceivedPage::mark(bool wholeNote)
{
    const ReceivedLine *l = current();
    if (!l)
        return;
    StockMarking::Selection s;
    // PayNote adds the whole note and PayLine only the current line; the selection carries note,
    // issue date, part and due date.
    s.mode = wholeNote ? StockMarking::Mode::PayNote : StockMarking::Mode::PayLine;
    s.client = m_ctx.client.id();
    s.note = l->note;
    s.issued = l->issued;
    s.partNumber = l->partNumber;
    s.due = l->due;
    openMarking(this, m_ctx, s);
    // changed() and reload() run whatever the marking did; l is not used after reload, which
    // clears m_lines.
    emit changed();
    reload();
}

void ReceivedPage::returnExecute()
{
    const ReceivedLine *l = current();
    if (!l)
        return;
    // The line is copied because the pointer from current() would not survive a reload. Its count
    // is passed as the last argument, and questions go to the dialogs. Only a finished return is
    // announced, e.g. "Возврат по накладной 17: 3 ед." for three returned units.
    run([this, line = *l] {
        const ReturnResult r = ClientReturns::returnIssued(
            m_ctx.store, m_ctx.user(), m_ctx.client.id(), line.note, line.partNumber, line.issued, line.due,
            [this](const QString &q) { return m_ctx.dialogs.question(this, q); }, line.count);
        if (r.done) {
            m_ctx.notify(QStringLiteral("Возврат по накладной %1: %2 ед.").arg(line.note).arg(r.units.size()));
            emit changed();
        }
    });
}

void ReceivedPage::transportExecute()
{
    const ReceivedLine *l = current();
    if (!l)
        return;
    // The key is taken from the line before run(); the spin box value is read when the lambda
    // runs.
    run([this, key = l->key()] {
        GoodsIssue::addTransport(m_ctx.store, m_ctx.user(), m_ctx.client.id(), key, m_transport->value());
        emit changed();
    });
}
