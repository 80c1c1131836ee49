/*
 * Builds the suppliers page on a DirectoryModel over the supplier table. A DirectoryPage with its
 * grid hidden supplies the navigator and the save and cancel logic, a list view shows the NAME
 * column, and a QDataWidgetMapper binds the form editors to the current row. The list, the hidden
 * grid and the mapper are kept on one row through currentChanged() and the selection signals,
 * while the SHOW check box is written by hand through CheckStateRole. Deleting a supplier is
 * refused while SupplierUse reports that it is in use.
 */
#include "shell/ui/setup/SuppliersPage.h"

#include "shell/setup/SupplierUse.h"
#include "shell/ui/setup/DirectoryModel.h"
#include "shell/ui/setup/DirectoryPage.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QCheckBox>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order of the form's rows and their captions; NOTE gets a multi-line editor and every other
// column a line edit.
const struct { const char *column, *caption; } Fields[] = {
    {"SUPPLIER", "Код"},          {"NAME", "Название"},   {"ADDRESS", "Адрес"},
    {"PREFIX", "Код города"},     {"PHONE", "Телефон"},   {"FAX", "Факс"},
    {"EMAIL", "Электронная почта"}, {"WEB", "WEB-сайт"}, {"NOTE", "Примечание"},
    {"RATE", "Курс"},             {"IPN", "ИНН"},         {"SVIDOCTVO", "Свидетельство"},
};

} // namespace

SuppliersPage::SuppliersPage(Store &store, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
{
    // Created without a parent because DirectoryPage takes ownership of the model.
    m_model = new DirectoryModel(store, QStringLiteral("supplier"));
    m_model->setUpperCaseColumns({QStringLiteral("SUPPLIER")});
    m_directory = new DirectoryPage(m_model, dialogs, this);
    m_directory->grid()->hide(); // the list and the fields below stand in for the grid
    // Reads the row's code and name as the model shows them; the refusal names the supplier by
    // name, or by code when the name is empty, and a store error also refuses, with its message.
    m_directory->setDeleteCheck([this, &store](int row) {
        const auto text = [this, row](const char *column) {
            return m_model->index(row, m_model->column(QString::fromLatin1(column))).data().toString();
        };
        const QString code = text("SUPPLIER"), name = text("NAME");
        try {
            const QStringList uses = SupplierUse::uses(store, code);
            return uses.isEmpty() ? QString() : SupplierUse::refusedText(name.isEmpty() ? code : name, uses);
        } catch (const StoreError &e) {
            return e.message();
        }
    });

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("supplierList"));
    m_list->setModel(m_model);
    // The list shows names only and cannot be edited; editing goes through the form.
    m_list->setModelColumn(m_model->column(QStringLiteral("NAME")));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMaximumWidth(260);

    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(m_model);
    // With AutoSubmit an editor's value goes into the model when the editor loses focus; it is
    // still written only by submitAll().
    m_mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    auto *form = new QFormLayout;
    const TableDef &t = Schema::require(QStringLiteral("supplier"));
    for (const auto &f : Fields) {
        const QString column = QString::fromLatin1(f.column);
        QWidget *editor;
        if (column == QLatin1String("NOTE")) {
            auto *memo = new QPlainTextEdit(this);
            memo->setMaximumHeight(70);
            editor = memo;
            // The plain text editor is mapped through its plainText property, given by name.
            m_mapper->addMapping(memo, m_model->column(column), "plainText");
        } else {
            auto *line = new QLineEdit(this);
            const ColumnDef *c = t.column(column);
            // Line edits take no more characters than the schema's width for text columns.
            if (c && c->type == ColumnType::Text && c->width > 0)
                line->setMaxLength(c->width);
            editor = line;
            m_mapper->addMapping(line, m_model->column(column));
        }
        editor->setObjectName(column);
        form->addRow(QString::fromUtf8(f.caption), editor);
    }
    m_show = new QCheckBox(QStringLiteral("Выгружать в наш прайс"), this);
    m_show->setObjectName(QStringLiteral("SHOW"));
    form->addRow(QString(), m_show);
    // clicked is emitted only by the user, not by setChecked() in currentChanged(), so showing a
    // row does not write SHOW back.
    connect(m_show, &QCheckBox::clicked, this, [this](bool on) {
        const int row = m_mapper->currentIndex();
        if (row >= 0)
            m_model->setData(m_model->index(row, m_model->column(QStringLiteral("SHOW"))),
                             on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    });

    // Pushes text still in a focused editor into the model before submitAll(), since AutoSubmit
    // writes only when focus leaves.
    connect(m_directory, &DirectoryPage::aboutToSave, m_mapper, &QDataWidgetMapper::submit);
    // The list, the hidden grid (whose current row the navigator uses) and the fields follow one row.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) { currentChanged(i.row()); });
    connect(m_directory->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Moves the list only when it is on another row, which ends the chain grid, list,
                // currentChanged(), grid.
                if (m_list->currentIndex().row() != i.row())
                    m_list->setCurrentIndex(m_model->index(i.row(), m_list->modelColumn()));
            });
    // After each select() the model resets, and the first row is chosen so the form is not left
    // empty; with no rows nothing is chosen.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            m_list->setCurrentIndex(m_model->index(0, m_list->modelColumn()));
    });
    // When add() appends a row, the list moves to it, so the form shows the new empty row.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first) {
        m_list->setCurrentIndex(m_model->index(first, m_list->modelColumn()));
    });

    auto *body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addLayout(form, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_directory);
    layout->addLayout(body, 1);
    // The first load happened inside the DirectoryPage constructor, before the modelReset
    // connection existed, so the first row is chosen here.
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, m_list->modelColumn()));
}

// Editors are found by their object names, which are the column names; the check box is named
// SHOW.
QWidget *SuppliersPage::field(const QString &column) const { return findChild<QWidget *>(column); }

void SuppliersPage::currentChanged(int row)
{
    m_mapper->setCurrentIndex(row);
    // The navigator works on the grid's current row, so the grid follows the list.
    if (m_directory->grid()->currentIndex().row() != row)
        m_directory->grid()->setCurrentIndex(m_model->index(row, 0));
    // The check box shows SHOW's check state; with no row it is unchecked.
    m_show->setChecked(row >= 0
                       && m_model->data(m_model->index(row, m_model->column(QStringLiteral("SHOW"))), Qt::CheckStateRole)
                              .toInt() == Qt::Checked);
}
