/*
 * The settings dialog builds one tab per setup area: firm fields pages for "Общие" and
 * "Параметры", the suppliers page, directory pages for cars, warehouses, regions, firms and
 * cities, and the users page. setPage(), setTabEnabled() and directoryPage() use Page values as
 * tab indexes, so the order tabs are added in must match them. Every page reloads in showEvent()
 * and drops unsaved changes in hideEvent(), so each opening starts from what the store holds.
 * Saving warehouses or cities emits warehousesChanged, and the firms tab copies details between
 * the active settings and the firm directory through Firms.
 */
#include "shell/ui/setup/TFormSetup.h"

#include "shell/setup/Firms.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "shell/ui/setup/DirectoryModel.h"
#include "shell/ui/setup/DirectoryPage.h"
#include "shell/ui/setup/FirmFieldsPage.h"
#include "shell/ui/setup/SuppliersPage.h"
#include "shell/ui/setup/UsersPage.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The settings columns of "Общие" with their captions, in form order; SKLAD becomes the warehouse
// combo box in FirmFieldsPage.
QList<QPair<QString, QString>> commonFields()
{
    return {{QStringLiteral("ID"), QStringLiteral("Идентификатор")},
            {QStringLiteral("NAMESHORT"), QStringLiteral("Наименование (короткое)")},
            {QStringLiteral("NAMELONG1"), QStringLiteral("Наименование (полное, строка 1)")},
            {QStringLiteral("NAMELONG2"), QStringLiteral("Наименование (полное, строка 2)")},
            {QStringLiteral("ADRES"), QStringLiteral("Адрес")},
            {QStringLiteral("PHONES"), QStringLiteral("Телефоны")},
            {QStringLiteral("BANK"), QStringLiteral("Банк")},
            {QStringLiteral("MFO"), QStringLiteral("МФО")},
            {QStringLiteral("ZKPO"), QStringLiteral("ОКПО")},
            {QStringLiteral("RR"), QStringLiteral("Расчетный счет")},
            {QStringLiteral("RR_PDV"), QStringLiteral("Расчетный счет НДС")},
            {QStringLiteral("COD_NDS"), QStringLiteral("Код плат. НДС")},
            {QStringLiteral("COD_SVID"), QStringLiteral("№ свидетельства")},
            {QStringLiteral("SKLAD"), QStringLiteral("Склад в городе")}};
}

// The settings columns of "Параметры" with their captions.
QList<QPair<QString, QString>> parameterFields()
{
    return {{QStringLiteral("DISCOUNTLIMIT"), QStringLiteral("Лимит скидки")},
            {QStringLiteral("NDS"), QStringLiteral("% НДС")},
            {QStringLiteral("TRANSPRASH_W_NDS"), QStringLiteral("Транспортные расходы с НДС")}};
}

} // namespace

TFormSetup::TFormSetup(Store &store, const ActingUser &user, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_loginName(user.name)
    , m_level(user.level)
    , m_dialogs(dialogs)
{
    const QString &loginName = user.name;
    const QString &loginLevel = user.level;
    setWindowTitle(QStringLiteral("Настройки"));
    setObjectName(QStringLiteral("TFormSetup"));
    resize(900, 640);
    m_tabs = new QTabWidget(this);

    // Only "Общие" carries the restart warning; "Параметры" is built without it.
    m_common = new FirmFieldsPage(store, loginLevel, dialogs, commonFields(), true, this);
    m_tabs->addTab(m_common, QStringLiteral("Общие"));
    m_tabs->addTab(buildSuppliers(), QStringLiteral("Поставщики"));
    // Each DirectoryPage takes ownership of the model created for it.
    m_cars = new DirectoryPage(new DirectoryModel(store, QStringLiteral("carsdict")), dialogs, this);
    m_tabs->addTab(m_cars, QStringLiteral("Автомобили"));
    m_users = new UsersPage(store, loginName, loginLevel, dialogs, this);
    m_tabs->addTab(m_users, QStringLiteral("Пользователи"));

    auto *skladyModel = new DirectoryModel(store, QStringLiteral("sklady"));
    // Warehouse ids are upper-cased, and GORODID shows the city name through a relation to gorod;
    // storeName() gives the names in the store's spelling so the relation query matches the store.
    skladyModel->setUpperCaseColumns({QStringLiteral("ID")});
    const int city = skladyModel->column(QStringLiteral("GORODID"));
    skladyModel->setRelation(city, QSqlRelation(skladyModel->storeName(QStringLiteral("gorod")),
                                                skladyModel->storeName(QStringLiteral("ID")),
                                                skladyModel->storeName(QStringLiteral("GORODNAME"))));
    skladyModel->setHeaderData(city, Qt::Horizontal, QStringLiteral("Город"));
    m_sklady = new DirectoryPage(skladyModel, dialogs, this);
    auto *skladyBox = new QWidget(this);
    auto *skladyLayout = new QVBoxLayout(skladyBox);
    skladyLayout->addWidget(m_sklady, 1);
    skladyLayout->addWidget(restartWarning(skladyBox));
    m_tabs->addTab(skladyBox, QStringLiteral("Склад"));
    // Connected after DirectoryPage's own handler, so the signal follows the save attempt whether
    // or not it succeeded.
    connect(m_sklady->saveButton(), &QPushButton::clicked, this, &TFormSetup::warehousesChanged);

    m_regions = new DirectoryPage(new DirectoryModel(store, QStringLiteral("region")), dialogs, this);
    m_tabs->addTab(m_regions, QStringLiteral("Регионы"));
    m_parameters = new FirmFieldsPage(store, loginLevel, dialogs, parameterFields(), false, this);
    m_tabs->addTab(m_parameters, QStringLiteral("Параметры"));
    m_tabs->addTab(buildOwners(), QStringLiteral("Фирмы"));
    auto *citiesModel = new DirectoryModel(store, QStringLiteral("gorod"));
    citiesModel->setUpperCaseColumns({QStringLiteral("ID")});
    m_cities = new DirectoryPage(citiesModel, dialogs, this);
    m_tabs->addTab(m_cities, QStringLiteral("Города"));
    // Saving cities reloads the warehouses page so its relation shows the new city names, then
    // announces the change.
    connect(m_cities->saveButton(), &QPushButton::clicked, this, [this] {
        m_sklady->reload();
        emit warehousesChanged();
    });

    // The firm's details, parameters and the firm directory are closed to managers.
    const bool firm = Firms::canEditFirm(loginLevel);
    // The Page values double as tab indexes here.
    m_tabs->setTabEnabled(Common, firm);
    m_tabs->setTabEnabled(Parameters, firm);
    m_tabs->setTabEnabled(Owners, firm);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is the default button, so Enter accepts the dialog.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // The captions the users know, whatever language Qt's own buttons speak.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    // "&Help" is there as users know it; the program has no help file.
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    // Closing drops what was not saved (hideEvent), so a window with edits asks first.
    WindowManners::closeOnEscape(this, m_dialogs, [this] {
        // A window counts as having edits when a fields page or the users page is in edit mode or
        // any directory model holds unwritten changes.
        bool unsaved = m_common->editing() || m_parameters->editing() || m_users->editing();
        for (DirectoryPage *p : {m_suppliers, m_cars, m_sklady, m_regions, m_owners, m_cities})
            unsaved = unsaved || p->model()->isDirty();
        return unsaved;
    });
}

QWidget *TFormSetup::buildSuppliers()
{
    m_supplierPage = new SuppliersPage(m_store, m_dialogs, this);
    // The supplier page's DirectoryPage stands in the lists of directory pages that reload and
    // cancel.
    m_suppliers = m_supplierPage->directory();
    return m_supplierPage;
}

QWidget *TFormSetup::buildOwners()
{
    m_owners = new DirectoryPage(new DirectoryModel(m_store, QStringLiteral("owners")), m_dialogs, this);
    // Both actions become tool buttons appended to the navigator row after its stretch, so they
    // sit at its right end.
    m_common2Owners = new QAction(QStringLiteral("Общие --> Фирмы"), this);
    m_common2Owners->setObjectName(QStringLiteral("actionCommon2Owners"));
    m_common2Owners->setToolTip(QStringLiteral(
        "Скопировать текущие настройки программы (закладки Общие и Параметры) в справочник фирм"));
    m_common2Owners->setStatusTip(m_common2Owners->toolTip());
    connect(m_common2Owners, &QAction::triggered, this, &TFormSetup::common2Owners);
    m_owners2Common = new QAction(QStringLiteral("Фирмы --> Общие"), this);
    m_owners2Common->setObjectName(QStringLiteral("actionOwners2Common"));
    m_owners2Common->setToolTip(QStringLiteral(
        "Сделать реквизиты фирмы под курсором активными (копирует информацию в закладки Общие и Параметры)"));
    m_owners2Common->setStatusTip(m_owners2Common->toolTip());
    connect(m_owners2Common, &QAction::triggered, this, &TFormSetup::owners2Common);
    for (QAction *a : {m_common2Owners, m_owners2Common}) {
        auto *b = new QToolButton(m_owners);
        b->setDefaultAction(a);
        m_owners->buttonRow()->addWidget(b);
    }
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_owners, 1);
    layout->addWidget(restartWarning(box));
    return box;
}

// Pages without a DirectoryPage, and unknown values, give null.
DirectoryPage *TFormSetup::directoryPage(Page page) const
{
    switch (page) {
    case Suppliers: return m_suppliers;
    case Cars: return m_cars;
    case Warehouses: return m_sklady;
    case Regions: return m_regions;
    case Owners: return m_owners;
    case Cities: return m_cities;
    default: return nullptr;
    }
}

void TFormSetup::setPage(int page)
{
    // Values outside the tabs leave the current tab as it is.
    if (page >= 0 && page < PageCount)
        m_tabs->setCurrentIndex(page);
}

int TFormSetup::openPage(int page)
{
    setPage(page);
    // Runs the dialog modally and returns its exec() result.
    return exec();
}

void TFormSetup::common2Owners()
{
    try {
        // On a store error the message is shown and the firms page is not reloaded.
        Firms::commonToOwners(m_store, m_level);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    m_owners->reload();
    m_dialogs.information(this, Firms::savedToDirectoryText());
}

void TFormSetup::owners2Common()
{
    // Works on the firms grid's current row; with none, nothing happens.
    const QModelIndex i = m_owners->grid()->currentIndex();
    if (!i.isValid())
        return;
    // storeRecord() gives the values as the store holds them, and field names are upper-cased, the
    // spelling the settings keys use on these pages.
    const QSqlRecord r = m_owners->model()->storeRecord(i.row());
    FirmValues firm;
    for (int c = 0; c < r.count(); ++c)
        firm.insert(r.fieldName(c).toUpper(), r.value(c));
    try {
        Firms::ownersToCommon(m_store, m_level, firm);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    // Both firm pages reread the settings that have just been made active.
    m_common->reload();
    m_parameters->reload();
    m_dialogs.information(this, Firms::activatedText());
}

void TFormSetup::showEvent(QShowEvent *event)
{
    // Every page rereads the store each time the dialog is shown.
    m_common->reload();
    m_parameters->reload();
    m_users->reload();
    for (DirectoryPage *p : {m_suppliers, m_cars, m_sklady, m_regions, m_owners, m_cities})
        p->reload();
    QDialog::showEvent(event);
}

void TFormSetup::hideEvent(QHideEvent *event)
{
    // Nothing unsaved survives the dialog; the logged-in user is current again on the users page.
    for (DirectoryPage *p : {m_suppliers, m_cars, m_sklady, m_regions, m_owners, m_cities})
        p->cancel();
    if (m_users->editing())
        m_users->cancel();
    // Called even when no edit was cancelled, so the logged-in user is always current after the
    // dialog hides.
    m_users->selectLoginUser();
    QDialog::hideEvent(event);
}
