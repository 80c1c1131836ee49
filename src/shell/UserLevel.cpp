/*
 * Builds a list of gates from a constant table of level letters and space-separated names, once,
 * on first use. It answers may() by searching that list for the name. A name found in no row is
 * granted to every level. For a name that is found, the first gate with that name decides. It also
 * gives the four level letters and their captions.
 */
#include "shell/UserLevel.h"

namespace UserLevel {

namespace {

// One table line: the letters in levels are granted every name listed in names.
struct Row
{
    const char *levels;
    const char *names; // separated by spaces
};

// Who may what. Everything not named here is granted to every level.
const Row table[] = {
    {"MDA",
     "actionPreorderInsertPrice actionPreorderEdit actionPreorderEditDiscount actionPreorderDelete "
     "actionPreorderClear actionPreorderRefresh toolBarPreorder panelPreorder "
     "actExportUNI actExportClient actImportUNG actImportCross actSendOrders actionReportsPriceTxt "
     "actionCrossing basket"},
    {"DA", "actionPriceFieldPrice actExportGroup groupsEdit usersAll usersAddDelete"},
    {"DA", "actionReportsLostDemand"},
    {"DA", "crossVeto"},
    {"MDA", "crossSupersede"},
    {"DA", "pricePolicy orderSuggestions actionOrderSuggestions"},
    {"BDA",
     "actionPostuplenie actionVozvrat actionOplPostav actionBuhRashod "
     "actExportPrihNakl actExportPrihNaklShortR actExportPrihNaklShortN actExportRashNaklAll "
     "actionReportsOst actionReportsOstPolnyj actionReportsDolgPostav actionReportsDolgPostavSklad "
     "actionReportsDohodR actionReportsDohodRxls actionReportsBalansPostav actionReportsPrihNakl "
     "actionReportsRashNakl actionReportsDay actionReportsSverkaP actionReportsGrOborot "
     "actionReportsKlOborotS "
     "actionReportsKlOborotG actionReportsKlOborotGnc actionReportsMnOborotG actionReportsTovOborot "
     "actionReportsSupOborotGnc actionReportsTovOborotR actionReportsCharts "
     "setupPageGeneral setupPageFirms setupPageParams"},
    {"A",
     "actImportFromAMOB actImportClients actSQLAdmin actionChangeGroup clientDelete networkWarning "
     "passwordWithoutOld"},
    // The director alone, not the administrator.
    {"D", "discountAboveCap fullSupplierDiscount paymentDelete"},
};

// Each name in a row becomes its own gate carrying that row's letters, in table order; empty
// pieces from double spaces are dropped.
std::vector<Gate> build()
{
    std::vector<Gate> list;
    for (const Row &r : table)
        for (const QString &name : QString::fromLatin1(r.names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            list.push_back({name, QString::fromLatin1(r.levels)});
    return list;
}

} // namespace

// Manager, Accountant, Director, Admin: the order the users page offers.
QStringList letters() { return {Manager, Accountant, Director, Admin}; }

QString caption(const QString &letter)
{
    if (letter == Manager)
        return QStringLiteral("Менеджер");
    if (letter == Accountant)
        return QStringLiteral("Бухгалтер");
    if (letter == Director)
        return QStringLiteral("Директор");
    if (letter == Admin)
        return QStringLiteral("Админ");
    // Any other text, including a blank or lower-case letter, gets an empty caption.
    return {};
}

const std::vector<Gate> &gates()
{
    // The function-local static builds the list on the first call only.
    static const std::vector<Gate> list = build();
    return list;
}

bool may(const QString &level, const QString &name)
{
    // Surrounding spaces are ignored, so " D " counts as "D".
    const QString letter = level.trimmed();
    for (const Gate &g : gates())
        if (g.name == name)
            return letter.size() == 1 && g.levels.contains(letter);
    return true;
}

} // namespace UserLevel
