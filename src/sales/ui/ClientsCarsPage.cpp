/*
 * Shows the current client's cars as a list and the selected car's details in a form, and lets the
 * user add, edit, delete, save or cancel a car. Car rows live in m_cars. reload fetches them
 * through Cars::list, fills the list widget and then calls rowChanged once, which copies the row
 * into the editors with show. The page is in one of three modes. setMode switches the editors, the
 * list and the toolbar actions between browsing and editing. In Edit mode, m_original holds the
 * key of the car being edited, and postExecute hands it to Cars::save with the gathered fields.
 * Inserting leaves m_original empty.
 */
#include "sales/ui/ClientsCarsPage.h"

#include "shell/ui/PageActions.h"

#include "sales/CurrentClient.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Make, body and engine numbers are typed in upper case.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-cases whatever the user typed and always accepts it, so no text is ever refused, only
    // converted. Example: "vw" becomes "VW".
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Builds a named line edit that limits its length to width characters. The validator, when asked
// for, is parented to the edit, so it is deleted with it.
QLineEdit *edit(QWidget *parent, const char *name, int width, bool upper = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    if (upper)
        e->setValidator(new UpperCase(e));
    return e;
}

// Item 0 is always an empty string, so a record with no value can still be shown and saved as
// empty text.
QComboBox *list(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(QString());
    c->addItems(items);
    return c;
}

// A stored value missing from the fixed items is appended, so it still shows and survives a save.
// Example: four items plus the blank, text "LPG" not found, so it is added at index 5. Empty or
// unmatched text falls back to index 0, the blank item.
void choose(QComboBox *box, const QString &text)
{
    int i = box->findText(text);
    if (i < 0 && !text.isEmpty()) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(std::max(i, 0));
}

} // namespace

// The actions must be created before the final setMode call, because setMode looks each of them up
// by name. The page does not own closeAction; it only places it after a separator.
ClientsCarsPage::ClientsCarsPage(ClientsContext &ctx, QAction *closeAction, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_toolBar(new QToolBar(this))
    , m_grid(new QListWidget(this))
    , m_car(edit(this, "editCAR", 30, true))
    , m_pickMake(new QToolButton(this))
    , m_carNr(edit(this, "editCARENR", 17, true))
    , m_engineNr(edit(this, "editENGINENR", 12, true))
    , m_engineVol(edit(this, "editENGINEVOL", 10))
    , m_year(edit(this, "editPRODUCTYR", 4))
    , m_gas(list(this, "cbGAS", Cars::fuelKinds()))
    , m_brakeFront(list(this, "cbBRAKEFRONT", Cars::brakeKinds()))
    , m_brakeBack(list(this, "cbBRAKEBACK", Cars::brakeKinds()))
    , m_kpp(list(this, "cbKPP", Cars::gearboxes()))
    , m_memo(new QPlainTextEdit(this))
    , m_airCond(new QCheckBox(QStringLiteral("Кондиционер"), this))
    , m_abs(new QCheckBox(QStringLiteral("ABS"), this))
    , m_hidroAmpl(new QCheckBox(QStringLiteral("Гидроусилитель руля"), this))
{
    setObjectName(QStringLiteral("pageCars"));
    m_toolBar->setObjectName(QStringLiteral("ToolBarCars"));
    connect(addAction(QStringLiteral("actionCarAdd"), QStringLiteral("Добавить"),
                      QStringLiteral("Добавить автомобиль клиента")),
            &QAction::triggered, this, &ClientsCarsPage::appendExecute);
    connect(addAction(QStringLiteral("actionCarEdit"), QStringLiteral("Изменить"),
                      QStringLiteral("Редактировать данные автомобиля")),
            &QAction::triggered, this, &ClientsCarsPage::editExecute);
    connect(addAction(QStringLiteral("actionCarDelete"), QStringLiteral("Удалить"),
                      QStringLiteral("Удалить автомобиль клиента")),
            &QAction::triggered, this, &ClientsCarsPage::deleteExecute);
    connect(addAction(QStringLiteral("actionCarPost"), QStringLiteral("Сохранить"),
                      QStringLiteral("Сохранить внесённые изменения")),
            &QAction::triggered, this, &ClientsCarsPage::postExecute);
    connect(addAction(QStringLiteral("actionCarCancel"), QStringLiteral("Отменить"),
                      QStringLiteral("Отменить внесённые изменения")),
            &QAction::triggered, this, &ClientsCarsPage::cancelExecute);
    m_toolBar->addSeparator();
    m_toolBar->addAction(closeAction);

    m_grid->setObjectName(QStringLiteral("DBGridCars"));
    m_memo->setObjectName(QStringLiteral("memoMEMO"));
    m_memo->setMaximumHeight(120);
    m_pickMake->setObjectName(QStringLiteral("btnCarMake"));
    m_pickMake->setText(QStringLiteral("..."));
    m_pickMake->setToolTip(QStringLiteral("Выбрать марку автомобиля"));
    connect(m_pickMake, &QToolButton::clicked, this, &ClientsCarsPage::pickMakeExecute);
    // Any change of the current row refreshes the form through rowChanged.
    connect(m_grid, &QListWidget::currentRowChanged, this, &ClientsCarsPage::rowChanged);

    auto *form = new QGridLayout;
    // Places a label and its widget in one grid row, and records the widget in m_editors so
    // setMode can lock or unlock it.
    auto put = [&](int row, int col, const char *label, QWidget *w) {
        auto *l = new QLabel(QString::fromUtf8(label), this);
        l->setBuddy(w);
        form->addWidget(l, row, col);
        form->addWidget(w, row, col + 1);
        m_editors << w;
    };
    auto *makeRow = new QWidget(this);
    auto *makeLayout = new QHBoxLayout(makeRow);
    makeLayout->setContentsMargins(0, 0, 0, 0);
    makeLayout->addWidget(m_car, 1);
    makeLayout->addWidget(m_pickMake);
    put(0, 0, "Марка", makeRow);
    // The wrapper row is not an editor. The make line edit goes into m_editors instead, so it is
    // made read-only rather than disabled. The pick button is switched separately by setMode.
    m_editors.removeAll(makeRow);
    m_editors << m_car;
    put(1, 0, "№ кузова", m_carNr);
    put(2, 0, "№ двигателя", m_engineNr);
    put(3, 0, "Объем двигателя", m_engineVol);
    put(4, 0, "Год выпуска", m_year);
    put(5, 0, "Топливо", m_gas);
    auto *brakes = new QWidget(this);
    auto *brakesLayout = new QHBoxLayout(brakes);
    brakesLayout->setContentsMargins(0, 0, 0, 0);
    brakesLayout->addWidget(m_brakeFront);
    brakesLayout->addWidget(m_brakeBack);
    // The brake pair shares a single label, so it bypasses put, and both combos are added to
    // m_editors by hand.
    form->addWidget(new QLabel(QStringLiteral("Передний     ТОРМОЗ     Задний"), this), 6, 0);
    form->addWidget(brakes, 6, 1);
    m_editors << m_brakeFront << m_brakeBack;
    put(7, 0, "Коробка передач", m_kpp);
    put(8, 0, "Примечание", m_memo);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_airCond);
    checks->addWidget(m_abs);
    checks->addWidget(m_hidroAmpl);
    checks->addStretch(1);
    form->addLayout(checks, 9, 0, 1, 2);
    // The fields stand together at the top; what height is left stays under them.
    makeRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    brakes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    form->setRowStretch(10, 1);
    form->setColumnStretch(1, 1);
    // The memo is taller than one line, so its label is pinned to the top of the cell.
    if (QLayoutItem *memoLabel = form->itemAtPosition(8, 0))
        memoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_editors << m_airCond << m_abs << m_hidroAmpl;

    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(form, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addLayout(body, 1);

    // A client change reloads only a visible page, so hidden pages do not hit the store.
    connect(&m_ctx.client, &CurrentClient::changed, this, [this] {
        if (isVisible())
            reload();
    });
    setMode(Mode::Browse);
}

QAction *ClientsCarsPage::addAction(const QString &name, const QString &caption, const QString &hint)
{
    return PageActions::add(this, m_toolBar, m_actions, name, caption, hint);
}

QAction *ClientsCarsPage::action(const QString &name) const
{
    return PageActions::find(m_actions, name);
}

// The list row is kept by index, not by key. Example: the user was on row 3 and the reload brings
// back two cars, so row 1 is selected. An empty list selects nothing.
void ClientsCarsPage::reload()
{
    const int keep = std::max(m_grid->currentRow(), 0);
    m_original.reset();
    // The mode is set directly, without calling setMode. The rowChanged call at the end applies it
    // once the rows are in place.
    m_mode = Mode::Browse;
    try {
        m_cars = Cars::list(m_ctx.store, m_ctx.client.id());
    } catch (const StoreError &e) {
        m_cars.clear();
        m_ctx.dialogs.error(this, e.message());
    }
    // Blocks currentRowChanged while the list is cleared and refilled, so rowChanged is not fired
    // for each step. It is called once explicitly afterwards.
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    for (const CarRecord &c : m_cars)
        m_grid->addItem(c.carNr.isEmpty() ? c.car : c.car + QStringLiteral("  ") + c.carNr);
    if (!m_cars.isEmpty())
        m_grid->setCurrentRow(std::min(keep, int(m_cars.size()) - 1));
    rowChanged();
}

void ClientsCarsPage::rowChanged()
{
    const int row = m_grid->currentRow();
    // With no valid row, the form is cleared with an empty record. setMode is then re-applied so
    // Edit and Delete follow whether a row exists.
    show(row >= 0 && row < m_cars.size() ? m_cars[row] : CarRecord{});
    setMode(m_mode);
}

void ClientsCarsPage::show(const CarRecord &c)
{
    m_car->setText(c.car);
    m_carNr->setText(c.carNr);
    m_engineNr->setText(c.engineNr);
    m_engineVol->setText(c.engineVol);
    m_year->setText(c.productYear);
    choose(m_gas, c.gas);
    choose(m_brakeFront, c.brakeFront);
    choose(m_brakeBack, c.brakeBack);
    choose(m_kpp, c.kpp);
    m_memo->setPlainText(c.memo);
    m_airCond->setChecked(c.airCond);
    m_abs->setChecked(c.abs);
    m_hidroAmpl->setChecked(c.hidroAmpl);
}

// Builds a record from the editors for the current client. Combos yield their current text, so the
// blank item saves as an empty string.
CarRecord ClientsCarsPage::gather() const
{
    CarRecord c;
    c.client = m_ctx.client.id();
    c.car = m_car->text();
    c.carNr = m_carNr->text();
    c.engineNr = m_engineNr->text();
    c.engineVol = m_engineVol->text();
    c.productYear = m_year->text();
    c.gas = m_gas->currentText();
    c.brakeFront = m_brakeFront->currentText();
    c.brakeBack = m_brakeBack->currentText();
    c.kpp = m_kpp->currentText();
    c.memo = m_memo->toPlainText();
    c.airCond = m_airCond->isChecked();
    c.abs = m_abs->isChecked();
    c.hidroAmpl = m_hidroAmpl->isChecked();
    return c;
}

void ClientsCarsPage::setMode(Mode mode)
{
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    const bool hasRow = m_grid->currentRow() >= 0;
    // Text editors become read-only rather than disabled, so their contents stay selectable while
    // browsing. Combos and check boxes are disabled instead.
    for (QWidget *w : m_editors) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!editing);
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            t->setReadOnly(!editing);
        else
            w->setEnabled(editing);
    }
    // The list is disabled while editing, so the current row cannot change under an unsaved edit.
    m_grid->setEnabled(!editing);
    m_pickMake->setEnabled(editing);
    action(QStringLiteral("actionCarAdd"))->setEnabled(!editing);
    action(QStringLiteral("actionCarEdit"))->setEnabled(!editing && hasRow);
    action(QStringLiteral("actionCarDelete"))->setEnabled(!editing && hasRow);
    action(QStringLiteral("actionCarPost"))->setEnabled(editing);
    action(QStringLiteral("actionCarCancel"))->setEnabled(editing);
}

void ClientsCarsPage::appendExecute()
{
    // With no original key, Cars::save receives an empty m_original for a new car.
    m_original.reset();
    show(CarRecord{});
    setMode(Mode::Insert);
    m_car->setFocus();
}

void ClientsCarsPage::editExecute()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_cars.size())
        return;
    // Remembers the make and body number, reloads so the form shows the stored values, and then
    // finds the same car again. If it is gone, the page stays in browse mode.
    const CarKey key = m_cars[row].key();
    reload();
    for (int i = 0; i < m_cars.size(); ++i)
        if (m_cars[i].car == key.car && m_cars[i].carNr == key.carNr) {
            // Selecting the row fires rowChanged, which applies the Browse mode left by reload.
            // Edit mode must therefore be set after this call.
            m_grid->setCurrentRow(i);
            m_original = key;
            setMode(Mode::Edit);
            m_car->setFocus();
            return;
        }
}

void ClientsCarsPage::deleteExecute()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_cars.size())
        return;
    try {
        Cars::remove(m_ctx.store, m_cars[row].key(),
                     [this](const QString &q) { return m_ctx.dialogs.question(this, q); });
    } catch (const StoreError &e) {
        m_ctx.dialogs.error(this, e.message());
    }
    reload();
}

void ClientsCarsPage::postExecute()
{
    if (!isEditing())
        return;
    try {
        // m_original tells the save which stored car is being replaced, and is empty for an
        // insert.
        Cars::save(m_ctx.store, gather(), m_original);
    } catch (const UserError &e) {
        m_ctx.dialogs.warning(this, e.message());
        return;
    } catch (const StoreError &e) {
        m_ctx.dialogs.error(this, e.message());
        return;
    }
    reload();
}

// Reloading drops the edit and returns to browse mode with the stored values.
void ClientsCarsPage::cancelExecute() { reload(); }

void ClientsCarsPage::pickMakeExecute()
{
    // Works only while editing, and only when the hook that picks a car make is set.
    if (!isEditing() || !m_ctx.hooks.pickCarMake)
        return;
    if (const auto make = m_ctx.hooks.pickCarMake(this))
        m_car->setText(make->toUpper());
}
