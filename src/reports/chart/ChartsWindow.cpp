/*
 * A dialog that draws the thirteen-month turnover bars for the whole shop, one supplier or one
 * client, up to the month of a chosen day. loadLists fills the supplier and client lists, and
 * scopeChanged refills the entry box from the list of the chosen scope. showChart resolves the
 * chosen entry to its key, reads the figures through TurnoverChart::figures and replaces the shown
 * chart with a new one from TurnoverChartPicture. The figures it keeps in m_data are shared by the
 * bar tool tips and by savePng, which writes them as PNG.
 */
#include "reports/chart/ChartsWindow.h"

#include "reporting/SupplierList.h"
#include "reports/chart/TurnoverChartPicture.h"
#include "sales/Clients.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolTip>
#include <QVBoxLayout>

ChartsWindow::ChartsWindow(Store &store, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_scope(new QComboBox(this))
    , m_who(new QComboBox(this))
    , m_to(new QDateEdit(QDate::currentDate(), this))
    , m_show(new QPushButton(QStringLiteral("Показать"), this))
    , m_save(new QPushButton(QStringLiteral("Сохранить PNG..."), this))
    , m_view(new QChartView(this))
{
    setObjectName(QStringLiteral("formCharts"));
    setWindowTitle(QStringLiteral("Графики"));
    resize(1000, 600);
    m_scope->setObjectName(QStringLiteral("cbScope"));
    m_scope->addItems({QStringLiteral("Весь магазин"), QStringLiteral("Поставщик"), QStringLiteral("Клиент")});
    m_who->setObjectName(QStringLiteral("cbWho"));
    // Users may type a name; NoInsert keeps typed text from becoming an entry, and showChart
    // resolves it instead.
    m_who->setEditable(true);
    m_who->setInsertPolicy(QComboBox::NoInsert);
    m_who->setMinimumContentsLength(30);
    m_to->setObjectName(QStringLiteral("dtTo"));
    m_to->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_to->setCalendarPopup(true);
    m_show->setObjectName(QStringLiteral("btnShow"));
    m_show->setDefault(true);
    m_save->setObjectName(QStringLiteral("btnSave"));
    // Saving is enabled once a chart has been shown.
    m_save->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);

    auto *top = new QHBoxLayout;
    top->addWidget(m_scope);
    top->addWidget(m_who, 1);
    auto *toLabel = new QLabel(QStringLiteral("по"), this);
    toLabel->setBuddy(m_to);
    top->addWidget(toLabel);
    top->addWidget(m_to);
    top->addWidget(m_show);
    top->addWidget(m_save);
    top->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);

    // The default asks with a file dialog; setSavePath replaces it.
    m_savePath = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить график"), QStringLiteral("chart.png"),
                                            QStringLiteral("PNG (*.png)"));
    };
    connect(m_scope, &QComboBox::currentIndexChanged, this, &ChartsWindow::scopeChanged);
    connect(m_show, &QPushButton::clicked, this, &ChartsWindow::showChart);
    connect(m_save, &QPushButton::clicked, this, &ChartsWindow::savePng);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Index 0 is the shop, so the entry box starts empty and disabled; the lists stay empty until
    // loadLists.
    scopeChanged();
}

ChartsWindow::~ChartsWindow() = default;

void ChartsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window never opens on an empty frame: the shop's chart (or the one last chosen) is drawn at once.
    if (!event->spontaneous() && (scope() == ChartScope::Shop || m_who->count() > 0))
        showChart();
}

void ChartsWindow::loadLists()
{
    // Both lists are cleared first; a failure midway keeps what was read before it, and the box is
    // refilled either way.
    m_suppliers.clear();
    m_clients.clear();
    try {
        for (const SupplierEntry &s : SupplierList::load(m_store))
            m_suppliers.append({s.code, s.name});
        for (const ClientRecord &c : Clients::list(m_store))
            if (c.id && *c.id != 0) // the shop itself sells to nobody
                m_clients.append({QString::number(*c.id), c.name});
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
    }
    scopeChanged();
}

// Maps the positions of the scope box's items; no selection (-1) counts as the shop.
ChartScope ChartsWindow::scope() const
{
    switch (m_scope->currentIndex()) {
    case 1: return ChartScope::Supplier;
    case 2: return ChartScope::Client;
    default: return ChartScope::Shop;
    }
}

void ChartsWindow::scopeChanged()
{
    // The box is cleared on every change, so a typed or chosen entry does not carry over to
    // another scope.
    m_who->clear();
    const ChartScope s = scope();
    m_who->setEnabled(s != ChartScope::Shop);
    const auto &entries = s == ChartScope::Supplier ? m_suppliers : m_clients;
    // The key beside the name tells namesakes apart.
    if (s != ChartScope::Shop)
        for (const auto &[key, name] : entries)
            m_who->addItem(QStringLiteral("%1 (%2)").arg(name, key), key);
}

void ChartsWindow::showChart()
{
    const ChartScope s = scope();
    QString key;
    if (s != ChartScope::Shop) {
        // A name typed in the box stands for the entry that has it.
        int i = m_who->currentIndex();
        // When the typed text differs from the current item, findText looks for an item with
        // exactly that text, the whole "name (key)".
        if (i < 0 || m_who->itemText(i) != m_who->currentText())
            i = m_who->findText(m_who->currentText());
        if (i < 0) {
            m_dialogs.warning(this, s == ChartScope::Supplier ? QStringLiteral("Выберите поставщика")
                                                              : QStringLiteral("Выберите клиента"));
            return;
        }
        key = m_who->itemData(i).toString();
    }
    try {
        // On failure m_data and the chart shown stay as they were.
        m_data = TurnoverChart::figures(m_store, m_to->date(), s, key);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return;
    }
    // The view does not delete a chart it lets go, so the old one is deleted after the new one is
    // set.
    QChart *old = m_view->chart();
    QChart *chart = TurnoverChartPicture::make(*m_data);
    for (QAbstractSeries *series : chart->series())
        if (auto *bars = qobject_cast<QBarSeries *>(series))
            connect(bars, &QBarSeries::hovered, this, [this](bool over, int month) {
                // The tip reads m_data when hovered, which is always the figures of the chart now
                // shown.
                if (!over || !m_data) {
                    QToolTip::hideText();
                    return;
                }
                QToolTip::showText(QCursor::pos(), TurnoverChartPicture::monthTip(*m_data, month), m_view);
            });
    m_view->setChart(chart);
    delete old;
    m_save->setEnabled(true);
}

// Returns false with no figures yet, when the path dialog is cancelled, or when writing fails
// after a warning.
bool ChartsWindow::savePng()
{
    if (!m_data)
        return false;
    const QString path = m_savePath(this);
    if (path.isEmpty())
        return false;
    try {
        TurnoverChartPicture::writePng(*m_data, path);
    } catch (const StoreError &e) {
        m_dialogs.warning(this, e.message());
        return false;
    }
    return true;
}
