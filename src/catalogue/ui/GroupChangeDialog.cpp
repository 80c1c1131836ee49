/*
 * Moves one price row's part to another group chosen from its supplier's groups. The constructor
 * lays out read-only fields and sets chooseGroup, which opens the groups dictionary filtered to
 * the supplier. prepare() fills the old group's fields from the store; if that read fails it shows
 * an error and returns false. A picked group is stored in m_newGroup. accept() applies the change
 * through Groups::changeGroup and closes the dialog only on success.
 */
#include "catalogue/ui/GroupChangeDialog.h"

#include "catalogue/ui/GroupsDialog.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Every field is read-only; the new group can only be set from the dictionary.
QLineEdit *readOnly(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}
} // namespace

GroupChangeDialog::GroupChangeDialog(Store &store, const QString &userLevel, Dialogs &dialogs, const PriceRow &row,
                                     QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_level(userLevel)
    , m_dialogs(dialogs)
    , m_row(row)
{
    setWindowTitle(QStringLiteral("Смена группы товара"));
    setObjectName(QStringLiteral("TGroupDlg"));
    m_part = readOnly(this);
    m_supplier = readOnly(this);
    m_oldGroup = readOnly(this);
    m_oldDiscount = readOnly(this);
    m_newGroupEdit = readOnly(this);
    m_newGroupEdit->setObjectName(QStringLiteral("newGroup"));
    m_newDiscount = readOnly(this);
    m_choose = new QPushButton(QStringLiteral("..."), this);
    // Auto-default is off so Enter goes to OK instead of opening the dictionary.
    m_choose->setAutoDefault(false);
    m_choose->setToolTip(QStringLiteral("Справочник групп"));
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(m_newGroupEdit, 1);
    newRow->addWidget(m_choose);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Код товара"), m_part);
    form->addRow(QStringLiteral("Поставщик"), m_supplier);
    form->addRow(QStringLiteral("Старая группа"), m_oldGroup);
    form->addRow(QStringLiteral("Скидка входная"), m_oldDiscount);
    form->addRow(QStringLiteral("Новая группа"), newRow);
    form->addRow(QStringLiteral("Скидка входная"), m_newDiscount);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &GroupChangeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Fixed width; the height comes from the layout.
    resize(520, sizeHint().height());

    m_part->setText(m_row.partNumber + QStringLiteral("  ") + m_row.partName);
    // Opens TFormGroups modally and returns its currentGroup() after exec(), or an empty optional
    // when it has none.
    chooseGroup = [this](const QString &supplier) -> std::optional<GroupInfo> {
        TFormGroups groups(m_store, m_level, m_dialogs, this);
        groups.setSupplierFilter(supplier);
        groups.exec();
        return groups.currentGroup();
    };
    connect(m_choose, &QPushButton::clicked, this, [this] {
        // An empty result leaves the previous choice in place.
        if (const std::optional<GroupInfo> g = chooseGroup(m_row.supplier))
            setNewGroup(*g);
    });
}

bool GroupChangeDialog::prepare()
{
    try {
        const std::optional<GroupInfo> old = Groups::find(m_store, m_row.groupCode, m_row.supplier);
        // If the group is not found, only its code is shown, the discount stays empty, and the
        // supplier field shows the supplier code alone.
        m_oldGroup->setText(m_row.groupCode + (old ? QStringLiteral("  ") + old->name : QString()));
        m_oldDiscount->setText(old ? QString::number(old->discount) : QString());
        m_supplier->setText((old ? old->supplierName + QStringLiteral("  ") : QString()) + m_row.supplier);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return false;
    }
    return true;
}

void GroupChangeDialog::setNewGroup(const GroupInfo &group)
{
    m_newGroup = group;
    m_newGroupEdit->setText(group.code + QStringLiteral("  ") + group.name);
    m_newDiscount->setText(QString::number(group.discount));
}

void GroupChangeDialog::accept()
{
    // m_newGroup starts with an empty code until a group is picked. A blank code only warns, and
    // the dialog stays open.
    if (m_newGroup.code.trimmed().isEmpty()) {
        m_dialogs.warning(this, Groups::emptyNewGroupText());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The change is made under the user level given to the constructor.
        Groups::changeGroup(m_store, m_level,
                            {m_row.supplier, m_row.partNumber, m_row.groupCode, m_newGroup.code});
    } catch (const StoreError &e) {
        // The wait cursor is removed before the error box appears, and the dialog stays open for
        // another try.
        QApplication::restoreOverrideCursor();
        m_dialogs.error(this, e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    QDialog::accept();
}
