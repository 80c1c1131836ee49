/*
 * Builds the "Касса" window and wires its actions to the steps of CashDesk. Each step handler
 * marks the window busy, runs the step with the text typed so far, then calls sync() to copy the
 * amounts and the enabled state of each action back from the desk. View is the desk's way back
 * into the window: status line, dialogs, focus and the chequeClosed signal. The buttons mirror the
 * enabled state of their actions, so that state changes only in the constructor and in sync();
 * closing is refused while a step runs.
 */
#include "cashdesk/ui/TformECR.h"

#include "cashdesk/RegisterDrivers.h"
#include "shell/ui/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

class TformECR::View : public CashDeskView
{
public:
    explicit View(TformECR &window) : m_window(window) {}
    void status(const QString &text) override
    {
        // The register calls block the event loop: the line is painted now so each step shows as it goes.
        m_window.leTablo->setText(text);
        m_window.leTablo->repaint();
    }
    // Dialogs take the window as parent, so they sit over it.
    void error(const QString &text) override { m_window.m_dialogs.error(&m_window, text); }
    void warning(const QString &text) override { m_window.m_dialogs.warning(&m_window, text); }
    void bringToFront() override
    {
        m_window.raise();
        m_window.activateWindow();
    }
    void focusChequeNumber() override { m_window.maskeditChequeNr->setFocus(); }
    bool confirm(const QString &question) override
    {
        return m_window.m_dialogs.question(&m_window, question);
    }
    // Only the cheque number of the record leaves the window.
    void chequeClosed(const FiscalCheque &record) override { emit m_window.chequeClosed(record.cheque); }

private:
    TformECR &m_window;
};

// Marks the window busy while a step runs; the steps do not nest, a dialog inside one only waits.
class TformECR::Busy
{
public:
    explicit Busy(TformECR &window)
        : m_window(window)
    {
        // The flag that closeEvent reads to refuse closing.
        m_window.m_busy = true;
    }
    // Runs also when a step throws, so the window does not stay unclosable.
    ~Busy() { m_window.m_busy = false; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    TformECR &m_window;
};

namespace {

QAction *makeAction(QWidget *owner, const char *name, const char *caption, const char *hint)
{
    // Every action starts disabled; the constructor enables only the Init action.
    auto *a = new QAction(QString::fromUtf8(caption), owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setStatusTip(QString::fromUtf8(hint));
    a->setToolTip(QString::fromUtf8(hint));
    a->setProperty("category", QStringLiteral("Cash"));
    a->setEnabled(false);
    owner->addAction(a);
    return a;
}

// A button standing for an action under a caption of its own, enabled as the action is.
QPushButton *button(QWidget *parent, const char *name, const char *caption, QAction *action)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(action->toolTip());
    b->setEnabled(action->isEnabled());
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    // changed fires for any change to the action, so the lambda reads the enabled state again each
    // time.
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    return b;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text, bool readOnly)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    // Right alignment suits the amount fields; leTablo sets its own alignment afterwards.
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// m_view is declared before m_desk, so the View exists when CashDesk receives it, and the desk is
// destroyed first.
TformECR::TformECR(Store &store, int kind, int vatPercent, ITECRFisc *ecr, IMINI_FP *fp, Dialogs &dialogs,
                   std::function<bool()> simulatorCheck, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
    , m_dialogs(dialogs)
    , m_simulatorCheck(std::move(simulatorCheck))
    , m_view(std::make_unique<View>(*this))
    , m_desk(std::make_unique<CashDesk>(store, kind, vatPercent, ecr, fp, *m_view))
{
    setObjectName(QStringLiteral("TformECR"));
    setWindowTitle(QStringLiteral("Касса"));

    actionCashInit = makeAction(this, "actionCashInit", "Инициализация", "Инициализация кассового аппарата");
    actionCashToPay = makeAction(this, "actionCashToPay", "К оплате", "Подсчет суммы клиенту для оплаты");
    actionCashPrnCheque = makeAction(this, "actionCashPrnCheque", "Печать чека", "Печать чека через кассу");
    actionCashPost = makeAction(this, "actionCashPost", "Оплата", "Провести выбитый чек через кассу");
    actionCashRetInCheq = makeAction(this, "actionCashRetInCheq", "Внутричековый",
                                     "Внутричековый возврат (отмена незакрытого чека)");
    // The other actions wait for sync() after initialisation to enable them.
    actionCashInit->setEnabled(true);
    connect(actionCashInit, &QAction::triggered, this, &TformECR::actionCashInitExecute);
    connect(actionCashToPay, &QAction::triggered, this, &TformECR::actionCashToPayExecute);
    connect(actionCashPrnCheque, &QAction::triggered, this, &TformECR::actionCashPrnChequeExecute);
    connect(actionCashPost, &QAction::triggered, this, &TformECR::actionCashPostExecute);
    connect(actionCashRetInCheq, &QAction::triggered, this, &TformECR::actionCashRetInCheqExecute);

    // Starts with the desk's own status text, which needs m_desk to be built already.
    leTablo = edit(this, "leTablo", m_desk->status(), true);
    leTablo->setAlignment(Qt::AlignLeft);
    leTablo->setFocusPolicy(Qt::NoFocus);
    leTablo->setMinimumWidth(420);
    maskeditChequeNr = edit(this, "maskeditChequeNr", QString(), false);
    // Four digits at least; cheque numbers have passed 9999 and may take ten.
    maskeditChequeNr->setInputMask(QStringLiteral("0000999999"));
    // Fills the four required digits so the field starts complete.
    maskeditChequeNr->setText(QStringLiteral("0000"));
    leToPay = edit(this, "leToPay", QStringLiteral("0,00"), true);
    lePayed = edit(this, "lePayed", QStringLiteral("0,00"), false);
    leSdacha = edit(this, "leSdacha", QStringLiteral("0,00"), true);

    labelSimulator = new QLabel(QStringLiteral("Симулятор"), this);
    labelSimulator->setObjectName(QStringLiteral("labelSimulator"));
    labelSimulator->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    labelSimulator->setToolTip(QStringLiteral("Чеки уходят в симулятор кассы, а не в фискальный регистратор"));
    // Shown only when an initialisation finds the simulator answering.
    labelSimulator->hide();

    butKOplate = button(this, "butKOplate", "К оплате", actionCashToPay);
    butPrintCh = button(this, "butPrintCh", "Печать чека", actionCashPrnCheque);
    butOplata = button(this, "butOplata", "Оплата", actionCashPost);
    groupVoid = new QGroupBox(QStringLiteral(" Отмена текущего чека "), this);
    // Parented to the group box so it sits inside the frame.
    butVoidCh = button(groupVoid, "butVoidCh", "Отменить", actionCashRetInCheq);
    butClose = new QPushButton(QStringLiteral("Закрыть"), this);
    butClose->setObjectName(QStringLiteral("butClose"));
    connect(butClose, &QPushButton::clicked, this, &QWidget::close);

    auto *status = new QHBoxLayout;
    auto *statusLabel = new QLabel(QStringLiteral("Операция"), this);
    statusLabel->setBuddy(leTablo);
    status->addWidget(statusLabel);
    status->addWidget(leTablo, 1);
    status->addWidget(labelSimulator);

    auto *fields = new QFormLayout;
    const std::pair<const char *, QLineEdit *> rows[] = {{"№ чека", maskeditChequeNr},
                                                         {"Клиенту к оплате", leToPay},
                                                         {"Получено наличными", lePayed},
                                                         {"Сдача", leSdacha}};
    for (const auto &[caption, field] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(field);
        fields->addRow(label, field);
    }

    auto *steps = new QVBoxLayout;
    steps->addWidget(butKOplate);
    steps->addWidget(butPrintCh);
    steps->addWidget(butOplata);
    auto *voidLayout = new QVBoxLayout(groupVoid);
    voidLayout->addWidget(butVoidCh);
    steps->addWidget(groupVoid);
    steps->addStretch();
    steps->addWidget(butClose);

    auto *body = new QHBoxLayout;
    body->addLayout(fields);
    body->addLayout(steps);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addLayout(body);
    // The window takes the size the layout asks for and cannot be resized, in step with the
    // fixed-size dialog hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Typed fields come first in the tab order, then the first step button.
    setTabOrder(maskeditChequeNr, lePayed);
    setTabOrder(lePayed, butKOplate);
}

TformECR::~TformECR() = default;

void TformECR::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centred only on the first show; later shows keep the position the window was left at.
    if (!m_placed) {
        m_placed = true;
        // screen() may be null, in which case the window stays where it is.
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Focus goes back to the cheque number each time the window is shown.
    maskeditChequeNr->setFocus();
}

void TformECR::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Esc closes; close() passes through closeEvent, so a running step still blocks
    // it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TformECR::closeEvent(QCloseEvent *event)
{
    // Register calls block the event loop, so a close can only arrive here during a step through a
    // dialog's own event loop.
    if (m_busy)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TformECR::sync()
{
    // An empty desk caption falls back to "Касса", and the simulator marker is appended so the
    // title tells it too.
    QString title = m_desk->caption().isEmpty() ? QStringLiteral("Касса") : m_desk->caption();
    if (m_simulator)
        title += QStringLiteral(" — Симулятор");
    setWindowTitle(title);
    leToPay->setText(CashDesk::amountText(m_desk->toPay()));
    leSdacha->setText(CashDesk::amountText(m_desk->change()));
    // The buttons follow these through the actions' changed signal.
    actionCashToPay->setEnabled(m_desk->toPayEnabled());
    actionCashPrnCheque->setEnabled(m_desk->printEnabled());
    actionCashPost->setEnabled(m_desk->postEnabled());
    actionCashRetInCheq->setEnabled(m_desk->cancelEnabled());
}

void TformECR::afterReset(bool done)
{
    // The fields are refreshed from the desk only when the step reports it finished; otherwise
    // what was typed stays.
    if (done) {
        maskeditChequeNr->setText(m_desk->chequeNumber());
        lePayed->setText(CashDesk::amountText(m_desk->paid()));
    }
    sync();
}

void TformECR::actionCashInitExecute()
{
    const Busy busy(*this);
    // Cleared first, so a failed initialisation does not leave an earlier simulator label showing.
    m_simulator = false;
    if (m_desk->actionCashInit()) {
        try {
            // An empty check leaves the window treating the register as not the simulator.
            m_simulator = m_simulatorCheck && m_simulatorCheck();
        } catch (const RegisterError &) {
            // The register answered a moment ago; the next step will say what went wrong.
        }
    }
    // Updated after every initialisation attempt, successful or not.
    labelSimulator->setVisible(m_simulator);
    sync();
}

void TformECR::actionCashToPayExecute()
{
    const Busy busy(*this);
    // The raw field text is passed on; reading the number from it is the desk's work.
    m_desk->actionCashToPay(maskeditChequeNr->text());
    sync();
}

void TformECR::actionCashPrnChequeExecute()
{
    const Busy busy(*this);
    m_desk->actionCashPrnCheque(lePayed->text());
    sync();
}

void TformECR::actionCashPostExecute()
{
    const Busy busy(*this);
    // The bool of the step decides whether afterReset reloads the cheque number and the amount
    // paid.
    afterReset(m_desk->actionCashPost());
}

void TformECR::actionCashRetInCheqExecute()
{
    const Busy busy(*this);
    afterReset(m_desk->actionCashRetInCheq());
}
