/*
 * Implements the accounting dialog for incoming goods. The left half lists incoming invoices
 * filtered by type, with a header form; the right half lists the lines of the invoice under the
 * cursor, with a form that picks the part from the supplier's price rows. Two modes, m_header and
 * m_line (None, Adding, Editing), decide through updateActions which actions, panels and grids are
 * usable. Posting or cancelling returns a mode to None and reloads. reload rebuilds the invoice
 * grid, keeps the selection by key, and calls invoiceChanged, which refetches the lines. The date,
 * printing, file opening and import-file choice come from m_hooks.
 */
#include "purchasing/ui/TformBuh.h"
#include "purchasing/ScanReceipt.h"

#include "exchange/InvoiceExports.h"
#include "exchange/InvoiceImport.h"
#include "reporting/SupplierList.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/Schema.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Compared with the filter combo's text: reload turns it into an empty type, and updateActions
// treats it as having no type for a new invoice.
const QString All = QStringLiteral("Все");

// Makes a read-only grid that selects one whole row at a time and has no row header. The column
// list goes to a ColumnSizer created on the grid and not kept here.
QTableView *makeGrid(const QString &name, QStandardItemModel *model, const QList<int> &texts, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    new ColumnSizer(grid, texts);
    return grid;
}

// A tool bar never folds actions away behind its extension button: the window is made wide enough.
void keepWhole(QToolBar *bar) { bar->setMinimumWidth(bar->sizeHint().width()); }

// An absent amount gives an empty cell, not zero.
QString moneyText(std::optional<Money> m) { return m ? Regional::formatCurrency(*m) : QString(); }

// Count and money cells are created right-aligned.
QStandardItem *item(const QString &text, bool right = false)
{
    auto *i = new QStandardItem(text);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

TformBuh::TformBuh(Store &store, Dialogs &dialogs, QString importDir, QString reportsDir, Hooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_importDir(std::move(importDir))
    , m_reportsDir(std::move(reportsDir))
    , m_hooks(std::move(hooks))
    , m_invoiceModel(new QStandardItemModel(this))
    , m_lineModel(new QStandardItemModel(this))
    , m_priceModel(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("TformBuh"));
    setWindowTitle(QStringLiteral("Бухгалтерия - Приход товара"));
    auto *split = new QSplitter(this);
    split->addWidget(buildInvoiceSide());
    split->addWidget(buildLineSide());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);
    // Both halves with their whole tool bars, within a screen 1366 pixels wide.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Caps the width at the screen width less 40. A 1366-pixel screen gives 1240, a 1024-pixel one
    // gives 984, and with no primary screen the width stays 1240.
    resize(std::min(1240, screen ? screen->availableGeometry().width() - 40 : 1240), 640);
    updateActions();
    // Escape treats the window as unsaved while either mode is open. The second lambda discards
    // both edits, the line first and then the header, whose cancel reloads.
    const auto unsaved = [this] { return m_header != Mode::None || m_line != Mode::None; };
    WindowManners::closeOnEscape(this, m_dialogs, unsaved, [this] {
        setLinePanel(Mode::None);
        invoiceCancel();
    });
}

// The hint serves as both tooltip and status tip. The actions are kept only through their member
// pointers.
QAction *TformBuh::makeAction(const QString &name, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

QWidget *TformBuh::buildInvoiceSide()
{
    auto *box = new QGroupBox(QStringLiteral(" Приходные накладные "), this);
    actionBuhPrihodNaklAdd = makeAction(QStringLiteral("actionBuhPrihodNaklAdd"), QStringLiteral("Добавить"),
                                        QStringLiteral("Добавить накладную"));
    actionBuhPrihodNaklEdit = makeAction(QStringLiteral("actionBuhPrihodNaklEdit"), QStringLiteral("Изменить"),
                                         QStringLiteral("Изменить накладную"));
    actionBuhPrihodNaklDelete = makeAction(QStringLiteral("actionBuhPrihodNaklDelete"), QStringLiteral("Удалить"),
                                           QStringLiteral("Удалить накладную"));
    actionBuhPrihodNaklPost = makeAction(QStringLiteral("actionBuhPrihodNaklPost"), QStringLiteral("Сохранить"),
                                         QStringLiteral("Сохранить накладную"));
    actionBuhPrihodNaklCancel = makeAction(QStringLiteral("actionBuhPrihodNaklCancel"), QStringLiteral("Отменить"),
                                           QStringLiteral("Отменить изменения"));
    actionBuhPrihodNaklPrint = makeAction(QStringLiteral("actionBuhPrihodNaklPrint"), QStringLiteral("Печать"),
                                          QStringLiteral("Печать накладной"));
    // The name, caption and hint come from the InvoiceExports entry, and invoiceExcel finds the
    // same entry again by the action's object name.
    const InvoiceExports::Action *excel = InvoiceExports::action(QStringLiteral("actionBuhPrihodNaklExcel"));
    actionBuhPrihodNaklExcel = makeAction(excel->name, excel->caption, excel->hint);
    connect(actionBuhPrihodNaklAdd, &QAction::triggered, this, &TformBuh::invoiceAdd);
    connect(actionBuhPrihodNaklEdit, &QAction::triggered, this, &TformBuh::invoiceEdit);
    connect(actionBuhPrihodNaklDelete, &QAction::triggered, this, &TformBuh::invoiceDelete);
    connect(actionBuhPrihodNaklPost, &QAction::triggered, this, &TformBuh::invoicePost);
    connect(actionBuhPrihodNaklCancel, &QAction::triggered, this, &TformBuh::invoiceCancel);
    connect(actionBuhPrihodNaklPrint, &QAction::triggered, this, &TformBuh::invoicePrint);
    connect(actionBuhPrihodNaklExcel, &QAction::triggered, this, &TformBuh::invoiceExcel);

    auto *bar = new QToolBar(box);
    bar->addActions({actionBuhPrihodNaklAdd, actionBuhPrihodNaklEdit, actionBuhPrihodNaklDelete,
                     actionBuhPrihodNaklPost, actionBuhPrihodNaklCancel});
    auto *bar2 = new QToolBar(box);
    bar2->addActions({actionBuhPrihodNaklPrint, actionBuhPrihodNaklExcel});
    comboboxBuhPrihodNaklFilter = new QComboBox(box);
    // The filter entries are the invoice types; a new invoice takes the selected one as its type.
    comboboxBuhPrihodNaklFilter->addItems({All, QStringLiteral("ПР"), QStringLiteral("ПН")});
    connect(comboboxBuhPrihodNaklFilter, &QComboBox::currentIndexChanged, this, &TformBuh::filterChanged);
    // The second bar and the filter stand under the first: side by side they do not fit half the window.
    auto *bars = new QVBoxLayout;
    bars->addWidget(bar);
    auto *second = new QHBoxLayout;
    second->addWidget(bar2);
    second->addStretch();
    second->addWidget(new QLabel(QStringLiteral("Накладные"), box));
    second->addWidget(comboboxBuhPrihodNaklFilter);
    bars->addLayout(second);
    keepWhole(bar);
    keepWhole(bar2);

    m_invoiceModel->setHorizontalHeaderLabels({QStringLiteral("№ накл."), Schema::label(QStringLiteral("prihnakl"), QStringLiteral("PRIH_NAKL_DATA")),
                                               QStringLiteral("Поставщик"), QStringLiteral("Итого с НДС")});
    gridInvoices = makeGrid(QStringLiteral("DBGridPrihNakl"), m_invoiceModel, {2}, box);
    // Moving the cursor to another invoice reloads its lines and, outside an edit, its header
    // form.
    connect(gridInvoices->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TformBuh::invoiceChanged);

    panelHeader = new QGroupBox(box);
    auto *form = new QFormLayout(panelHeader);
    datePicker = new QDateEdit(panelHeader);
    datePicker->setCalendarPopup(true);
    datePicker->setDisplayFormat(Regional::dateFormat());
    editDelay = new QLineEdit(panelHeader);
    // The delay accepts whole days from 0 to IncomingInvoices::MaxCount.
    editDelay->setValidator(new QIntValidator(0, IncomingInvoices::MaxCount, editDelay));
    labelDue = new QLabel(panelHeader);
    labelNumber = new QLabel(panelHeader);
    comboSupplier = new QComboBox(panelHeader);
    editSupplierNumber = new QLineEdit(panelHeader);
    // The supplier's number cannot be longer than its schema column.
    editSupplierNumber->setMaxLength(Schema::require(QStringLiteral("prihnakl")).column(QStringLiteral("SUPPLIERNUMBER"))->width);
    editTransport = new QLineEdit(panelHeader);
    labelGoods = new QLabel(panelHeader);
    editVat = new QLineEdit(panelHeader);
    labelTotal = new QLabel(panelHeader);
    form->addRow(QStringLiteral("Дата"), datePicker);
    auto *delay = new QHBoxLayout;
    delay->addWidget(editDelay);
    delay->addWidget(new QLabel(QStringLiteral("дней"), panelHeader));
    form->addRow(QStringLiteral("Отсрочка"), delay);
    form->addRow(QStringLiteral("Срок"), labelDue);
    form->addRow(QStringLiteral("Накладная №"), labelNumber);
    form->addRow(QStringLiteral("Поставщик"), comboSupplier);
    form->addRow(QStringLiteral("Накладная поставщика"), editSupplierNumber);
    form->addRow(QStringLiteral("Транспортные расходы (без НДС)"), editTransport);
    form->addRow(QStringLiteral("Сумма по товару (без НДС)"), labelGoods);
    form->addRow(QStringLiteral("НДС"), editVat);
    form->addRow(QStringLiteral("Итого (с НДС)"), labelTotal);
    // The header form stays disabled until Add or Edit opens it.
    panelHeader->setEnabled(false);

    auto *layout = new QVBoxLayout(box);
    layout->addLayout(bars);
    layout->addWidget(gridInvoices, 1);
    layout->addWidget(panelHeader);
    return box;
}

QWidget *TformBuh::buildLineSide()
{
    auto *box = new QGroupBox(QStringLiteral(" Товар по накладной "), this);
    actionBuhPrihodNaklTovarAdd = makeAction(QStringLiteral("actionBuhPrihodNaklTovarAdd"), QStringLiteral("Добавить"),
                                             QStringLiteral("Добавить товар"));
    actionBuhPrihodNaklTovarAddNext = makeAction(QStringLiteral("actionBuhPrihodNaklTovarAddNext"),
                                                 QStringLiteral("Продолжить"),
                                                 QStringLiteral("Сохранить товар и добавить следующий"));
    actionBuhPrihodNaklTovarEdit = makeAction(QStringLiteral("actionBuhPrihodNaklTovarEdit"), QStringLiteral("Изменить"),
                                              QStringLiteral("Изменить цену товара"));
    actionBuhPrihodNaklTovarDelete = makeAction(QStringLiteral("actionBuhPrihodNaklTovarDelete"),
                                                QStringLiteral("Удалить"), QStringLiteral("Удалить товар из накладной"));
    actionBuhPrihodNaklTovarPost = makeAction(QStringLiteral("actionBuhPrihodNaklTovarPost"), QStringLiteral("Сохранить"),
                                              QStringLiteral("Сохранить товар"));
    actionBuhPrihodNaklTovarCancel = makeAction(QStringLiteral("actionBuhPrihodNaklTovarCancel"),
                                                QStringLiteral("Отменить"), QStringLiteral("Отменить ввод товара"));
    actionBuhPrihodNaklTovarImport = makeAction(QStringLiteral("actionBuhPrihodNaklTovarImport"), QStringLiteral("Импорт"),
                                                QStringLiteral("Импорт товара из файла в накладную"));
    connect(actionBuhPrihodNaklTovarAdd, &QAction::triggered, this, &TformBuh::lineAdd);
    connect(actionBuhPrihodNaklTovarAddNext, &QAction::triggered, this, &TformBuh::lineAddNext);
    connect(actionBuhPrihodNaklTovarEdit, &QAction::triggered, this, &TformBuh::lineEdit);
    connect(actionBuhPrihodNaklTovarDelete, &QAction::triggered, this, &TformBuh::lineDelete);
    connect(actionBuhPrihodNaklTovarPost, &QAction::triggered, this, [this] { linePost(); });
    connect(actionBuhPrihodNaklTovarCancel, &QAction::triggered, this, &TformBuh::lineCancel);
    connect(actionBuhPrihodNaklTovarImport, &QAction::triggered, this, &TformBuh::lineImport);
    auto *bar = new QToolBar(box);
    bar->addActions({actionBuhPrihodNaklTovarAdd, actionBuhPrihodNaklTovarAddNext, actionBuhPrihodNaklTovarEdit,
                     actionBuhPrihodNaklTovarDelete, actionBuhPrihodNaklTovarPost, actionBuhPrihodNaklTovarCancel,
                     actionBuhPrihodNaklTovarImport});
    keepWhole(bar);

    m_lineModel->setHorizontalHeaderLabels({Schema::label(QStringLiteral("prihtovar"), QStringLiteral("PARTNUMBER")),
                                            QStringLiteral("Наименование"), Schema::label(QStringLiteral("prihtovar"), QStringLiteral("PARTCOUNT")),
                                            Schema::label(QStringLiteral("prihtovar"), QStringLiteral("PRICE_WO_NDS"))});
    gridLines = makeGrid(QStringLiteral("DBGridPrihTovar"), m_lineModel, {1}, box);
    // Moving through the lines changes only which line actions are enabled.
    connect(gridLines->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TformBuh::updateActions);

    panelLine = new QGroupBox(box);
    auto *form = new QFormLayout(panelLine);
    editPart = new QLineEdit(panelLine);
    editPart->setMaxLength(Schema::require(QStringLiteral("prihtovar")).column(QStringLiteral("PARTNUMBER"))->width);
    // Part numbers are uppercased as typed and the cursor is put back where it was. setText does
    // not emit textEdited, so the handler does not loop.
    connect(editPart, &QLineEdit::textEdited, editPart, [this](const QString &t) {
        const int pos = editPart->cursorPosition();
        editPart->setText(t.toUpper());
        editPart->setCursorPosition(pos);
    });
    // Enter in the part field looks up the supplier's price rows for that number.
    connect(editPart, &QLineEdit::returnPressed, this, &TformBuh::partEntered);
    labelPartName = new QLabel(panelLine);
    auto *part = new QHBoxLayout;
    part->addWidget(editPart);
    part->addWidget(labelPartName, 1);
    form->addRow(QStringLiteral("Товар"), part);
    m_priceModel->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Код группы")});
    gridPrice = makeGrid(QStringLiteral("DBGridPrihPrice"), m_priceModel, {0}, panelLine);
    gridPrice->setMaximumHeight(110);
    form->addRow(gridPrice);
    editCount = new QLineEdit(panelLine);
    editCount->setValidator(new QIntValidator(0, IncomingInvoices::MaxCount, editCount));
    // Enter in an empty count field does nothing, so the price field cannot be reached without a
    // count.
    connect(editCount, &QLineEdit::returnPressed, this, [this] {
        if (!editCount->text().isEmpty())
            editPrice->setFocus();
    });
    editPrice = new QLineEdit(panelLine);
    connect(editPrice, &QLineEdit::returnPressed, this, &TformBuh::priceEntered);
    editPriceVat = new QLineEdit(panelLine);
    labelListPrice = new QLabel(panelLine);
    labelSum = new QLabel(panelLine);
    buttonNext = new QPushButton(QStringLiteral("Продолжить"), panelLine);
    // Enter in the fields moves on through them; it presses "Продолжить" only where focus rests on it.
    buttonNext->setAutoDefault(false);
    // The button and the "Продолжить" tool action share one path, lineAddNext.
    connect(buttonNext, &QPushButton::clicked, actionBuhPrihodNaklTovarAddNext, &QAction::trigger);
    form->addRow(QStringLiteral("Количество"), editCount);
    form->addRow(QStringLiteral("Цена без НДС"), editPrice);
    form->addRow(QStringLiteral("Цена с НДС"), editPriceVat);
    form->addRow(QStringLiteral("Цена по прайсу"), labelListPrice);
    form->addRow(QStringLiteral("Всего:"), labelSum);
    form->addRow(buttonNext);
    panelLine->setEnabled(false);

    auto *layout = new QVBoxLayout(box);
    layout->addWidget(bar);
    layout->addWidget(gridLines, 1);
    layout->addWidget(panelLine);
    return box;
}

// Enter on the focused, enabled Next button clicks it. Any other Enter is swallowed so QDialog
// cannot accept or close the window. Other keys, Escape among them, go to QDialog.
void TformBuh::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && buttonNext->hasFocus() && buttonNext->isEnabled()) {
        buttonNext->click();
        return;
    }
    if (enter)
        return; // never closes the window
    QDialog::keyPressEvent(event);
}

// Every show starts clean: both modes are reset, the panels disabled, the date set to today and
// the suppliers reloaded. If loading the suppliers fails, the combo stays empty. filterChanged
// then reloads and moves to the last invoice.
void TformBuh::showEvent(QShowEvent *event)
{
    datePicker->setDate(m_hooks.today());
    panelHeader->setEnabled(false);
    panelLine->setEnabled(false);
    m_header = m_line = Mode::None;
    comboSupplier->clear();
    try {
        for (const SupplierEntry &s : SupplierList::load(m_store))
            comboSupplier->addItem(s.name, s.code);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    filterChanged();
    QDialog::showEvent(event);
}

// Only the modes are reset here; the panels are disabled again by the next showEvent.
void TformBuh::hideEvent(QHideEvent *event)
{
    m_header = m_line = Mode::None;
    QDialog::hideEvent(event);
}

void TformBuh::filterChanged()
{
    // The filter moves to the last invoice of the type.
    reload();
    if (!m_invoices.isEmpty())
        gridInvoices->selectRow(int(m_invoices.size()) - 1);
    gridInvoices->setFocus();
}

// Keeps the given key, or else the current invoice, and reselects it by key after the rebuild. A
// key no longer listed leaves no row selected. Selection signals are blocked while rows are
// removed and appended, and invoiceChanged is called once at the end instead.
void TformBuh::reload(const std::optional<InvoiceKey> &select)
{
    const std::optional<InvoiceKey> keep = select ? select : currentInvoice();
    const QString filter = comboboxBuhPrihodNaklFilter->currentText();
    try {
        m_invoices = IncomingInvoices::list(m_store, filter == All ? QString() : filter);
    } catch (const StoreError &e) {
        m_invoices.clear();
        m_dialogs.warning(this, e.message());
    }
    QSignalBlocker block(gridInvoices->selectionModel());
    m_invoiceModel->removeRows(0, m_invoiceModel->rowCount());
    int row = -1;
    for (const InvoiceHeader &h : m_invoices) {
        if (keep && h.key == *keep)
            row = m_invoiceModel->rowCount();
        // Rows are appended in list order, so a grid row number indexes m_invoices directly.
        m_invoiceModel->appendRow({item(h.key.displayed()), item(StoreDates::format(h.key.date)), item(h.supplierName),
                                   item(moneyText(h.total()), true)});
    }
    if (row >= 0)
        gridInvoices->selectRow(row);
    block.unblock();
    invoiceChanged();
}

// Receives a scanned code into the current invoice, then reloads it and selects the received part
// and group. If several lines match, the last one stays selected. Warnings follow after the grid
// is updated.
void TformBuh::receiveScanned(const QString &code)
{
    const std::optional<InvoiceKey> key = currentInvoice();
    // A header or line being edited keeps its own input; a scan must not post behind it.
    if (!key || m_header != Mode::None || m_line != Mode::None)
        return;
    try {
        const ScanReceipt::Result r = ScanReceipt::receive(m_store, m_user, *key, code);
        reload(*key);
        for (int i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].partNumber == r.partNumber && m_lines[i].groupCode == r.groupCode)
                gridLines->selectRow(i);
        for (const QString &w : r.warnings)
            m_dialogs.warning(this, w);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
}

// Gives nullopt when nothing is current or the grid is out of step with m_invoices.
std::optional<InvoiceKey> TformBuh::currentInvoice() const
{
    const int row = gridInvoices->currentIndex().row();
    if (row < 0 || row >= m_invoices.size())
        return std::nullopt;
    return m_invoices[row].key;
}

std::optional<InvoiceLine> TformBuh::currentLine() const
{
    const int row = gridLines->currentIndex().row();
    if (row < 0 || row >= m_lines.size())
        return std::nullopt;
    return m_lines[row];
}

// Outside a header edit the form follows the cursor; during an edit the form keeps the user's
// input. The lines are refetched either way, and a failed fetch leaves the line grid empty.
void TformBuh::invoiceChanged()
{
    const int row = gridInvoices->currentIndex().row();
    const std::optional<InvoiceHeader> h =
        row >= 0 && row < m_invoices.size() ? std::optional<InvoiceHeader>(m_invoices[row]) : std::nullopt;
    if (m_header == Mode::None)
        showHeader(h);
    m_lines.clear();
    if (h) {
        try {
            m_lines = IncomingInvoices::lines(m_store, h->key);
        } catch (const StoreError &e) {
            m_dialogs.warning(this, e.message());
        }
    }
    m_lineModel->removeRows(0, m_lineModel->rowCount());
    for (const InvoiceLine &l : m_lines)
        m_lineModel->appendRow({item(l.partNumber), item(l.partName), item(Regional::formatCount(l.count), true),
                                item(moneyText(l.price), true)});
    updateActions();
}

void TformBuh::showHeader(const std::optional<InvoiceHeader> &h)
{
    // With no invoice, a default header blanks the form. The date picker keeps its value, and
    // findData on an empty supplier gives -1, which leaves the supplier unselected.
    const InvoiceHeader v = h.value_or(InvoiceHeader{});
    // One date: the picker shows the stored date of the invoice under the cursor until an edit begins.
    if (h)
        datePicker->setDate(v.key.date);
    editDelay->setText(v.delay ? QString::number(*v.delay) : QString());
    labelDue->setText(StoreDates::format(v.due()));
    labelNumber->setText(v.key.number);
    comboSupplier->setCurrentIndex(comboSupplier->findData(v.supplier));
    editSupplierNumber->setText(v.supplierNumber);
    // Transport and VAT are blank rather than zero when no invoice is shown.
    editTransport->setText(h ? Regional::formatMoney(v.transport, 2, false) : QString());
    labelGoods->setText(moneyText(v.goods));
    editVat->setText(h ? Regional::formatMoney(v.vat, 2, false) : QString());
    labelTotal->setText(moneyText(v.total()));
}

// Header actions depend on the header mode, the filter type and a current invoice. With "Все", an
// invoice selected and nothing open, Add and Edit are off while Delete, Print and Excel are on.
// Line actions also need the header closed and an invoice current. The invoice grid is disabled
// during either edit, so the current invoice cannot change under one.
void TformBuh::updateActions()
{
    const bool editing = m_header != Mode::None;
    const bool typed = comboboxBuhPrihodNaklFilter->currentText() != All;
    const bool invoice = currentInvoice().has_value();
    actionBuhPrihodNaklPost->setEnabled(editing);
    actionBuhPrihodNaklCancel->setEnabled(editing);
    // With "Все" there is no type for a new invoice.
    actionBuhPrihodNaklAdd->setEnabled(!editing && typed);
    actionBuhPrihodNaklEdit->setEnabled(!editing && typed && invoice);
    actionBuhPrihodNaklDelete->setEnabled(!editing && invoice);
    actionBuhPrihodNaklPrint->setEnabled(!editing && invoice);
    actionBuhPrihodNaklExcel->setEnabled(!editing && invoice);
    comboboxBuhPrihodNaklFilter->setEnabled(!editing);

    const bool lineEditing = m_line != Mode::None;
    const bool lines = !editing && invoice;
    actionBuhPrihodNaklTovarPost->setEnabled(lineEditing);
    actionBuhPrihodNaklTovarCancel->setEnabled(lineEditing);
    actionBuhPrihodNaklTovarAddNext->setEnabled(lineEditing);
    actionBuhPrihodNaklTovarAdd->setEnabled(!lineEditing && lines);
    actionBuhPrihodNaklTovarImport->setEnabled(!lineEditing && lines);
    actionBuhPrihodNaklTovarEdit->setEnabled(!lineEditing && lines && currentLine().has_value());
    actionBuhPrihodNaklTovarDelete->setEnabled(!lineEditing && lines && currentLine().has_value());
    gridInvoices->setEnabled(!editing && !lineEditing);
    buttonNext->setEnabled(lineEditing);
}

void TformBuh::invoiceAdd()
{
    m_header = Mode::Adding;
    // No stored header is being edited, so invoicePost takes the add path and needs no key.
    m_editedHeader.reset();
    showHeader(std::nullopt);
    datePicker->setDate(m_hooks.today());
    if (comboSupplier->count() > 0)
        comboSupplier->setCurrentIndex(0);
    // New invoices start with zero transport and VAT, written in the comma form the fields use.
    editTransport->setText(QStringLiteral("0,00"));
    editVat->setText(QStringLiteral("0,00"));
    // A new invoice has no goods yet: neither the lines of the invoice under the cursor nor a blank total.
    labelGoods->setText(Regional::formatCurrency(Money()));
    labelTotal->setText(Regional::formatCurrency(Money()));
    // The lines of the invoice still under the cursor are hidden, since none belong to the new
    // invoice.
    m_lines.clear();
    m_lineModel->removeRows(0, m_lineModel->rowCount());
    panelHeader->setEnabled(true);
    datePicker->setFocus();
    updateActions();
}

// Reloads first, then re-reads the stored header. If another user removed it, a warning is shown
// and the window stays out of edit.
void TformBuh::invoiceEdit()
{
    reload();
    const std::optional<InvoiceKey> key = currentInvoice();
    if (!key)
        return;
    m_editedHeader = IncomingInvoices::find(m_store, *key);
    if (!m_editedHeader) {
        m_dialogs.warning(this, IncomingInvoices::changedByOthersText());
        return;
    }
    m_header = Mode::Editing;
    showHeader(m_editedHeader);
    // The picker shows the key's date, which is the date the edit starts from.
    datePicker->setDate(key->date);
    panelHeader->setEnabled(true);
    datePicker->setFocus();
    updateActions();
}

// Empty text counts as zero; other text goes to Money::parse. Callers run this inside a try that
// catches StoreError.
Money TformBuh::typedMoney(QLineEdit *edit) const
{
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? Money() : Money::parse(text);
}

// Adding passes the filter's type, which updateActions guarantees is not "Все". Editing passes the
// key of the stored header. The delay is sent only when typed. On success the form closes and
// reload selects the saved invoice.
void TformBuh::invoicePost()
{
    try {
        InvoiceInput in;
        in.date = datePicker->date();
        in.supplier = comboSupplier->currentData().toString();
        in.supplierNumber = editSupplierNumber->text().trimmed();
        if (!editDelay->text().trimmed().isEmpty())
            in.delay = editDelay->text().toInt();
        in.transport = typedMoney(editTransport);
        in.vat = typedMoney(editVat);
        const InvoiceKey saved =
            m_header == Mode::Adding
                ? IncomingInvoices::add(m_store, m_user, comboboxBuhPrihodNaklFilter->currentText(), in, m_hooks.today())
                : IncomingInvoices::edit(m_store, m_user, m_editedHeader->key, in, m_hooks.today());
        m_header = Mode::None;
        panelHeader->setEnabled(false);
        reload(saved);
    } catch (const StoreError &e) {
        // The record stays in edit; a duplicate points at the supplier's number.
        m_dialogs.warning(this, e.message());
        // On failure the edit stays open, and a message about the supplier's number puts focus on
        // that field.
        if (e.message().startsWith(QStringLiteral("Накладная поставщика")))
            editSupplierNumber->setFocus();
    }
}

// With the mode back at None, reload's call to invoiceChanged restores the form from the stored
// invoice.
void TformBuh::invoiceCancel()
{
    m_header = Mode::None;
    panelHeader->setEnabled(false);
    reload();
}

void TformBuh::invoiceDelete()
{
    const std::optional<InvoiceKey> key = currentInvoice();
    if (!key)
        return;
    try {
        // remove asks its own confirmation through the callback and reports whether it deleted;
        // the grid reloads only if it did.
        const bool deleted = IncomingInvoices::remove(m_store, m_user, *key,
                                                      [this](const QString &q) { return m_dialogs.question(this, q); });
        if (deleted)
            reload();
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
}

void TformBuh::invoicePrint()
{
    // Printing is left to the hook; without one the action does nothing.
    if (const std::optional<InvoiceKey> key = currentInvoice(); key && m_hooks.print)
        m_hooks.print(*key);
}

void TformBuh::invoiceExcel()
{
    const std::optional<InvoiceKey> key = currentInvoice();
    if (!key)
        return;
    QString path;
    try {
        // The export writes into the reports directory for this one invoice, and the resulting
        // path goes to the openFile hook.
        path = InvoiceExports::run(m_store, m_user, *InvoiceExports::action(actionBuhPrihodNaklExcel->objectName()),
                                   m_reportsDir, {}, {}, &*key);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    if (m_hooks.openFile)
        m_hooks.openFile(path);
}

// Editing locks the part, the price-row grid and the count, so only the two prices of a saved line
// can change. Adding unlocks all of them.
void TformBuh::setLinePanel(Mode mode)
{
    m_line = mode;
    panelLine->setEnabled(mode != Mode::None);
    // Only the prices of a saved line change.
    const bool identity = mode != Mode::Editing;
    editPart->setEnabled(identity);
    gridPrice->setEnabled(identity);
    editCount->setEnabled(identity);
    updateActions();
}

// Clears the form and the price rows before opening, so nothing from the last line carries over;
// it needs a current invoice.
void TformBuh::lineAdd()
{
    if (!currentInvoice())
        return;
    for (QLineEdit *e : {editPart, editCount, editPrice, editPriceVat})
        e->clear();
    labelPartName->clear();
    labelListPrice->clear();
    labelSum->clear();
    m_priceRows.clear();
    m_priceModel->removeRows(0, m_priceModel->rowCount());
    setLinePanel(Mode::Adding);
    editPart->setFocus();
}

void TformBuh::partEntered()
{
    // The lookup is trimmed and uppercased to match how lines are stored.
    const QString part = editPart->text().trimmed().toUpper();
    const std::optional<InvoiceKey> key = currentInvoice();
    if (part.isEmpty() || !key)
        return;
    try {
        // The supplier comes from the stored header of the current invoice, not from the header
        // form.
        m_priceRows = IncomingInvoices::priceRows(m_store, IncomingInvoices::find(m_store, *key)->supplier, part);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    m_priceModel->removeRows(0, m_priceModel->rowCount());
    for (const InvoicePriceRow &r : m_priceRows)
        m_priceModel->appendRow({item(r.partName), item(r.groupCode)});
    if (m_priceRows.isEmpty()) {
        m_dialogs.warning(this, IncomingInvoices::notInPriceText());
        editPart->setFocus();
        return;
    }
    // The first price row is preselected; its name and list price fill the labels until the user
    // picks another.
    gridPrice->selectRow(0);
    labelPartName->setText(m_priceRows.first().partName);
    labelListPrice->setText(moneyText(m_priceRows.first().price));
    editCount->setFocus();
}

// The price grid's current row indexes m_priceRows, which it was filled from.
std::optional<InvoicePriceRow> TformBuh::pickedRow() const
{
    const int row = gridPrice->currentIndex().row();
    if (row < 0 || row >= m_priceRows.size())
        return std::nullopt;
    return m_priceRows[row];
}

// Fills the VAT price and the total from the typed price, using the window's m_vatPercent. If that
// gives 120,00 and the count is 3, the total reads 360,00; an empty count counts as 0. When a
// price row is picked, priceWarning compares the VAT price with the list price. Focus then moves
// to Next, so Enter posts the line.
void TformBuh::priceEntered()
{
    if (editPrice->text().trimmed().isEmpty())
        return;
    Money price;
    try {
        price = typedMoney(editPrice);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    const Money withVat = IncomingInvoices::withVat(price, m_vatPercent);
    editPriceVat->setText(Regional::formatMoney(withVat, 2, false));
    const int count = editCount->text().toInt();
    labelSum->setText(Regional::formatCurrency(withVat * count));
    if (const std::optional<InvoicePriceRow> row = pickedRow()) {
        labelListPrice->setText(moneyText(row->price));
        if (const auto w = IncomingInvoices::priceWarning(withVat, row->price))
            m_dialogs.warning(this, *w);
    }
    buttonNext->setFocus();
}

// Returns whether the line was stored, which lineAddNext relies on. An empty VAT price is passed
// as nullopt.
bool TformBuh::linePost()
{
    const std::optional<InvoiceKey> key = currentInvoice();
    if (!key || m_line == Mode::None)
        return false;
    try {
        const Money price = typedMoney(editPrice);
        const std::optional<Money> withVat =
            editPriceVat->text().trimmed().isEmpty() ? std::nullopt : std::optional<Money>(typedMoney(editPriceVat));
        if (m_line == Mode::Adding) {
            const std::optional<InvoicePriceRow> row = pickedRow();
            // The picked row must belong to the part in the field.
            if (!row || row->partNumber != editPart->text().trimmed().toUpper())
                throw UserError(IncomingInvoices::notInPriceText());
            bool ok = false;
            // An empty count fails toInt and gives the count-range message.
            const int count = editCount->text().toInt(&ok);
            if (!ok)
                throw UserError(IncomingInvoices::countRangeText());
            // The price check already spoke when the price was entered.
            IncomingInvoices::postLine(m_store, m_user, *key, {row->partNumber, row->groupCode, count, price, withVat});
        } else if (const std::optional<InvoiceLine> l = currentLine()) {
            // In edit mode only the prices of the current line change, keyed by its part and
            // group.
            IncomingInvoices::changeLinePrice(m_store, m_user, *key, l->partNumber, l->groupCode, price, withVat);
        }
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return false;
    }
    // Closes the panel before the reload, so the reloaded lines are shown with the line actions
    // enabled again.
    setLinePanel(Mode::None);
    reload(*key);
    gridLines->setFocus();
    return true;
}

void TformBuh::lineAddNext()
{
    // The mode is read before posting because linePost resets it to None. An edit is only posted;
    // an add opens the next blank line.
    const bool adding = m_line == Mode::Adding;
    if (linePost() && adding)
        lineAdd();
}

// Fills the form from the stored line and locks everything but the prices. The price rows of the
// invoice's supplier are shown, and an empty list is warned about.
void TformBuh::lineEdit()
{
    const std::optional<InvoiceKey> key = currentInvoice();
    const std::optional<InvoiceLine> l = currentLine();
    if (!key || !l)
        return;
    editPart->setText(l->partNumber);
    labelPartName->setText(l->partName);
    editCount->setText(QString::number(l->count));
    editPrice->setText(Regional::formatMoney(l->price, 2, false));
    editPriceVat->setText(Regional::formatMoney(l->priceWithVat, 2, false));
    labelSum->setText(Regional::formatCurrency(l->priceWithVat * l->count));
    setLinePanel(Mode::Editing);
    try {
        m_priceRows = IncomingInvoices::priceRows(m_store, IncomingInvoices::find(m_store, *key)->supplier, l->partNumber);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    m_priceModel->removeRows(0, m_priceModel->rowCount());
    for (const InvoicePriceRow &r : m_priceRows)
        m_priceModel->appendRow({item(r.partName), item(r.groupCode)});
    if (m_priceRows.isEmpty())
        m_dialogs.warning(this, IncomingInvoices::notInPriceText());
    else
        editPrice->setFocus();
}

// No reload: the fields keep their text until the next Add clears them.
void TformBuh::lineCancel()
{
    setLinePanel(Mode::None);
    gridLines->setFocus();
}

void TformBuh::lineDelete()
{
    const std::optional<InvoiceKey> key = currentInvoice();
    const std::optional<InvoiceLine> l = currentLine();
    if (!key || !l)
        return;
    // The row is remembered so the same position stays selected after the reload. Deleting the
    // last of five rows (index 4) leaves four and selects index 3.
    const int row = gridLines->currentIndex().row();
    try {
        IncomingInvoices::deleteLine(m_store, m_user, *key, l->partNumber, l->groupCode);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    reload(*key);
    if (m_lineModel->rowCount() > 0)
        gridLines->selectRow(std::min(row, m_lineModel->rowCount() - 1));
}

// The hook picks the file, and an empty result means the choice was cancelled. Import warnings are
// shown one by one through the callback, and a stopped import shows its message as an error. The
// reload and the finished notice follow in every case, including after an error.
void TformBuh::lineImport()
{
    const std::optional<InvoiceKey> key = currentInvoice();
    if (!key || !m_hooks.chooseImportFile)
        return;
    const QString file = m_hooks.chooseImportFile();
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        m_dialogs.error(this, QStringLiteral("Не могу найти указанный файл: ") + file);
        return;
    }
    try {
        const InvoiceImportResult r = InvoiceImport::run(m_store, m_user, *key, file, m_importDir,
                                                         [this](const QString &w) { m_dialogs.warning(this, w); });
        if (r.stopped)
            m_dialogs.error(this, r.message);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    reload(*key);
    m_dialogs.information(this, InvoiceImport::finishedText());
    gridLines->setFocus();
}
