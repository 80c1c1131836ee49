#pragma once

#include "reports/TurnoverChart.h"

#include <QDialog>
#include <functional>
#include <optional>

class Dialogs;
class QChartView;
class QComboBox;
class QDateEdit;
class QPushButton;
class Store;

// The window "Графики": the thirteen months of the yearly turnover reports as bars of turnover and
// income, for the whole shop, one supplier or one client; the picture can be saved as PNG.
class ChartsWindow : public QDialog
{
    Q_OBJECT
public:
    // Asks where to save the picture; an empty answer cancels. Tests answer it.
    using SavePath = std::function<QString(QWidget *parent)>;

    ChartsWindow(Store &store, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ChartsWindow() override;

    void setSavePath(SavePath ask) { m_savePath = std::move(ask); }

    // Reads the lists of suppliers and clients (on opening: they change between openings).
    void loadLists();
    // Shows the chart of the chosen scope up to the chosen day's month.
    void showChart();
    // Writes the chart shown; false when nothing was written.
    bool savePng();

    QComboBox *scopeBox() const { return m_scope; }
    QComboBox *whoBox() const { return m_who; }
    QDateEdit *toDate() const { return m_to; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *saveButton() const { return m_save; }
    // The figures the chart shows, if any.
    const std::optional<TurnoverChartData> &figures() const { return m_data; }
    QChartView *chartView() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scopeChanged();
    ChartScope scope() const;

    Store &m_store;
    Dialogs &m_dialogs;
    SavePath m_savePath;
    QComboBox *m_scope;
    QComboBox *m_who;
    QDateEdit *m_to;
    QPushButton *m_show;
    QPushButton *m_save;
    QChartView *m_view;
    std::optional<TurnoverChartData> m_data;
    QList<QPair<QString, QString>> m_suppliers; // code, name
    QList<QPair<QString, QString>> m_clients;   // ID, name
};
