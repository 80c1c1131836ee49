/*
 * Turns turnover figures into a bar chart of turnover and income per month, used both by the
 * window and by writePng. writePng draws the same chart in an offscreen graphics scene onto an
 * image and saves it through QSaveFile. monthTip gives the text of a month's tool tip.
 */
#include "reports/chart/TurnoverChartPicture.h"

#include "reports/TurnoverChart.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QPainter>
#include <QSaveFile>
#include <QValueAxis>
#include <algorithm>

namespace TurnoverChartPicture {

QString turnoverName() { return QStringLiteral("Оборот (без НДС)"); }
QString incomeName() { return QStringLiteral("Доход (без НДС)"); }

QString monthTip(const TurnoverChartData &data, int month)
{
    // A month outside the labels gives an empty tip; value() gives a default amount where a list
    // is shorter.
    if (month < 0 || month >= data.months.size())
        return {};
    return QStringLiteral("%1\n%2: %3\n%4: %5")
        .arg(TurnoverChart::monthLabel(data.months[month]), turnoverName(),
             Regional::formatCurrency(data.turnover.value(month)), incomeName(),
             Regional::formatCurrency(data.income.value(month)));
}

QChart *make(const TurnoverChartData &data)
{
    auto *turnover = new QBarSet(turnoverName());
    auto *income = new QBarSet(incomeName());
    QStringList months;
    // Starting at 0 keeps zero on the axis: months between 500 and 900 give a range of 0 to 900.
    double low = 0, high = 0;
    for (int i = 0; i < data.months.size(); ++i) {
        months << TurnoverChart::monthLabel(data.months[i]);
        const double t = data.turnover.value(i).toDouble(), d = data.income.value(i).toDouble();
        *turnover << t;
        *income << d;
        low = std::min({low, t, d});
        high = std::max({high, t, d});
    }
    auto *series = new QBarSeries;
    series->append(turnover);
    series->append(income);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Обороты за 13 месяцев: ") + data.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(months);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // Refunds can make a month negative; an empty chart still gets a scale.
    y->setRange(low, high > low ? high : low + 1);
    y->applyNiceNumbers();
    // Whole hryvnias with the currency, thousands apart, as amounts read everywhere else.
    y->setLabelFormat(QStringLiteral("%.0f ") + Regional::currency());
    // Numbers on the axis are grouped in Russian as used in Ukraine.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Ukraine));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

void writePng(const TurnoverChartData &data, const QString &path, const QSize &size)
{
    QGraphicsScene scene;
    QChart *chart = make(data);
    scene.addItem(chart); // the scene owns it
    const QRectF area(QPointF(0, 0), QSizeF(size));
    chart->setGeometry(area);
    // The layout is activated so the plot area and legend are placed at this size before
    // rendering.
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(area);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    painter.end();

    QSaveFile file(path);
    // Failing to open, encode or commit throws with the file's error text.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        throw StoreError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    // A QApplication, as charts need an application of widgets.
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace TurnoverChartPicture
