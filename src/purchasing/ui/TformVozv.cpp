/*
 * Keeps supplier return notes. The left side lists the notes of the type chosen in the filter and
 * opens a header form for a note's date, supplier and VAT. The right side lists the note's goods
 * and finds stock units of a part that can be returned to the note's supplier. Three
 * list-and-model pairs (m_notes, m_lines, m_units) are filled row for row, so a grid row indexes
 * its list. Every change goes through SupplierReturns, then the notes are reloaded and the note is
 * found again by key. Mode locks the notes grid and the filter while the header form is open.
 * updateActions() sets every action's enabled state from the mode, the filter and the three
 * selections.
 */
#include "purchasing/ui/TformVozv.h"

#include "catalogue/ui/Balloon.h"
#include "reporting/SupplierList.h"
#include "reporting/ui/ReportViewer.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"
#include "store/UnitTransitions.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every grid is read-only and selects one whole row, so the rest of the code reads only
// currentIndex().row().
QTableView *makeGrid(QWidget *parent, const QString &name, QStandardItemModel *model, const QList<int> &texts)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    new ColumnSizer(grid, texts);
    return grid;
}

// Cells for numbers are right-aligned; money() formats through formatCurrency first.
QStandardItem *number(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QStandardItem *money(Money m) { return number(Regional::formatCurrency(m)); }

QLineEdit *readOnly(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

TformVozv::TformVozv(Store &store, Dialogs &dialogs, QString reportsDir, Printer printer, QWidget *parent)
    : QWidget(parent, WindowManners::workWindowFlags())
    , m_store(store)
    , m_dialogs(dialogs)
    , m_reportsDir(std::move(reportsDir))
    , m_printer(std::move(printer))
    , m_balloon([](const QString &text, QWidget *control) { ShowBalloon(text, BalloonKind::Warning, control); })
    , m_opener([this](const QString &path) { ReportViewer::showFile(path, this); })
{
    setObjectName(QStringLiteral("TformVozv"));
    setWindowTitle(QStringLiteral("Бухгалтерия - Возврат товара"));
    resize(1100, 600);
    auto *layout = new QHBoxLayout(this);

    // Left: the notes.
    auto *notesBox = new QGroupBox(QStringLiteral(" Возвратные накладные "), this);
    auto *left = new QVBoxLayout(notesBox);
    QToolBar *bar = makeBar(notesBox);
    // makeAction puts each action on its toolbar and also adds it to the widget.
    actionBuhVozvNaklAdd = makeAction(bar, "actionBuhVozvNaklAdd", QStringLiteral("Добавить"),
                                      &TformVozv::actionBuhVozvNaklAddExecute);
    actionBuhVozvNaklEdit = makeAction(bar, "actionBuhVozvNaklEdit", QStringLiteral("Изменить"),
                                       &TformVozv::actionBuhVozvNaklEditExecute);
    actionBuhVozvNaklDelete = makeAction(bar, "actionBuhVozvNaklDelete", QStringLiteral("Удалить"),
                                         &TformVozv::actionBuhVozvNaklDeleteExecute);
    actionBuhVozvNaklPost = makeAction(bar, "actionBuhVozvNaklPost", QStringLiteral("Сохранить"),
                                       &TformVozv::actionBuhVozvNaklPostExecute);
    actionBuhVozvNaklCancel = makeAction(bar, "actionBuhVozvNaklCancel", QStringLiteral("Отменить"),
                                         &TformVozv::actionBuhVozvNaklCancelExecute);
    // The filter stands beside the second bar: beside the first it would push its actions out of sight.
    bar->setMinimumWidth(bar->sizeHint().width());
    left->addWidget(bar);
    auto *top = new QHBoxLayout;
    // Index 0, "Все", means no type, and filterType() returns an empty string for it. Adding and
    // editing a note need a concrete type.
    comboboxBuhVozvNaklFilter = new QComboBox(notesBox);
    comboboxBuhVozvNaklFilter->setObjectName(QStringLiteral("comboboxBuhVozvNaklFilter"));
    comboboxBuhVozvNaklFilter->addItem(QStringLiteral("Все"));
    comboboxBuhVozvNaklFilter->addItems(SupplierReturns::types());
    QToolBar *bar2 = makeBar(notesBox);
    actionBuhVozvNaklPrint = makeAction(bar2, "actionBuhVozvNaklPrint", QStringLiteral("Печать"),
                                        &TformVozv::actionBuhVozvNaklPrintExecute);
    actionBuhVozvNaklExcel = makeAction(bar2, "actionBuhVozvNaklExcel", QStringLiteral("Экспорт"),
                                        &TformVozv::actionBuhVozvNaklExcelExecute);
    actionBuhVozvNaklExcel->setStatusTip(QStringLiteral("Экспорт данных текущей накладной в Excel"));
    actionBuhVozvNaklExcel->setToolTip(actionBuhVozvNaklExcel->statusTip());
    top->addWidget(bar2);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Накладные"), notesBox));
    top->addWidget(comboboxBuhVozvNaklFilter);
    left->addLayout(top);
    m_notesModel = new QStandardItemModel(0, 4, this);
    m_notesModel->setHorizontalHeaderLabels({QStringLiteral("№ возв. накл."), QStringLiteral("Дата"),
                                             QStringLiteral("Поставщик"), QStringLiteral("Итого с НДС")});
    notesGrid = makeGrid(notesBox, QStringLiteral("DBGridVozvNakl"), m_notesModel, {2});
    left->addWidget(notesGrid, 1);

    // The header form is shown only in Adding and Editing.
    headerPanel = new QWidget(notesBox);
    auto *form = new QFormLayout(headerPanel);
    // The picker starts at today and goes back to today on each showing made while not editing.
    datePicker = new QDateEdit(QDate::currentDate(), headerPanel);
    datePicker->setCalendarPopup(true);
    datePicker->setDisplayFormat(Regional::dateFormat());
    // The number, net and gross fields are read-only and come from the note. Only VAT and the
    // supplier are entered by the user.
    numberEdit = readOnly(headerPanel);
    supplierCombo = new QComboBox(headerPanel);
    netEdit = readOnly(headerPanel);
    vatEdit = new QLineEdit(headerPanel);
    grossEdit = readOnly(headerPanel);
    form->addRow(QStringLiteral("Дата"), datePicker);
    form->addRow(QStringLiteral("Накладная №"), numberEdit);
    form->addRow(QStringLiteral("Поставщик"), supplierCombo);
    form->addRow(QStringLiteral("Сумма без НДС"), netEdit);
    form->addRow(QStringLiteral("НДС"), vatEdit);
    form->addRow(QStringLiteral("Итого с НДС"), grossEdit);
    left->addWidget(headerPanel);
    // The goods show five columns to the notes' four, the longer titles among them.
    layout->addWidget(notesBox, 2);

    // Right: the goods of the note and the units that may join it.
    auto *goodsBox = new QGroupBox(QStringLiteral(" Товар по накладной "), this);
    auto *right = new QVBoxLayout(goodsBox);
    m_goodsBar = makeBar(goodsBox);
    actionBuhVozvTovarAddAll = makeAction(m_goodsBar, "actionBuhVozvTovarAddAll", QStringLiteral("Добавить все"),
                                          &TformVozv::actionBuhVozvTovarAddAllExecute);
    actionBuhVozvTovarAdd = makeAction(m_goodsBar, "actionBuhVozvTovarAdd", QStringLiteral("Добавить"),
                                       &TformVozv::actionBuhVozvTovarAddExecute);
    actionBuhVozvTovarDelete = makeAction(m_goodsBar, "actionBuhVozvTovarDelete", QStringLiteral("Удалить"),
                                          &TformVozv::actionBuhVozvTovarDeleteExecute);
    right->addWidget(m_goodsBar);
    m_goodsModel = new QStandardItemModel(0, 5, this);
    m_goodsModel->setHorizontalHeaderLabels({QStringLiteral("Код товара"), QStringLiteral("Наименование"),
                                             QStringLiteral("Цена (без НДС)"), QStringLiteral("Накладная поставщика"),
                                             QStringLiteral("Кол-во")});
    goodsGrid = makeGrid(goodsBox, QStringLiteral("DBGridVozvTovar"), m_goodsModel, {1});
    right->addWidget(goodsGrid, 1);
    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("Товар"), goodsBox));
    partEdit = new QLineEdit(goodsBox);
    partEdit->setMaxLength(22);
    find->addWidget(partEdit);
    right->addLayout(find);
    m_unitsModel = new QStandardItemModel(0, 4, this);
    m_unitsModel->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Код группы"),
                                             QStringLiteral("Цена вход (б НДС)"), QStringLiteral("Накл. поставщика")});
    unitsGrid = makeGrid(goodsBox, QStringLiteral("DBGridSklTovarV"), m_unitsModel, {0});
    right->addWidget(unitsGrid, 1);
    layout->addWidget(goodsBox, 3);

    // After the reload, the first note is selected even if the previous one was kept.
    connect(comboboxBuhVozvNaklFilter, &QComboBox::currentIndexChanged, this, [this] {
        loadNotes();
        if (m_notesModel->rowCount() > 0)
            notesGrid->setCurrentIndex(m_notesModel->index(0, 0));
        notesGrid->setFocus();
    });
    // Found units are cleared because they were searched for the previous note's supplier.
    connect(notesGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        loadGoods();
        m_units.clear();
        m_unitsModel->removeRows(0, m_unitsModel->rowCount());
        updateActions();
    });
    connect(goodsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TformVozv::updateActions);
    connect(unitsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TformVozv::updateActions);
    // Enter in the part field runs the unit search, and a double-click on a unit adds it to the
    // note.
    connect(partEdit, &QLineEdit::returnPressed, this, &TformVozv::findUnits);
    connect(unitsGrid, &QAbstractItemView::doubleClicked, this, &TformVozv::actionBuhVozvTovarAddExecute);
    // Puts the actions into their Browse state before the first load.
    setMode(Mode::Browse);
    WindowManners::closeOnEscape(this, m_dialogs, [this] { return editing(); },
                                 [this] { actionBuhVozvNaklCancelExecute(); });
}

QToolBar *TformVozv::makeBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

QAction *TformVozv::makeAction(QToolBar *bar, const char *name, const QString &text, void (TformVozv::*slot)())
{
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    bar->addAction(a);
    addAction(a);
    return a;
}

// The base handler runs first. While a note is open in the form, its typed values are kept and
// nothing is reloaded.
void TformVozv::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!editing()) {
        datePicker->setDate(QDate::currentDate());
        refresh();
    }
}

QString TformVozv::filterType() const
{
    return comboboxBuhVozvNaklFilter->currentIndex() <= 0 ? QString() : comboboxBuhVozvNaklFilter->currentText();
}

// Keeps the supplier chosen in the combo by code across the reload. loadNotes() then refreshes the
// left side.
void TformVozv::refresh()
{
    const QString keep = supplierCombo->currentData().toString();
    supplierCombo->clear();
    try {
        for (const SupplierEntry &s : SupplierList::load(m_store))
            supplierCombo->addItem(s.name, s.code);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    if (const int i = supplierCombo->findData(keep); i >= 0)
        supplierCombo->setCurrentIndex(i);
    loadNotes();
}

// The current note is remembered and found again by key after the reload. When it is gone, the
// first row is selected. A store error leaves the list empty.
void TformVozv::loadNotes()
{
    const std::optional<ReturnNote> keep = currentNote();
    m_notesModel->removeRows(0, m_notesModel->rowCount());
    try {
        m_notes = SupplierReturns::list(m_store, filterType());
    } catch (const StoreError &e) {
        m_notes.clear();
        m_dialogs.warning(this, e.message());
    }
    for (const ReturnNote &n : m_notes)
        m_notesModel->appendRow({new QStandardItem(n.key.displayed()), new QStandardItem(StoreDates::format(n.key.date)),
                                 new QStandardItem(n.supplierName), money(n.gross())});
    if (!keep || !selectNote(keep->key)) {
        if (m_notesModel->rowCount() > 0)
            notesGrid->setCurrentIndex(m_notesModel->index(0, 0));
    }
    // Goods are reloaded here directly, not only through the selection signal, so they are
    // refreshed even when the current row stays the same.
    loadGoods();
    updateActions();
}

// Compares the whole key; returns false when that note is not in the filtered list.
bool TformVozv::selectNote(const ReturnNoteKey &key)
{
    for (int i = 0; i < m_notes.size(); ++i)
        if (m_notes[i].key == key) {
            notesGrid->setCurrentIndex(m_notesModel->index(i, 0));
            return true;
        }
    return false;
}

std::optional<ReturnNote> TformVozv::currentNote() const
{
    const int row = notesGrid->currentIndex().row();
    if (row < 0 || row >= m_notes.size())
        return std::nullopt;
    return m_notes[row];
}

// On a store error m_lines stays empty, because it was cleared before the read.
void TformVozv::loadGoods()
{
    m_goodsModel->removeRows(0, m_goodsModel->rowCount());
    m_lines.clear();
    const std::optional<ReturnNote> note = currentNote();
    if (!note)
        return;
    try {
        m_lines = SupplierReturns::lines(m_store, note->key);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    for (const SupplierReturnLine &l : m_lines)
        m_goodsModel->appendRow({new QStandardItem(l.partNumber), new QStandardItem(l.partName), money(l.price),
                                 new QStandardItem(l.supplierInvoice), number(Regional::formatCount(l.count))});
    if (m_goodsModel->rowCount() > 0)
        goodsGrid->setCurrentIndex(m_goodsModel->index(0, 0));
}

// Searches by the note's own supplier, not by the header combo, and needs a part to be typed. When
// there is none, the units stay empty.
void TformVozv::loadUnits()
{
    m_unitsModel->removeRows(0, m_unitsModel->rowCount());
    m_units.clear();
    const std::optional<ReturnNote> note = currentNote();
    if (!note || partEdit->text().trimmed().isEmpty())
        return;
    try {
        m_units = SupplierReturns::returnable(m_store, note->supplier, partEdit->text().trimmed());
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    for (const ReturnableUnit &u : m_units)
        m_unitsModel->appendRow({new QStandardItem(u.partName), new QStandardItem(u.groupCode), money(u.price),
                                 new QStandardItem(u.supplierInvoice)});
    if (m_unitsModel->rowCount() > 0)
        unitsGrid->setCurrentIndex(m_unitsModel->index(0, 0));
    updateActions();
}

// Any mode other than Browse shows and opens the header form and locks the note list and the
// filter, so the note being edited cannot change.
void TformVozv::setMode(Mode mode)
{
    m_mode = mode;
    headerPanel->setVisible(mode != Mode::Browse);
    headerPanel->setEnabled(mode != Mode::Browse);
    notesGrid->setEnabled(mode == Mode::Browse);
    comboboxBuhVozvNaklFilter->setEnabled(mode == Mode::Browse);
    updateActions();
}

// Adding and editing a note need a concrete filter type, while delete, print and export need only
// a selected note. With "Все" chosen and a note selected, Delete is open but Edit is not. Goods
// actions also need units found or a goods row selected.
void TformVozv::updateActions()
{
    const bool browse = m_mode == Mode::Browse;
    const bool typed = !filterType().isEmpty();
    const bool hasNote = currentNote().has_value();
    actionBuhVozvNaklPost->setEnabled(!browse);
    actionBuhVozvNaklCancel->setEnabled(!browse);
    actionBuhVozvNaklAdd->setEnabled(browse && typed);
    actionBuhVozvNaklEdit->setEnabled(browse && typed && hasNote);
    actionBuhVozvNaklDelete->setEnabled(browse && hasNote);
    actionBuhVozvNaklPrint->setEnabled(browse && hasNote);
    actionBuhVozvNaklExcel->setEnabled(browse && hasNote);
    actionBuhVozvTovarAddAll->setEnabled(browse && hasNote && !m_units.isEmpty());
    actionBuhVozvTovarAdd->setEnabled(browse && hasNote && unitsGrid->currentIndex().isValid());
    actionBuhVozvTovarDelete->setEnabled(browse && hasNote && goodsGrid->currentIndex().isValid());
}

// VAT goes into the one editable amount field; net and gross are shown read-only.
void TformVozv::showTotals(const ReturnNote &note)
{
    netEdit->setText(Regional::formatCurrency(note.net));
    vatEdit->setText(Regional::formatMoney(note.vat, 2, false));
    grossEdit->setText(Regional::formatCurrency(note.gross()));
}

// An empty ReturnNote zeroes the totals. The supplier combo and the date keep what they showed.
void TformVozv::actionBuhVozvNaklAddExecute()
{
    if (editing() || filterType().isEmpty())
        return;
    numberEdit->clear();
    showTotals(ReturnNote{});
    setMode(Mode::Adding);
    datePicker->setFocus();
}

// Notes are reloaded first so the form shows current values. If the note has gone, the form is not
// opened.
void TformVozv::actionBuhVozvNaklEditExecute()
{
    if (editing() || filterType().isEmpty())
        return;
    loadNotes();
    const std::optional<ReturnNote> note = currentNote();
    if (!note)
        return;
    // The picker shows the note's own date: saving a VAT change must not move the note to today.
    datePicker->setDate(note->key.date);
    numberEdit->setText(note->key.displayed());
    if (const int i = supplierCombo->findData(note->supplier); i >= 0)
        supplierCombo->setCurrentIndex(i);
    showTotals(*note);
    setMode(Mode::Editing);
    datePicker->setFocus();
}

void TformVozv::actionBuhVozvNaklPostExecute()
{
    if (!editing())
        return;
    try {
        ReturnNote saved;
        // A new note takes its type from the filter. An edit sends the key together with the new
        // date, the parsed VAT and the supplier.
        if (m_mode == Mode::Adding) {
            saved = SupplierReturns::create(m_store, m_user, filterType(), supplierCombo->currentData().toString(),
                                            datePicker->date());
        } else {
            const std::optional<ReturnNote> note = currentNote();
            // The note vanished between opening and saving, so the form stays open with the stale
            // message.
            if (!note)
                throw UserError(UnitTransitions::staleText());
            saved = SupplierReturns::edit(m_store, m_user, note->key, datePicker->date(), Money::parse(vatEdit->text()),
                                          supplierCombo->currentData().toString());
        }
        // The selection is looked up by the returned key, because an edit can give the note a new
        // date, and the date is part of the key.
        setMode(Mode::Browse);
        loadNotes();
        selectNote(saved.key);
    } catch (const StoreError &e) {
        // The note stays in edit with what the user typed.
        m_dialogs.warning(this, e.message());
    }
}

void TformVozv::actionBuhVozvNaklCancelExecute()
{
    if (!editing())
        return;
    // Back to Browse with a fresh list. The form's values are replaced the next time it is opened.
    setMode(Mode::Browse);
    loadNotes();
}

void TformVozv::actionBuhVozvNaklDeleteExecute()
{
    const std::optional<ReturnNote> note = currentNote();
    if (editing() || !note)
        return;
    try {
        SupplierReturns::remove(m_store, m_user, note->key, [this](const QString &q) { return m_dialogs.question(this, q); });
    } catch (const UserError &e) {
        // The goods-first message is recognised by its text and pointed at the goods delete button
        // as a balloon. Every other refusal shows as a warning.
        if (e.message() == SupplierReturns::goodsFirstText())
            m_balloon(e.message(), m_goodsBar->widgetForAction(actionBuhVozvTovarDelete));
        else
            m_dialogs.warning(this, e.message());
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    // The list is reloaded whether the note was deleted, kept or the call failed.
    loadNotes();
}

// Does nothing without a typed part or a selected note. An empty result shows a balloon at the
// part field instead of a dialog.
void TformVozv::findUnits()
{
    if (partEdit->text().trimmed().isEmpty() || !currentNote())
        return;
    loadUnits();
    if (m_units.isEmpty())
        m_balloon(SupplierReturns::notInStockText(), partEdit);
    else
        unitsGrid->setFocus();
}

// The order matters. loadNotes() refreshes the totals and selectNote() finds the changed note
// again. Goods and units are then reloaded explicitly, so the unit list shows what is still
// returnable.
void TformVozv::afterGoodsChange(const ReturnNote &note)
{
    loadNotes();
    selectNote(note.key);
    loadGoods();
    loadUnits();
}

void TformVozv::addToNote(const QList<qint64> &recnos)
{
    const std::optional<ReturnNote> note = currentNote();
    // An empty list of record numbers, as "Добавить все" sends with no units found, makes no store
    // call.
    if (editing() || !note || recnos.isEmpty())
        return;
    try {
        afterGoodsChange(SupplierReturns::addUnits(m_store, m_user, note->key, recnos));
    } catch (const StoreError &e) {
        // Units another workstation took are gone from the list after the message.
        m_dialogs.warning(this, e.message());
        // Only the units are re-read here; the note and its goods are left as they were.
        loadUnits();
    }
}

// Adds the one unit under the cursor, found by its record number.
void TformVozv::actionBuhVozvTovarAddExecute()
{
    const int row = unitsGrid->currentIndex().row();
    if (row >= 0 && row < m_units.size())
        addToNote({m_units[row].recno});
}

void TformVozv::actionBuhVozvTovarAddAllExecute()
{
    QList<qint64> recnos;
    for (const ReturnableUnit &u : m_units)
        recnos << u.recno;
    addToNote(recnos);
}

void TformVozv::actionBuhVozvTovarDeleteExecute()
{
    const std::optional<ReturnNote> note = currentNote();
    const int row = goodsGrid->currentIndex().row();
    if (editing() || !note || row < 0 || row >= m_lines.size())
        return;
    // The line is identified for removal by part number, group code and price. When removeLine
    // returns nothing, no reload follows.
    const SupplierReturnLine line = m_lines[row];
    try {
        const std::optional<ReturnNote> saved =
            SupplierReturns::removeLine(m_store, m_user, note->key, line.partNumber, line.groupCode, line.price,
                                        [this](const QString &q) { return m_dialogs.question(this, q); });
        if (saved)
            afterGoodsChange(*saved);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        loadNotes();
    }
}

void TformVozv::actionBuhVozvNaklPrintExecute()
{
    const std::optional<ReturnNote> note = currentNote();
    if (editing() || !note)
        return;
    // The printed note is chosen by its type, number and date.
    m_printer(QStringLiteral("VozvNakl"), {{QStringLiteral("cType"), note->key.type},
                                           {QStringLiteral("cNum"), note->key.number},
                                           {QStringLiteral("dDate"), note->key.date}});
}

void TformVozv::actionBuhVozvNaklExcelExecute()
{
    const std::optional<ReturnNote> note = currentNote();
    if (editing() || !note)
        return;
    try {
        const QString path = SupplierReturns::writeExport(m_store, note->key, m_reportsDir);
        // The viewer opens only when a file exists at the returned path.
        if (QFileInfo::exists(path))
            m_opener(path);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
}
