/*
 * Lists the barcodes of one part and adds or removes them through Barcodes, rebuilding the grid
 * from the store after each change. reload() fills m_rows and the grid together, so grid row i
 * always shows m_rows[i]. After an add, the returned code is looked up in the reloaded rows and
 * selected. Store errors appear as warnings and leave the dialog open. The label button is visible
 * only while a printer callback is set.
 */
#include "catalogue/ui/BarcodesDialog.h"

#include "catalogue/barcodes/BarcodeDigits.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Grid column order; ColumnCount is both the number of columns and the number of cells reload()
// writes per row.
enum Column
{
    Code,
    Kind,
    Symbology,
    User,
    Added,
    ColumnCount
};

} // namespace

BarcodesDialog::BarcodesDialog(Store &store, Dialogs &dialogs, const ActingUser &user, const PartKey &part,
                               const QString &partName, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_user(user)
    , m_part(part)
{
    setObjectName(QStringLiteral("BarcodesDialog"));
    setWindowTitle(QStringLiteral("Штрихкоды"));
    auto *layout = new QVBoxLayout(this);
    // Each inserted value is HTML-escaped because the label renders rich text.
    auto *title = new QLabel(QStringLiteral("<b>%1</b> %2<br>Поставщик %3, группа %4")
                                 .arg(part.partNumber.toHtmlEscaped(), partName.toHtmlEscaped(),
                                      part.supplier.toHtmlEscaped(), part.groupCode.toHtmlEscaped()),
                             this);
    layout->addWidget(title);

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("gridBarcodes"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Штрихкод"), QStringLiteral("Вид"),
                                       QStringLiteral("Символика"), QStringLiteral("Добавил"),
                                       QStringLiteral("Когда")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    new ColumnSizer(m_grid, {Code});
    layout->addWidget(m_grid);

    auto *entry = new QHBoxLayout;
    auto *codeLabel = new QLabel(QStringLiteral("Штрихкод:"), this);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("editBarcode"));
    m_code->setMaxLength(20);
    m_code->setPlaceholderText(QStringLiteral("введите или отсканируйте"));
    codeLabel->setBuddy(m_code);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("comboBarcodeKind"));
    // Index 0 stores no data, and addTyped() then passes no kind. Indexes 1 to 3 carry the
    // BarcodeKind as int.
    m_kind->addItem(QStringLiteral("по виду кода"));
    for (BarcodeKind k : {BarcodeKind::Maker, BarcodeKind::Supplier, BarcodeKind::Own})
        m_kind->addItem(Barcodes::kindCaption(k), int(k));
    m_add = new QPushButton(QStringLiteral("Добавить"), this);
    entry->addWidget(codeLabel);
    entry->addWidget(m_code, 1);
    entry->addWidget(m_kind);
    entry->addWidget(m_add);
    layout->addLayout(entry);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_own = buttons->addButton(QStringLiteral("Свой код"), QDialogButtonBox::ActionRole);
    m_delete = buttons->addButton(QStringLiteral("Удалить"), QDialogButtonBox::ActionRole);
    m_label = buttons->addButton(QStringLiteral("Этикетка"), QDialogButtonBox::ActionRole);
    // Stays hidden until setLabelPrinter() supplies a callback.
    m_label->hide();
    layout->addWidget(buttons);
    // Enter belongs to the code field (a scanner ends with it): no button is the default.
    for (QAbstractButton *b : buttons->buttons())
        if (auto *p = qobject_cast<QPushButton *>(b))
            p->setAutoDefault(false);
    // m_add is not in the button box, so it is switched off on its own.
    m_add->setAutoDefault(false);

    connect(m_code, &QLineEdit::returnPressed, this, &BarcodesDialog::addTyped);
    connect(m_add, &QPushButton::clicked, this, &BarcodesDialog::addTyped);
    connect(m_own, &QPushButton::clicked, this, &BarcodesDialog::addOwn);
    connect(m_delete, &QPushButton::clicked, this, &BarcodesDialog::deleteCurrent);
    connect(m_label, &QPushButton::clicked, this, [this] {
        if (m_print)
            m_print(m_part);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    WindowManners::closeOnEscape(this, m_dialogs);
    resize(640, 360);
    reload();
    m_code->setFocus();
}

void BarcodesDialog::setLabelPrinter(std::function<void(const PartKey &)> print)
{
    m_print = std::move(print);
    // A std::function converts to true only when it holds a target, so passing an empty one hides
    // the button again.
    m_label->setVisible(bool(m_print));
}

void BarcodesDialog::reload()
{
    try {
        m_rows = Barcodes::ofPart(m_store, m_part.partNumber, m_part);
    } catch (const StoreError &e) {
        // On error the grid is emptied rather than left with stale rows, and Delete is disabled.
        m_rows.clear();
        m_dialogs.warning(this, e.message());
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const BarcodeRow &r = m_rows[i];
        const QStringList cells{r.code, Barcodes::kindCaption(r.kind),
                                BarcodeDigits::symbologyName(BarcodeDigits::symbologyOf(r.code)), r.userName,
                                r.added.toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
        for (int c = 0; c < ColumnCount; ++c)
            m_grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    // Delete is enabled only while there is at least one row.
    m_delete->setEnabled(!m_rows.isEmpty());
}

void BarcodesDialog::addTyped()
{
    const QString typed = m_code->text().trimmed();
    // A blank or all-space entry, such as Enter on an empty field, does nothing.
    if (typed.isEmpty())
        return;
    std::optional<BarcodeKind> kind;
    // Index 0 leaves the kind empty for Barcodes::add to handle.
    if (m_kind->currentIndex() > 0)
        kind = BarcodeKind(m_kind->currentData().toInt());
    try {
        // The selection below looks for the code add() returns, not the typed text.
        const QString kept = Barcodes::add(m_store, m_user, m_part, typed, kind);
        m_code->clear();
        reload();
        // If the code matches several rows, the last match ends up selected.
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].code == kept)
                m_grid->selectRow(i);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        // After a refusal the text stays selected, so the next scan or keystroke replaces it.
        m_code->selectAll();
    }
    // Focus goes back to the field in every case, ready for the next scan.
    m_code->setFocus();
}

void BarcodesDialog::addOwn()
{
    try {
        const QString code = Barcodes::addOwn(m_store, m_user, m_part);
        reload();
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].code == code)
                m_grid->selectRow(i);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
}

void BarcodesDialog::deleteCurrent()
{
    const int row = m_grid->currentRow();
    // With no current row (-1) nothing happens.
    if (row < 0 || row >= m_rows.size())
        return;
    const QString code = m_rows[row].code;
    // Answering no leaves everything unchanged.
    if (!m_dialogs.question(this, QStringLiteral("Удалить штрихкод %1?").arg(code)))
        return;
    try {
        Barcodes::remove(m_store, m_user, m_part, code);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    // Reloads even after a failed remove, so the grid shows what the store now holds.
    reload();
}
