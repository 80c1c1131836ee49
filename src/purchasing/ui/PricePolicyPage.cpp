/*
 * Implements the markup-rule settings page. A grid lists the stored rules in m_rules, and a form
 * below builds a new rule from supplier, group, purchase-price band, markup, minimum markup and
 * rounding. Preview runs the rules over the price list without writing, showing a capped list and
 * full counts. Apply counts the changes the same way, asks, and then writes the new retail prices.
 * Adding, deleting and applying need the price-policy right; preview does not.
 */
#include "purchasing/ui/PricePolicyPage.h"

#include "purchasing/MinimumStock.h"
#include "shell/Regional.h"
#include "shell/UserLevel.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/PageActions.h"
#include "shell/ui/ReadOnlyTable.h"
#include "shell/ui/WindowManners.h"
#include "shell/ui/setup/TFormSetup.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Trims the text first. An empty field gives nullopt, or a UserError naming the caption when the
// field is required. Text that Money::tryParse rejects always throws. For example, an empty markup
// field gives 'Заполните поле "Наценка, %"'.
std::optional<Money> moneyField(QLineEdit *edit, const QString &caption, bool required)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        if (required)
            throw UserError(QStringLiteral("Заполните поле \"%1\"").arg(caption));
        return std::nullopt;
    }
    const std::optional<Money> m = Money::tryParse(text);
    if (!m)
        throw UserError(QStringLiteral("Поле \"%1\": ожидается число").arg(caption));
    return m;
}

// Percentages are shown through the money formatter with two decimals.
QString percent(Money m) { return Regional::formatMoney(m, 2, false); }

} // namespace

// The user is copied, and the right is checked once here, so the enabled state holds for the
// page's lifetime.
PricePolicyPage::PricePolicyPage(Store &store, const ActingUser &user, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_user(user)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("PricePolicyPage"));
    QAction *add =
        addAction("actionPolicyAdd", QStringLiteral("Добавить"), QStringLiteral("Добавить правило наценки"));
    connect(add, &QAction::triggered, this, &PricePolicyPage::actionPolicyAddExecute);
    QAction *del = addAction("actionPolicyDelete", QStringLiteral("Удалить"),
                             QStringLiteral("Удалить выбранное правило"));
    connect(del, &QAction::triggered, this, &PricePolicyPage::actionPolicyDeleteExecute);
    QAction *preview = addAction("actionPolicyPreview", QStringLiteral("Проверить"),
                                 QStringLiteral("Показать цены, которые изменятся по правилам"));
    connect(preview, &QAction::triggered, this, &PricePolicyPage::actionPolicyPreviewExecute);
    QAction *apply = addAction("actionPolicyApply", QStringLiteral("Применить"),
                               QStringLiteral("Изменить розничные цены прайса по правилам"));
    connect(apply, &QAction::triggered, this, &PricePolicyPage::actionPolicyApplyExecute);

    m_grid =
        readOnlyTable(this, QStringLiteral("policyGrid"),
                      {QStringLiteral("№"), QStringLiteral("Поставщик"), QStringLiteral("Группа"),
                       QStringLiteral("Вход от"), QStringLiteral("Вход до"), QStringLiteral("Наценка, %"),
                       QStringLiteral("Минимум, %"), QStringLiteral("Округление"), QStringLiteral("Изменил")},
                      {1}, {0, 3, 4, 5, 6});

    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("policySupplier"));
    m_group = new QLineEdit(this);
    // The group field takes at most 15 characters; left empty it stands for all groups, as the
    // placeholder says.
    m_group->setMaxLength(15);
    m_group->setPlaceholderText(QStringLiteral("все группы"));
    m_from = new QLineEdit(this);
    m_to = new QLineEdit(this);
    m_markup = new QLineEdit(this);
    m_floor = new QLineEdit(this);
    // The minimum markup starts at zero; an emptied field is also read as zero when a rule is
    // added.
    m_floor->setText(QStringLiteral("0"));
    m_rounding = new QComboBox(this);
    // The first item's data is an empty string, meaning rounding to the kopeck.
    m_rounding->addItem(QStringLiteral("до копейки"), QString());
    // Each item's data keeps the dot form given to PriceRounding::parse, while the label swaps the
    // dot for a comma: "0.50" is shown as "0,50", and ",90" stays as it is.
    for (const char *r : {"0.10", "0.50", "1", "5", ",90", ",99"})
        m_rounding->addItem(QString::fromLatin1(r).replace(QLatin1Char('.'), QLatin1Char(',')),
                            QString::fromLatin1(r));

    auto button = [this](QAction *a) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Поставщик"), m_supplier);
    form->addRow(QStringLiteral("Группа"), m_group);
    auto *band = new QHBoxLayout;
    band->addWidget(new QLabel(QStringLiteral("от"), this));
    band->addWidget(m_from);
    band->addWidget(new QLabel(QStringLiteral("до"), this));
    band->addWidget(m_to);
    form->addRow(QStringLiteral("Цена закупки"), band);
    form->addRow(QStringLiteral("Наценка, %"), m_markup);
    form->addRow(QStringLiteral("Минимальная наценка, %"), m_floor);
    form->addRow(QStringLiteral("Округление вверх"), m_rounding);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(button(add));
    buttons->addWidget(button(del));
    buttons->addStretch(1);
    buttons->addWidget(button(preview));
    buttons->addWidget(button(apply));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    const bool may = m_user.may(UserLevel::Right::pricePolicy);
    // Preview is left out, so it stays enabled for users without the right.
    for (QAction *a : {add, del, apply})
        a->setEnabled(may);
}

QAction *PricePolicyPage::addAction(const char *name, const QString &caption, const QString &hint)
{
    return PageActions::add(this, m_actions, QString::fromLatin1(name), caption, hint);
}

QAction *PricePolicyPage::action(const QString &name) const { return PageActions::find(m_actions, name); }

void PricePolicyPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

// Suppliers and rules load in one try, so a failure on either leaves the rule grid empty. The
// supplier choice is kept by code, or falls back to the first entry.
void PricePolicyPage::refresh()
{
    const QString current = m_supplier->currentData().toString();
    m_supplier->clear();
    try {
        for (const MinStockSupplier &s : MinimumStock::suppliers(m_store))
            m_supplier->addItem(QStringLiteral("%1 (%2)").arg(s.name, s.code), s.code);
        m_rules = PricePolicy::list(m_store);
    } catch (const StoreError &e) {
        m_rules.clear();
        m_dialogs.error(this, e.message());
    }
    const int at = m_supplier->findData(current);
    m_supplier->setCurrentIndex(at >= 0 ? at : 0);
    m_grid->setRowCount(int(m_rules.size()));
    for (int r = 0; r < m_rules.size(); ++r) {
        const PriceRule &p = m_rules.at(r);
        fillTableRow(m_grid, r,
                     {QString::number(p.id), p.supplier, p.groupText(),
                      p.from ? Regional::formatMoney(*p.from) : QString(),
                      p.to ? Regional::formatMoney(*p.to) : QString(), percent(p.markup), percent(p.floor),
                      p.rounding.text().isEmpty() ? QStringLiteral("до копейки") : p.rounding.text(),
                      p.user});
    }
}

// Builds the rule from the form; only the markup is required, and the band ends are optional. On
// an error the warning is shown and the form keeps its input, because the refresh is skipped.
void PricePolicyPage::actionPolicyAddExecute()
{
    try {
        PriceRule rule;
        rule.supplier = m_supplier->currentData().toString();
        rule.group = m_group->text();
        rule.from = moneyField(m_from, QStringLiteral("от"), false);
        rule.to = moneyField(m_to, QStringLiteral("до"), false);
        rule.markup = *moneyField(m_markup, QStringLiteral("Наценка, %"), true);
        rule.floor = moneyField(m_floor, QStringLiteral("Минимальная наценка, %"), false).value_or(Money());
        // If the combo data does not parse, the rule gets a default PriceRounding.
        rule.rounding = PriceRounding::parse(m_rounding->currentData().toString()).value_or(PriceRounding());
        PricePolicy::add(m_store, m_user, rule);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    refresh();
}

// The grid's current row indexes m_rules, so the grid must have been filled from the same list.
// The refresh runs after a failed delete too.
void PricePolicyPage::actionPolicyDeleteExecute()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rules.size())
        return;
    const PriceRule &r = m_rules.at(row);
    if (!m_dialogs.question(
            this,
            QStringLiteral("Удалить правило №%1 (%2, группа %3)?").arg(r.id).arg(r.supplier, r.groupText())))
        return;
    try {
        PricePolicy::remove(m_store, m_user, r.id);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    refresh();
}

// A modal dialog built on the stack and destroyed when exec returns.
void PricePolicyPage::actionPolicyPreviewExecute()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PricePolicyPreview"));
    dialog.setWindowTitle(QStringLiteral("Проверка наценок"));
    dialog.resize(1100, 600);
    WindowManners::closeOnEscape(&dialog, m_dialogs);
    QTableWidget *table =
        readOnlyTable(&dialog, QStringLiteral("policyPreviewGrid"),
                      {QStringLiteral("Поставщик"), QStringLiteral("Код товара"), QStringLiteral("Группа"),
                       QStringLiteral("Наименование"), QStringLiteral("Вход"), QStringLiteral("Розница"),
                       QStringLiteral("Новая розница"), QStringLiteral("Наценка, %"),
                       QStringLiteral("Новая наценка, %"), QStringLiteral("Ниже минимума")},
                      {3}, {4, 5, 6, 7, 8});
    QList<PriceChange> shown;
    qint64 below = 0;
    qint64 total = 0;
    try {
        // The callback sees every change: it counts those below the floor and keeps only the first
        // PreviewShown. The return value is the full count, so 7000 changes give 7000 in the
        // summary with 5000 rows shown.
        total = PricePolicy::preview(m_store, QString(), [&](const PriceChange &c) {
            if (c.belowFloor)
                ++below;
            if (shown.size() < PreviewShown)
                shown << c;
        });
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    table->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        const PriceChange &c = shown.at(r);
        fillTableRow(table, r,
                     {c.supplier, c.partNumber, c.groupCode, c.partName, Regional::formatMoney(c.purchase),
                      Regional::formatMoney(c.oldRetail), Regional::formatMoney(c.newRetail),
                      percent(c.oldMarginPercent()), percent(c.newMarginPercent()),
                      c.belowFloor ? QStringLiteral("да") : QString()});
    }
    QString text = QStringLiteral("Изменится цен: %1; сейчас ниже минимальной наценки: %2")
                       .arg(Regional::formatCount(total), Regional::formatCount(below));
    // The "first N" note appears only when rows were cut.
    if (total > shown.size())
        text += QStringLiteral(" (показаны первые %1)").arg(Regional::formatCount(shown.size()));
    auto *layout = new QVBoxLayout(&dialog);
    auto *summary = new QLabel(text, &dialog);
    summary->setObjectName(QStringLiteral("previewSummary"));
    layout->addWidget(summary);
    layout->addWidget(table, 1);
    dialog.exec();
}

// A dry run with an empty callback gives the count for the question. At zero the user is told
// prices already match and nothing is written.
void PricePolicyPage::actionPolicyApplyExecute()
{
    try {
        const qint64 n = PricePolicy::preview(m_store, QString(), [](const PriceChange &) {});
        if (n == 0) {
            m_dialogs.information(this, QStringLiteral("Цены уже соответствуют правилам."));
            return;
        }
        if (!m_dialogs.question(this,
                                QStringLiteral("Изменить розничные цены по наценкам?\rСтрок прайса: %1")
                                    .arg(Regional::formatCount(n))))
            return;
        // The reported number is the apply result's own count of changed prices.
        const PriceApplyResult r = PricePolicy::apply(m_store, m_user, QString());
        m_dialogs.information(this, QStringLiteral("Изменено цен: %1").arg(Regional::formatCount(r.changed)));
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
}

// Users without the right never get the tab.
void addPricePolicyPage(TFormSetup &setup, Store &store, const ActingUser &user, Dialogs &dialogs)
{
    if (!user.may(UserLevel::Right::pricePolicy))
        return;
    setup.tabs()->addTab(new PricePolicyPage(store, user, dialogs, setup.tabs()), QStringLiteral("Наценки"));
}
