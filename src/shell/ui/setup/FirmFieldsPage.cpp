/*
 * Shows chosen columns of the firm's settings row as a form of line edits, with a warehouse combo
 * box for SKLAD, and writes them back through Firms. reload() reads the settings and the
 * configured warehouses, fills each field (money with two decimals) and returns to view mode.
 * beginEdit() unlocks the fields only for levels Firms allows, and save() turns the texts back
 * into typed values, saves them and reloads. restartWarning() builds the red label that other
 * setup pages also use.
 */
#include "shell/ui/setup/FirmFieldsPage.h"

#include "shell/Regional.h"
#include "shell/setup/Warehouses.h"
#include "shell/ui/Dialogs.h"
#include "store/Money.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looks a column up in the schema's settings table; the result may be null, and every caller
// checks for that.
const ColumnDef *settingsColumn(const QString &column)
{
    return Schema::require(QStringLiteral("settings")).column(column);
}
} // namespace

QWidget *restartWarning(QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("Внимание! После внесения изменений нужно перезапустить программу у всех "
                                        "работающих пользователей!"),
                         parent);
    l->setObjectName(QStringLiteral("restartWarning"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    return l;
}

FirmFieldsPage::FirmFieldsPage(Store &store, const QString &level, Dialogs &dialogs,
                               const QList<QPair<QString, QString>> &fields, bool withWarning, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_level(level)
    , m_dialogs(dialogs)
{
    auto *form = new QFormLayout;
    for (const auto &[column, label] : fields) {
        // SKLAD gets a combo box and stays out of m_edits, so reload() and save() handle it
        // separately from the line edits.
        if (column == QLatin1String("SKLAD")) {
            m_sklad = new QComboBox(this);
            m_sklad->setObjectName(QStringLiteral("SKLAD"));
            form->addRow(label, m_sklad);
            continue;
        }
        auto *e = new QLineEdit(this);
        e->setObjectName(column);
        const ColumnDef *c = settingsColumn(column);
        // Text columns are limited to the schema width, and Short columns accept only whole
        // numbers from 0 to 100.
        if (c && c->type == ColumnType::Text && c->width > 0)
            e->setMaxLength(c->width);
        if (c && c->type == ColumnType::Short)
            e->setValidator(new QIntValidator(0, 100, e));
        form->addRow(label, e);
        m_edits.append({column, e});
    }
    m_edit = new QPushButton(QStringLiteral("Изменить"), this);
    m_save = new QPushButton(QStringLiteral("Сохранить"), this);
    m_cancel = new QPushButton(QStringLiteral("Отменить"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_edit, m_save, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(m_edit, &QPushButton::clicked, this, &FirmFieldsPage::beginEdit);
    connect(m_save, &QPushButton::clicked, this, &FirmFieldsPage::save);
    connect(m_cancel, &QPushButton::clicked, this, &FirmFieldsPage::cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    if (withWarning)
        layout->addWidget(restartWarning(this));
    layout->addStretch();
    reload();
}

QLineEdit *FirmFieldsPage::field(const QString &column) const
{
    for (const auto &[c, e] : m_edits)
        if (c == column)
            return e;
    return nullptr;
}

void FirmFieldsPage::reload()
{
    FirmValues v;
    try {
        v = Firms::readSettings(m_store);
        if (m_sklad) {
            m_sklad->clear();
            // The first item, with empty text and empty data, stands for no warehouse; the rest
            // are the configured warehouses, shown by city or by id when the city is empty.
            m_sklad->addItem(QString(), QString());
            for (const WarehouseColumn &w : Warehouses::layout(m_store))
                if (w.configured)
                    m_sklad->addItem(w.city.isEmpty() ? w.id : w.city, w.id);
        }
    } catch (const StoreError &e) {
        // If the settings cannot be read, v stays empty and the fields are cleared instead of
        // keeping old text.
        m_dialogs.error(this, e.message());
    }
    for (const auto &[column, e] : m_edits) {
        const QVariant value = v.value(column);
        const ColumnDef *c = settingsColumn(column);
        // Money columns hold a raw integer that Money::fromRaw turns back into an amount shown
        // with two decimals; a NULL shows as an empty field.
        if (c && c->type == ColumnType::Money)
            e->setText(value.isNull() ? QString() : Regional::formatMoney(Money::fromRaw(value.toLongLong()), 2, false));
        else
            e->setText(value.toString());
    }
    if (m_sklad) {
        // A stored id missing from the list, or no id at all, gives -1, so the blank first item is
        // selected.
        const int i = m_sklad->findData(v.value(QStringLiteral("SKLAD")).toString());
        m_sklad->setCurrentIndex(std::max(i, 0));
    }
    // Every reload, including those after save and cancel, leaves the page in view mode.
    setEditing(false);
}

void FirmFieldsPage::setEditing(bool on)
{
    m_editing = on;
    for (const auto &pair : m_edits)
        pair.second->setReadOnly(!on);
    if (m_sklad)
        m_sklad->setEnabled(on);
    m_edit->setEnabled(!on);
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
}

void FirmFieldsPage::beginEdit()
{
    // A level that may not edit the firm gets no reaction at all.
    if (!Firms::canEditFirm(m_level))
        return;
    setEditing(true);
    if (!m_edits.isEmpty())
        m_edits.first().second->setFocus();
}

bool FirmFieldsPage::save()
{
    // Outside edit mode nothing is written and false is returned.
    if (!m_editing)
        return false;
    FirmValues values;
    for (const auto &[column, e] : m_edits) {
        const ColumnDef *c = settingsColumn(column);
        const QString text = e->text().trimmed();
        if (c && c->type == ColumnType::Money) {
            QString t = text;
            // Spaces are removed and a comma becomes a point, so "1 234,50" is parsed as
            // "1234.50"; an empty field stores a default Money rather than NULL. One unparsable
            // amount stops the whole save before anything is written.
            t.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
            const std::optional<Money> m = t.isEmpty() ? std::optional<Money>(Money()) : Money::tryParse(t);
            if (!m) {
                m_dialogs.warning(this, QStringLiteral("Неверная сумма: %1").arg(text));
                return false;
            }
            values.insert(column, QVariant::fromValue(*m));
        } else if (c && c->type == ColumnType::Short) {
            // An empty Short field is stored as NULL; any other text is converted with toInt().
            values.insert(column, text.isEmpty() ? QVariant() : QVariant(text.toInt()));
        } else {
            // Every other column is stored as its trimmed text, an empty one included.
            values.insert(column, text);
        }
    }
    if (m_sklad)
        values.insert(QStringLiteral("SKLAD"), m_sklad->currentData().toString());
    try {
        // On a store error the typed values stay and edit mode remains on, so the user can correct
        // them and save again.
        Firms::saveSettings(m_store, m_level, values);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return false;
    }
    // Rereads what the store now holds and returns to view mode.
    reload();
    return true;
}

// Drops the typed text by reading the stored values again.
void FirmFieldsPage::cancel() { reload(); }
