/*
 * Holds the main window's action table as a constant array of UTF-8 literals and turns it into
 * ActionDef values once, on first use. all() keeps that vector in a function-local static. find,
 * names and menus all walk that same storage, so a pointer from find stays valid for the life of
 * the program. The table order is the menu order: menus() takes its top-level order from the rows,
 * so moving a row moves its item. The context menus and tool bars are separate fixed lists of
 * names that must match names in the table.
 */
#include "shell/ActionCatalog.h"

namespace {

// One table row in raw form. The last three members have defaults, so most menu rows stop after
// their hint. Aggregate initialisation fills members in declaration order. A row that sets
// separatorBefore or checkable must therefore also spell out every member before it, which is why
// the view rows write an empty shortcut "" and false.
struct Row
{
    // The objectName that the context menu lists, the tool bar bands and find() refer to. The
    // match is exact and case-sensitive, so a name spelled differently elsewhere matches no row.
    const char *name;
    // Menu path with '/' between levels. Only the part before the first '/' counts in menus(). An
    // empty path keeps the row out of every menu.
    const char *menu;
    const char *caption;
    const char *hint;
    // Passed on unchanged as ActionDef::shortcut; empty means the action has no key.
    const char *shortcut = "";
    // Puts a separator above this item in its menu.
    bool separatorBefore = false;
    // Makes the action a toggle, as for the price column switches and the stock filter.
    bool checkable = false;
};

// Named true so that rows read as a separator flag. It always stands in the separatorBefore
// position, including before the checkable flag in the filter and look-alike rows.
constexpr bool sep = true;

// Hints shared by pairs of rows that differ only in caption, so each pair shows one text.
const char *const hintPrihNaklShort = "Выгрузка приходных накладных за период в сокращенном варианте";
const char *const hintKlOborotYear = "Обороты по клиентам за год с разбивкой по месяцам";
const char *const hintDohodR = "Отчет по доходу с расшифровкой по товару";

// The order here is the order of all() and so of the menus. A submenu such as Операции/Загрузка
// stands where its first row stands. The six basket rows at the end have an empty menu: menus()
// skips them, and they are reached only through basketActions(), toolBars() and the context menus.
const Row rows[] = {
    {"actImportUNI", "Операции/Загрузка", "Прайс-листы",
     "Загрузка прайс-листов и наличия товара у поставщиков"},
    {"actImportSheetPrice", "Операции/Загрузка", "Прайс-листы Excel, ODS, CSV",
     "Загрузка прайс-листов поставщиков в их собственном виде (xlsx, xls, ods, csv)"},
    {"actImportCross", "Операции/Загрузка", "Замены (кроссы)", "Загрузка новых кроссов"},
    {"actImportUNG", "Операции/Загрузка", "Группы товаров",
     "Загрузка наименований и скидок на группы товаров от поставщиков"},
    {"actSendOrders", "Операции/Выгрузка", "Заказы поставщикам",
     "Формирование и выгрузка заказов поставщикам"},
    {"actExportUNI", "Операции/Выгрузка", "Прайс-лист UNI",
     "Выгрузка прайс-лист и наличия нашего товара партнерам"},
    {"actExportClient", "Операции/Выгрузка", "Прайс-лист клиентам",
     "Выгрузка прайс-лист и наличия нашего товара клиентам"},
    {"actExportPrihNakl", "Операции/Экспорт данных", "Приходные накладные",
     "Выгрузка приходных накладных за период с детализацией по товару"},
    {"actExportPrihNaklShortR", "Операции/Экспорт данных", "Приходные накладные ПР", hintPrihNaklShort},
    {"actExportPrihNaklShortN", "Операции/Экспорт данных", "Приходные накладные ПН", hintPrihNaklShort},
    {"actExportRashNaklAll", "Операции/Экспорт данных", "Расходные накладные",
     "Экспорт расходных накладных за период"},
    {"actExportGroup", "Операции/Экспорт данных", "Группы товаров", "Экспорт групп товаров"},
    // The hint names Alt+X, so the key is given too.
    {"actExit", "Операции", "Выход", "Выход из программы (Alt+X)", "Alt+X", sep},

    {"EditUndo1", "Правка", "Отменить", "Отменить последнее действие", "Ctrl+Z"},
    {"EditCut1", "Правка", "Вырезать", "Вырезать выделенное и поместить в буфер обмена", "Ctrl+X", sep},
    {"EditCopy1", "Правка", "Копировать", "Скопировать выделенное в буфер обмена", "Ctrl+C"},
    {"EditPaste1", "Правка", "Вставить", "Вставить из буфера обмена", "Ctrl+V"},
    {"EditDelete1", "Правка", "Очистить", "Удалить выделенное", "Del"},
    {"EditSelectAll1", "Правка", "Выделить всё", "Выделить всё", "Ctrl+A", sep},
    {"EditSearch", "Правка", "Поиск по номеру", "Поиск запчасти по номеру", "F7", sep},

    {"actionPriceFieldPrice", "Вид", "Входная цена", "", "", false, true},
    {"actionPriceFieldGroup", "Вид", "Код группы", "", "", false, true},
    {"actionPriceFieldWH0", "Вид/Склад", "Склад WH0", "", "", false, true},
    {"actionPriceFieldWH1", "Вид/Склад", "Склад WH1", "", "", false, true},
    {"actionPriceFieldWH2", "Вид/Склад", "Склад WH2", "", "", false, true},
    {"actionPriceFieldWH3", "Вид/Склад", "Склад WH3", "", "", false, true},
    {"actionPriceFieldWH4", "Вид/Склад", "Склад WH4", "", "", false, true},
    {"actionPriceFieldWH5", "Вид/Склад", "Склад WH5", "", "", false, true},
    {"actionPriceFieldWH6", "Вид/Склад", "Склад WH6", "", "", false, true},
    {"actionPriceFieldWH7", "Вид/Склад", "Склад WH7", "", "", false, true},
    {"actionPriceFieldWH8", "Вид/Склад", "Склад WH8", "", "", false, true},
    {"actionPriceFilter", "Вид", "Только в наличии", "", "", sep, true},

    {"actionClients", "Справочники", "Клиенты", "Просмотр справочника клиентов", "F2"},
    {"actionGroups", "Справочники", "Группы", "Просмотр справочника групп товаров", "F3"},
    {"actionCross", "Справочники", "Замены", "Просмотр кроссов", "F4"},
    {"actionMinSklad", "Справочники", "Минимум склада",
     "Просмотр справочника минимального наличия товара на складе"},
    {"actionOrderSuggestions", "Справочники", "Предложение заказа",
     "Что заказать у поставщика по продажам, поискам без продажи, остатку и сроку поставки"},

    {"actionPostuplenie", "Бухгалтерия", "Поступления", "Приходные накладные"},
    {"actionVozvrat", "Бухгалтерия", "Возвраты", "Возврат товара поставщику"},
    {"actionOplPostav", "Бухгалтерия", "Оплата поставщикам", "Ведение оплаты товара поставщикам"},
    {"actionBuhRashod", "Бухгалтерия", "Бухгалтерские расходы", "Расходы, связанные с деятельностью фирмы"},
    {"actionCash", "Бухгалтерия", "Касса", "Работа с кассой", "", sep},

    {"actionReportsOst", "Отчеты", "Остаток на складе", "Отчет по остатку товара на складе"},
    {"actionReporsReserved", "Отчеты", "Зарезервированный товар", "Отчет по зарезервированному товару"},
    {"actionReportsOstPolnyj", "Отчеты", "Выданный товар", "Отчет по выданному и неоплаченному товару"},
    {"actionReporsPostavka", "Отчеты", "Товар в поставке",
     "Отчет по поставке товара поставщиками (ожидается поставка)"},
    {"actionReportsRetTovar", "Отчеты", "Склад-Минимакс", "Отчет по товару на складе и минимаксу"},
    {"actionReportsPriceTxt", "Отчеты", "Прайс-лист (txt)", "Наш прайс-лист (в текстовом формате)"},
    {"actionReporsProsrochPostavka", "Отчеты", "Просроченая поставка",
     "Отчет по просроченой поставке товара поставщиками", "", sep},
    {"actionReportsClientDolg", "Отчеты", "Клиенты-должники (все)",
     "Отчет по неоплоченному товару по клиентам"},
    {"actionReportsProsrochPlat", "Отчеты", "Клиенты-должники (просрочено)",
     "Отчет по просроченным платежам клиентов"},
    {"actionReportsDolgPostav", "Отчеты", "Задолженность поставщикам (развернутая)",
     "Расшифровка задолженности перед поставщиками"},
    {"actionReportsDolgPostavSklad", "Отчеты", "Задолженность поставщикам (склад)",
     "Расшифровка задолженности перед поставщиками (только склад и без консигнации)"},
    {"actionReportsClients", "Отчеты", "Список клиентов", "Список всех клиентов и их оборот за период", "",
     sep},
    {"actionReportsGrOborot", "Отчеты/Обороты", "Обороты по группам (развернутый)",
     "Обороты по группам за период с детализацией по товару"},
    {"actionReportsKlOborotS", "Отчеты/Обороты", "Обороты по клиентам",
     "Обороты по клиентам за период с разбивкой по группам"},
    {"actionReportsKlOborot", "Отчеты/Обороты", "Обороты по клиентам развернутый",
     "Обороты по клиентам за период с детализацией по товару"},
    {"actionReportsKlOborotG", "Отчеты/Обороты", "Обороты по клиентам годовой (скидка)", hintKlOborotYear},
    {"actionReportsKlOborotGnc", "Отчеты/Обороты", "Обороты по клиентам годовой (наценка)", hintKlOborotYear},
    {"actionReportsMnOborotG", "Отчеты/Обороты", "Обороты по менеджерам",
     "Отчет по обороту в разрезе менеджеров за период"},
    {"actionReportsTovOborot", "Отчеты/Обороты", "Обороты по товару", "Обороты по товару за период"},
    {"actionReportsTovOborotR", "Отчеты/Обороты", "Обороты по товару (развернутые)",
     "Обороты по товару за период с разбивкой по группам товара"},
    {"actionReportsSupOborotGnc", "Отчеты/Обороты", "Обороты по поставщикам годовой (наценка)",
     "Обороты по поставщикам за год с разбивкой по месяцам"},
    {"actionReportsCharts", "Отчеты", "Графики", "Обороты и доход за 13 месяцев в виде графика"},
    {"actionReportsDay", "Отчеты", "Дневной отчет", "Отчет по финансовым результатам за день или период"},
    {"actionReportsDohodR", "Отчеты", "Доход (развернутый)", hintDohodR},
    {"actionReportsDohodRxls", "Отчеты", "Доход (развернутый) XLS", hintDohodR},
    {"actionReportsBalansPostav1", "Отчеты", "Баланс по поставщикам", "Текущий баланс по поставщикам "},
    {"actionReportsBalansPostav", "Отчеты", "Баланс по поставщикам (развернутый)",
     "Текущий баланс по поставщикам"},
    {"actionReportsProdazha", "Отчеты", "Продажа товара", "Отчет по продаже товара по группам за период"},
    {"actionReportsPrihNakl", "Отчеты", "Приходные накладные",
     "Отчет по приходным накладным в разрезе поставщиков за период"},
    {"actionReportsRashNakl", "Отчеты", "Расходные накладные",
     "Отчет по расходным накладным в разрезе клиентов за период"},
    {"actionReportsVozvNakl", "Отчеты", "Возвратные накладные",
     "Отчет по возвратным накладным в разрезе поставщиков за период"},
    {"actionReportsSverkaP", "Отчеты", "Сверка с поставщиком",
     "Акт сверки взаиморасчетов с поставщиком за период", "", sep},
    {"actionReportsLostDemand", "Отчеты", "Неудовлетворенный спрос",
     "Номера, которые искали и не купили: не найдены, нет на складе, не куплены", "", sep},

    {"actionCrossing", "Администрирование", "Кроссировка товара",
     "Коррекция кроссов существующего для существующего товара"},
    {"actImportFromAMOB", "Администрирование", "Импорт из AMOB'a", "Импорт остатков из AMOB'a"},
    {"actImportClients", "Администрирование", "Импорт клиентов", "Импорт клиентов из файла в справочник"},
    {"actionChangeGroup", "Администрирование", "Смена группы", "Сменить код группы у выбранного товара"},
    {"actSQLAdmin", "Администрирование", "SQL Admin", "", "", sep},

    {"actSetup", "Настройки", "Общие", "Настроики программы"},
    {"actionSupplier", "Настройки", "Поставщики", "Настройка поставщиков"},
    {"actionUsers", "Настройки", "Пользователи", "Настройка пользователей программы"},
    {"actionCars", "Настройки", "Автомобили", "Список автомобилей"},
    {"actionSklady", "Настройки", "Склады поставщиков", "Настройка складов поставщиков"},
    {"actionRegion", "Настройки", "Регионы", "Настройка регионов"},
    {"actSetup2", "Настройки", "Параметры", "Настройка параметров программы"},
    {"actionOwners", "Настройки", "Реквизиты фирмы", ""},
    {"actionLookAlikeLetters", "Настройки", "Похожие буквы в номерах",
     "Не найденный номер искать еще раз, заменив похожие русские буквы латинскими и наоборот", "", sep, true},

    {"actAbout", "О программе", "Информация", "О программе"},

    // The basket: tool bar and context menus only.
    {"actionPreorderInsertPrice", "", "В корзину", ""},
    {"actionPreorderEdit", "", "Кол-во", ""},
    {"actionPreorderEditDiscount", "", "Скидка", ""},
    {"actionPreorderDelete", "", "Удалить", ""},
    {"actionPreorderClear", "", "Очистить", ""},
    {"actionPreorderRefresh", "", "Пересчет", ""},
};

// Converts each row with fromUtf8, since the captions and hints are Cyrillic. A null pointer never
// reaches it, because the defaulted members are empty literals rather than null.
std::vector<ActionDef> build()
{
    std::vector<ActionDef> list;
    for (const Row &r : rows)
        list.push_back({QString::fromUtf8(r.name), QString::fromUtf8(r.menu), QString::fromUtf8(r.caption),
                        QString::fromUtf8(r.hint), QString::fromUtf8(r.shortcut), r.separatorBefore,
                        r.checkable});
    return list;
}

} // namespace

// The static is initialised once, and the language makes that initialisation thread-safe. It is
// never changed afterwards, which is what lets find hand out pointers into it.
const std::vector<ActionDef> &ActionCatalog::all()
{
    static const std::vector<ActionDef> list = build();
    return list;
}

// Linear search in table order; returns the first row with that name, or nullptr for an unknown or
// empty name.
const ActionDef *ActionCatalog::find(const QString &name)
{
    for (const ActionDef &d : all())
        if (d.name == name)
            return &d;
    return nullptr;
}

// Every name in table order, including the basket rows that no menu shows.
QStringList ActionCatalog::names()
{
    QStringList list;
    for (const ActionDef &d : all())
        list << d.name;
    return list;
}

// Collects top-level menu names in order of first appearance. For example, the first row's
// Операции/Загрузка adds Операции, and the later Операции rows add nothing. The basket rows give
// an empty top and are skipped, so the result holds only names some row actually uses.
QStringList ActionCatalog::menus()
{
    QStringList list;
    for (const ActionDef &d : all()) {
        // section(sep, 0, 0) gives the text before the first '/', or the whole path when there is
        // none.
        const QString top = d.menu.section(QLatin1Char('/'), 0, 0);
        if (!top.isEmpty() && !list.contains(top))
            list << top;
    }
    return list;
}

// A category label for grouping the basket rows, which carry no menu path of their own.
QString ActionCatalog::basketCategory() { return QStringLiteral("Корзина предварительного заказа"); }

// The same six names, in the same order, as the last rows of the table. toolBars() builds the
// toolBarPreorder band from this list, so editing it changes that band too.
QStringList ActionCatalog::basketActions()
{
    return {QStringLiteral("actionPreorderInsertPrice"),  QStringLiteral("actionPreorderEdit"),
            QStringLiteral("actionPreorderEditDiscount"), QStringLiteral("actionPreorderDelete"),
            QStringLiteral("actionPreorderClear"),        QStringLiteral("actionPreorderRefresh")};
}

// The group field comes before the price field here, the reverse of the table order. Empty QString
// entries mark separators between the groups.
QStringList ActionCatalog::priceContextMenu()
{
    QStringList list{QStringLiteral("actionPriceFieldGroup"), QStringLiteral("actionPriceFieldPrice"),
                     QString()};
    // n runs from 0 through 8, giving the nine names actionPriceFieldWH0 ... actionPriceFieldWH8.
    // Each needs its own table row, or the name matches none.
    for (int n = 0; n <= 8; ++n)
        list << QStringLiteral("actionPriceFieldWH%1").arg(n);
    // Separators between the stock filter, the basket insert and the group change, which is taken
    // from the administration menu's row.
    list << QString() << QStringLiteral("actionPriceFilter") << QString()
         << QStringLiteral("actionPreorderInsertPrice") << QString() << QStringLiteral("actionChangeGroup");
    return list;
}

// Borrows actionPriceFieldGroup and actionClients from other menus beside the basket actions.
// Because every entry is an objectName, both context menus and the main menus name the same table
// rows.
QStringList ActionCatalog::basketContextMenu()
{
    return {QStringLiteral("actionPriceFieldGroup"), QString(),
            QStringLiteral("actionClients"),         QString(),
            QStringLiteral("actionPreorderDelete"),  QStringLiteral("actionPreorderClear"),
            QStringLiteral("actionPreorderRefresh"), QString(),
            QStringLiteral("actionPreorderEdit"),    QStringLiteral("actionPreorderEditDiscount")};
}

// Built once on first call, in a fixed order of four bands. The preorder band takes a copy of
// basketActions() at that moment.
const std::vector<ActionCatalog::ToolBarDef> &ActionCatalog::toolBars()
{
    static const std::vector<ToolBarDef> bands{
        {QStringLiteral("toolBarExit"), {QStringLiteral("actExit")}},
        {QStringLiteral("toolBarDirectories"),
         {QStringLiteral("actionClients"), QStringLiteral("actionGroups")}},
        {QStringLiteral("toolBarPreorder"), basketActions()},
        {QStringLiteral("toolBarCash"), {QStringLiteral("actionCash")}},
    };
    return bands;
}
