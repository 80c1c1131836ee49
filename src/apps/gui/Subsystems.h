#pragma once

#include "documents/ReportProject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

struct ActingUser;
class BasketPanel;
class CrossPanel;
class TFormImportUNI;
class ReportRunner;
class ReportWait;
class CurrentClient;
class Dialogs;
class SearchPanel;
class ShellApplication;
class TFormGroups;
class TFormSetup;
class TformClients;
class TformMain;
struct PickedGroup;
struct Session;
struct SalesRoadContext;

// Puts the subsystems into the running program: the search panel and the basket into the main window's
// work area, the main window's actions onto their handlers and windows, the report project opened at its
// start-up stage. The main window keeps the actions, their gates and the configuration; the panels
// follow it.
//
// Windows whose rules depend on the user level (settings, group directory) are made when the user has
// logged in; the others at installation.
class Subsystems : public QObject
{
    Q_OBJECT
public:
    explicit Subsystems(Dialogs &dialogs, QString executableDir, QObject *parent = nullptr);
    ~Subsystems() override;

    // Before ShellApplication::create(): the report project opens at its start-up stage.
    void prepare(ShellApplication &shell);
    // Opens the report project for this session; a failure is a warning, the program goes on without
    // printed documents.
    void openReports(Session &session);
    // Between create() and logIn().
    void install(TformMain &main);

    ReportProject &reports() { return m_reports; }
    CurrentClient *currentClient() const { return m_client; }
    SearchPanel *searchPanel() const;
    BasketPanel *basketPanel() const;
    TformClients *clientsWindow() const;
    TFormSetup *setupWindow() const;
    TFormGroups *groupsWindow() const;
    CrossPanel *crossPanel() const;
    TFormImportUNI *priceImportWindow() const;
    ReportRunner *reportRunner() const { return m_reportRunner.get(); }

    // What the client window's hooks do, open for tests.
    std::optional<PickedGroup> pickGroup(QWidget *parent);
    std::optional<QString> pickCarMake(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installSearch();
    void installBasket();
    void installClients();
    void installReports();
    void installExchange();
    void loggedIn(const ActingUser &user);
    void priceLineChanged();

    Dialogs &m_dialogs;
    QString m_executableDir;
    ReportProject m_reports;
    TformMain *m_main = nullptr;
    CurrentClient *m_client = nullptr;
    QPointer<SearchPanel> m_search;
    QPointer<BasketPanel> m_basket;
    QPointer<TformClients> m_clients;
    QPointer<TFormSetup> m_setup;
    QPointer<TFormGroups> m_groups;
    QPointer<CrossPanel> m_cross;
    QPointer<TFormImportUNI> m_priceImport;
    std::unique_ptr<ReportWait> m_reportWait;
    std::unique_ptr<ReportRunner> m_reportRunner;
    std::unique_ptr<SalesRoadContext> m_salesRoad;
};
