/*
 * Holds the fixed catalogue of text reports: each entry ties an action name to its caption, hint,
 * menu text, output file, a turnover flag, an optional parameter-dialog setup and the function
 * that writes the report. all() covers the reports of the reports menu, and windowReports() covers
 * two launched from other windows. find looks an action up in both lists. menu() lays out the
 * reports menu by action name and fills a "Обороты" submenu with every entry flagged as turnover,
 * in catalogue order. All lists are built once on first use and never change, so the references
 * and pointers handed out stay valid.
 */
#include "reports/ReportCatalogue.h"

#include "reports/IncomeReports.h"
#include "reports/RegisterReports.h"
#include "purchasing/Expenses.h"
#include "purchasing/SupplierPayments.h"
#include "reports/StockReports.h"
#include "reports/SupplierBalanceReports.h"
#include "reports/YearlyReports.h"
#include "reports/DebtReports.h"
#include "reports/TurnoverReports.h"

namespace ReportCatalogue {

namespace {

// The arguments take a different order from the fields: the file name comes third but fills
// fileName. Every text is read as UTF-8. A null body leaves d.body as ReportDef sets it by
// default.
ReportDef entry(const char *action, const char *caption, const char *file, const char *hint,
    const char *menuText, bool turnover, std::optional<DialogSetup> dialog, void (*body)(ReportRun &))
{
    ReportDef d;
    d.action = QString::fromUtf8(action);
    d.caption = QString::fromUtf8(caption);
    d.hint = QString::fromUtf8(hint);
    d.fileName = QString::fromUtf8(file);
    d.menuText = QString::fromUtf8(menuText);
    d.turnover = turnover;
    d.dialog = dialog;
    if (body)
        d.body = body;
    return d;
}

// The report shows its errors as warnings and still opens what it wrote.
ReportDef warnsOnError(ReportDef d)
{
    // Applied after entry builds the definition; in the shown catalogue only the Склад-Минимакс
    // entry uses it.
    d.warnOnError = true;
    return d;
}

// Both dates today and editable, client type disabled, "Все поставщики" checked; whether the user may
// uncheck it to choose a supplier is the report's.
DialogSetup todayEditable(bool supplierCheckEnabled)
{
    // Used with false by the daily report and the expenses register, and with true by the two
    // income reports; the supplier grid stays disabled in all of them.
    DialogSetup s;
    s.start = DialogSetup::Start::Today;
    s.datesEnabled = true;
    s.clientTypeEnabled = false;
    s.allSuppliersChecked = true;
    s.allSuppliersEnabled = supplierCheckEnabled;
    s.gridEnabled = false;
    return s;
}

// The period from the first of the month to today; exactly one supplier, chosen in the grid.
DialogSetup oneSupplier()
{
    // The overrides make the grid the only way to name a supplier; in the shown catalogue only the
    // reconciliation report uses this.
    DialogSetup s = DialogSetup::monthToDate(false, false);
    s.allSuppliersChecked = false;
    s.gridEnabled = true;
    return s;
}

} // namespace

const QList<ReportDef> &all()
{
    // Built once on first call and never modified, so find can return pointers into it. The order
    // here is also the order of the "Обороты" submenu, since menu() takes those entries in this
    // order. File names need not be unique: both client-debt reports write reportpk.txt.
    static const QList<ReportDef> reports = {
        entry("actionReportsOst", "Остаток на складе", "report.txt",
              "Отчет по остатку товара на складе",
              "Остаток на складе", false, std::nullopt, StockReports::balance),
        entry("actionReporsReserved", "Зарезервированный товар", "reportr.txt",
              "Отчет по зарезервированному товару",
              "Зарезервированный товар", false, std::nullopt, StockReports::reserved),
        entry("actionReportsOstPolnyj", "Выданный товар", "reportf.txt",
              "Отчет по выданному и неоплаченному товару",
              "Выданный товар", false, std::nullopt, StockReports::issued),
        entry("actionReporsPostavka", "Товар в поставке", "reporttp.txt",
              "Отчет по поставке товара поставщиками (ожидается поставка)",
              "Товар в поставке", false, std::nullopt, StockReports::onOrder),
        warnsOnError(entry("actionReportsRetTovar", "Склад-Минимакс", "reportrt.txt",
              "Отчет по товару на складе и минимаксу",
              "Склад-Минимакс", false, DialogSetup::supplierOnly(), StockReports::stockAgainstMinimum)),
        entry("actionReportsPriceTxt", "Прайс-лист (txt)", "price.txt",
              "Наш прайс-лист (в текстовом формате)",
              "Прайс-лист (&txt)", false, DialogSetup::supplierOnly(), StockReports::priceList),
        entry("actionReporsProsrochPostavka", "Просроченая поставка", "reportwp.txt",
              "Отчет по просроченой поставке товара поставщиками",
              "Просроченая поставка", false, std::nullopt, DebtReports::lateDeliveries),
        entry("actionReportsClientDolg", "Клиенты-должники (все)", "reportpk.txt",
              "Отчет по неоплоченному товару по клиентам",
              "Клиенты-должники (все)", false, std::nullopt, DebtReports::clientDebts),
        entry("actionReportsProsrochPlat", "Клиенты-должники (просрочено)", "reportpk.txt",
              "Отчет по просроченным платежам клиентов",
              "Клиенты-должники (просрочено)", false, std::nullopt, DebtReports::overduePayments),
        entry("actionReportsDolgPostav", "Задолженность поставщикам (развернутая)", "reporto.txt",
              "Расшифровка задолженности перед поставщиками",
              "Задолженность поставщикам (развернутая)", false, DialogSetup::supplierOnly(),
              DebtReports::supplierDebt),
        entry("actionReportsDolgPostavSklad", "Задолженность поставщикам (склад)", "reportosk.txt",
              "Расшифровка задолженности перед поставщиками (только склад и без консигнации)",
              "Задолженность поставщикам (склад)", false, DialogSetup::supplierOnly(),
              DebtReports::supplierDebtForStock),
        entry("actionReportsClients", "Список клиентов", "reportk.txt",
              "Список всех клиентов и их оборот за период",
              "Список клиентов", false, DialogSetup::monthToDate(true, true), RegisterReports::clients),
        entry("actionReportsGrOborot", "Обороты по группам (развернутый)", "reportog.txt",
              "Обороты по группам за период с детализацией по товару",
              "Обороты по группам (развернутый)", true, DialogSetup::monthToDate(true, true),
              TurnoverReports::byGroups),
        entry("actionReportsKlOborotS", "Обороты по клиентам", "reportoks.txt",
              "Обороты по клиентам за период с разбивкой по группам",
              "Обороты по клиентам", true, DialogSetup::monthToDate(true, true),
              TurnoverReports::byClients),
        entry("actionReportsKlOborot", "Обороты по клиентам развернутый", "reportok.txt",
              "Обороты по клиентам за период с детализацией по товару",
              "Обороты по клиентам развернутый", true, DialogSetup::monthToDate(true, true),
              TurnoverReports::byClientsDetailed),
        entry("actionReportsKlOborotG", "Обороты по клиентам годовой (скидка)", "reportokg.txt",
              "Обороты по клиентам за год с разбивкой по месяцам",
              "Обороты по клиентам годовой (скидка)", true, std::nullopt, YearlyReports::clientsByMonthDiscount),
        entry("actionReportsKlOborotGnc", "Обороты по клиентам годовой (наценка)", "reportokgnc.txt",
              "Обороты по клиентам за год с разбивкой по месяцам",
              "Обороты по клиентам годовой (наценка)", true, std::nullopt, YearlyReports::clientsByMonthMarkup),
        entry("actionReportsMnOborotG", "Обороты по менеджерам", "reportom.txt",
              "Отчет по обороту в разрезе менеджеров за период",
              "Обороты по менеджерам", true, DialogSetup::monthToDate(false, false),
              TurnoverReports::byManagers),
        entry("actionReportsTovOborot", "Обороты по товару", "reportot.txt",
              "Обороты по товару за период",
              "Обороты по товару", true, DialogSetup::supplierOnly(), YearlyReports::products),
        entry("actionReportsTovOborotR", "Обороты по товару (развернутые)", "reportotr.txt",
              "Обороты по товару за период с разбивкой по группам товара",
              "Обороты по товару (развернутые)", true, DialogSetup::supplierOnly(), YearlyReports::productsByGroup),
        entry("actionReportsSupOborotGnc", "Обороты по поставщикам годовой (наценка)", "reportopgnc.txt",
              "Обороты по поставщикам за год с разбивкой по месяцам",
              "Обороты по поставщикам годовой (наценка)", true, std::nullopt, YearlyReports::suppliersByMonthMarkup),
        entry("actionReportsDay", "Дневной отчет", "reportdr.txt",
              "Отчет по финансовым результатам за день или период",
              "Дневной отчет", false, todayEditable(false), IncomeReports::daily),
        entry("actionReportsDohodR", "Доход (развернутый)", "reportd.txt",
              "Отчет по доходу с расшифровкой по товару",
              "Доход (развернутый)", false, todayEditable(true), IncomeReports::income),
        entry("actionReportsDohodRxls", "Доход (развернутый) XLS", "reportdxls.txt",
              "Отчет по доходу с расшифровкой по товару",
              "Доход (развернутый) &XLS", false, todayEditable(true), IncomeReports::incomeForSpreadsheet),
        entry("actionReportsBalansPostav1", "Баланс по поставщикам", "reportbp1.txt",
              "Текущий баланс по поставщикам ",
              "Баланс по поставщикам", false, std::nullopt, SupplierBalanceReports::balance),
        entry("actionReportsBalansPostav", "Баланс по поставщикам (развернутый)", "reportbp.txt",
              "Текущий баланс по поставщикам",
              "Баланс по поставщикам (развернутый)", false, std::nullopt, SupplierBalanceReports::balanceDetailed),
        entry("actionReportsProdazha", "Продажа товара", "reportpt.txt",
              "Отчет по продаже товара по группам за период",
              "Продажа товара", false, std::nullopt, IncomeReports::salesByMonth),
        entry("actionReportsSverkaP", "Сверка с поставщиком", "reportsp.txt",
              "Акт сверки взаиморасчетов с поставщиком за период",
              "Сверка с поставщиком", false, oneSupplier(), SupplierBalanceReports::reconciliation),
        entry("actionReportsPrihNakl", "Приходные накладные", "reportpn.txt",
              "Отчет по приходным накладным в разрезе поставщиков за период",
              "Приходные накладные", false, DialogSetup::monthToDate(false, true), RegisterReports::incomingInvoices),
        entry("actionReportsRashNakl", "Расходные накладные", "reportrn.txt",
              "Отчет по расходным накладным в разрезе клиентов за период",
              "Расходные накладные", false, DialogSetup::monthToDate(true, false), RegisterReports::deliveryNotes),
        entry("actionReportsVozvNakl", "Возвратные накладные", "reportvn.txt",
              "Отчет по возвратным накладным в разрезе поставщиков за период",
              "Возвратные накладные", false, DialogSetup::monthToDate(false, true), RegisterReports::returnNotes),
    };
    return reports;
}

const QList<ReportDef> &windowReports()
{
    // Built once, like all(). These entries are not placed in menu(), but find still resolves
    // them. The payments setup carries the same settings oneSupplier builds.
    static const QList<ReportDef> reports = [] {
        // The payments of the supplier chosen in the window, from the first of the month to today.
        DialogSetup payments = DialogSetup::monthToDate(false, false);
        payments.allSuppliersChecked = false;
        payments.gridEnabled = true;
        DialogSetup expenses = todayEditable(false);
        return QList<ReportDef>{
            entry("actionOplPostavPrn1", "Оплата поставщикам", "oplpostav.txt",
                  "Отчет по оплате поставщику за период", "Отчет", false, payments, SupplierPayments::listReport),
            entry("actionBuhRashodPrint", "Реестр расходных документов", "buhrashod.txt",
                  "Печать реестра расходных документов за период", "Печать", false, expenses,
                  Expenses::registerReport),
        };
    }();
    return reports;
}

const ReportDef *find(const QString &action)
{
    // all() is searched before windowReports() and the first match wins, so an action repeated in
    // the second list would never be found there. The pointer refers into a static list; nullptr
    // means the action is in neither.
    for (const QList<ReportDef> *list : {&all(), &windowReports()})
        for (const ReportDef &d : *list)
            if (d.action == action)
                return &d;
    return nullptr;
}

const QList<MenuItem> &menu()
{
    using K = MenuItem::Kind;
    // Items name reports only by action; nothing here checks that a name exists in all(), so
    // callers have to resolve each one through find. Each of the 22 non-turnover entries of all()
    // is named once below, and the nine turnover entries arrive through the loop. A new entry
    // without the turnover flag needs its own act call to appear in the menu.
    static const QList<MenuItem> items = [] {
        QList<MenuItem> m;
        const auto act = [&m](const char *a) { m.append({K::Action, QString::fromUtf8(a)}); };
        // Separators and the submenu end carry empty text; only actions and the submenu start use
        // the text field.
        const auto separator = [&m] { m.append({K::Separator, {}}); };
        act("actionReportsOst");
        act("actionReporsReserved");
        act("actionReportsOstPolnyj");
        act("actionReporsPostavka");
        act("actionReportsRetTovar");
        act("actionReportsPriceTxt");
        separator();
        act("actionReporsProsrochPostavka");
        act("actionReportsClientDolg");
        act("actionReportsProsrochPlat");
        act("actionReportsDolgPostav");
        act("actionReportsDolgPostavSklad");
        separator();
        act("actionReportsClients");
        m.append({K::SubmenuBegin, QStringLiteral("Обороты")});
        // Every turnover entry lands in the submenu in catalogue order, so setting the flag on a
        // new entry is enough to list it there, and reordering all() reorders the submenu.
        for (const ReportDef &d : all())
            if (d.turnover)
                m.append({K::Action, d.action});
        m.append({K::SubmenuEnd, {}});
        act("actionReportsDay");
        act("actionReportsDohodR");
        act("actionReportsDohodRxls");
        act("actionReportsBalansPostav1");
        act("actionReportsBalansPostav");
        act("actionReportsProdazha");
        act("actionReportsPrihNakl");
        act("actionReportsRashNakl");
        act("actionReportsVozvNakl");
        separator();
        act("actionReportsSverkaP");
        return m;
    }();
    return items;
}

} // namespace ReportCatalogue
