#include "ReportFixture.h"

using namespace ReportTest;

namespace {

class ReportFiles : public ReportFixtureTest
{
};

} // namespace

// Reports whose layout has the most to get wrong — rulers, padding, cut and widened fields, breaks and
// totals — written byte for byte: Windows-1251, CR LF, as the files kept beside the tests.
TEST_P(ReportFiles, MatchTheirExpectedFilesByteForByte)
{
    struct Case
    {
        const char *action;
        const char *file;
    };
    const Case cases[] = {
        {"actionReporsPostavka", "on_order.txt"},
        {"actionReportsRetTovar", "stock_against_minimum.txt"},
        {"actionReportsClientDolg", "client_debts.txt"},
        {"actionReportsDolgPostav", "supplier_debt.txt"},
        {"actionReportsGrOborot", "turnover_by_groups.txt"},
        {"actionReportsKlOborotS", "turnover_by_clients.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        expectFile(runBytes(c.action), c.file);
    }
}

INSTANTIATE_ENGINES(ReportFiles);
