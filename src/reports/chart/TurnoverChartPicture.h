#pragma once

#include <QSize>
#include <QString>
#include <memory>

class QChart;
class QCoreApplication;
struct TurnoverChartData;

// The picture of a turnover chart: per month a bar of turnover and one of income, both without VAT.
// The window shows it and the command line writes it through the same code.
namespace TurnoverChartPicture {

inline constexpr QSize DefaultSize{1200, 600};

// A new chart over the figures; the caller owns it.
QChart *make(const TurnoverChartData &data);
// The series' names as the legend shows them.
QString turnoverName();
QString incomeName();
// What a bar's tool tip says of its month: the month, its turnover and its income.
QString monthTip(const TurnoverChartData &data, int month);

// Draws the chart offscreen and writes it as a PNG file of that size; a file that was there is replaced
// only when the new one is complete. Throws StoreError when the file cannot be written.
void writePng(const TurnoverChartData &data, const QString &path, const QSize &size = DefaultSize);

// Charts are widgets, drawn only under an application of widgets; the command line makes its
// application here, as nothing else of it links the widgets.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv);

} // namespace TurnoverChartPicture
