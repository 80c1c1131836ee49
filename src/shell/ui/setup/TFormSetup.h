#pragma once

#include "shell/ActingUser.h"

#include <QDialog>

class Dialogs;
class DirectoryPage;
class FirmFieldsPage;
class QAction;
class QTabWidget;
class Store;
class SuppliersPage;
class UsersPage;

// "Настройки": the active firm, suppliers, cars, users, warehouses, regions, parameters, firms and cities.
class TFormSetup : public QDialog
{
    Q_OBJECT
public:
    // Page indexes; the opening actions of the main window choose one.
    enum Page { Common, Suppliers, Cars, Users, Warehouses, Regions, Parameters, Owners, Cities, PageCount };

    TFormSetup(Store &store, const ActingUser &user, Dialogs &dialogs, QWidget *parent = nullptr);

    // Shows the page and runs the dialog modally.
    int openPage(int page);
    void setPage(int page);

    QTabWidget *tabs() const { return m_tabs; }
    FirmFieldsPage *commonPage() const { return m_common; }
    FirmFieldsPage *parametersPage() const { return m_parameters; }
    UsersPage *usersPage() const { return m_users; }
    SuppliersPage *suppliersPage() const { return m_supplierPage; }
    DirectoryPage *directoryPage(Page page) const;
    QAction *common2OwnersAction() const { return m_common2Owners; }
    QAction *owners2CommonAction() const { return m_owners2Common; }

    void common2Owners();
    void owners2Common();

signals:
    // Warehouses or cities were saved: the price grid relabels its warehouse columns.
    void warehousesChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildSuppliers();
    QWidget *buildOwners();
    Store &m_store;
    QString m_loginName, m_level;
    Dialogs &m_dialogs;
    QTabWidget *m_tabs = nullptr;
    FirmFieldsPage *m_common = nullptr, *m_parameters = nullptr;
    UsersPage *m_users = nullptr;
    SuppliersPage *m_supplierPage = nullptr;
    DirectoryPage *m_suppliers = nullptr, *m_cars = nullptr, *m_sklady = nullptr, *m_regions = nullptr,
                  *m_owners = nullptr, *m_cities = nullptr;
    QAction *m_common2Owners = nullptr, *m_owners2Common = nullptr;
};
