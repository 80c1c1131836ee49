#pragma once

#include "exchange/sheets/SheetPriceImport.h"

#include <QDialog>
#include <atomic>
#include <functional>

class Dialogs;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QThread;
class Store;

// "Загрузка прайс-листов": a supplier's list in its own layout (.xlsx, .xls, .ods, .csv, .txt). The profile
// is picked by the file's header row; the dry run comes first and shows what the load would do; the load
// itself is the UNI import's.
//
// The dry run and the load run on a thread of their own with a store connection of their own: the window
// stays responsive, "Отмена" stops them, and the window's connection never holds their transaction (other
// windows keep using it meanwhile). The cross dialog is shown here while the load waits.
class TFormSheetPrice : public QDialog
{
    Q_OBJECT
public:
    TFormSheetPrice(Store &store, Dialogs &dialogs, QString importDir, QWidget *parent = nullptr);
    ~TFormSheetPrice() override;

    static QAction *createAction(QObject *parent);

    void chooseFile(const QString &file);
    // Both return at once; runFinished() tells when the work is done.
    void dryRun();
    void load();
    bool isRunning() const { return m_thread != nullptr; }
    const SheetDryRun &lastDryRun() const { return m_dryRun; }
    const PriceImportResult &lastResult() const { return m_result; }
    // Opens the mapping dialog over the chosen file; true when a profile was kept.
    bool editMapping();

    using CrossAsker =
        std::function<CrossAnswer(const QString &part, const QString &name, const QStringList &numbers)>;
    void setCrossAsker(CrossAsker asker) { m_asker = std::move(asker); }

    QLineEdit *editFile, *editSupplier, *editSupplierName;
    QComboBox *comboProfile;
    QDateEdit *datePrice;
    QCheckBox *chkFullReload;
    QPushButton *btnBrowse, *btnMapping, *btnDryRun, *btnLoad, *btnClose;
    QLabel *lblState, *lblCounts;
    QTableWidget *gridPreview;

signals:
    void priceChanged();
    void runFinished();

protected:
    void reject() override;

private:
    class Listener;
    // Runs `work` on the worker thread with a connection and an import of its own; `done` then runs here
    // with the error text (empty when none).
    void start(std::function<void(SheetPriceImport &)> work, std::function<void(const QString &error)> done);
    void setRunning(bool running);
    void showProgress(const PriceImportCounters &c);
    void reloadProfiles(const QString &select = {});
    std::optional<PriceProfile> currentProfile();
    SheetImportOptions options(const PriceProfile &profile) const;
    void showDryRun(const SheetDryRun &d);
    CrossAnswer askCross(const QString &part, const QString &name, const QStringList &numbers);

    Store &m_store;
    Dialogs &m_dialogs;
    QString m_importDir;
    CrossAsker m_asker;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    SheetDryRun m_dryRun;
    PriceImportResult m_result;
};

// Shows the first rows of a file as a grid; a click on a column and a meaning picked for it build the
// profile, which "Сохранить" keeps in the store.
class SheetMappingDialog : public QDialog
{
    Q_OBJECT
public:
    SheetMappingDialog(Store &store, Dialogs &dialogs, const QString &file, PriceProfile profile,
                       QWidget *parent = nullptr);

    const PriceProfile &profile() const { return m_profile; }
    // Gives the column its meaning (empty: none), as picking it in the list does.
    void assign(int column, const QString &meaning);
    void save();

    QLineEdit *editName, *editDecimal, *editThousands, *editStockWords, *editSkip, *editGroup,
        *editCoefficient;
    QComboBox *comboSheet, *comboMeaning;
    QLineEdit *editHeaderRow;
    QTableWidget *grid;
    QPushButton *btnSave;

private:
    void loadRows();
    void showMeanings();
    QString headerText(int column) const;

    Store &m_store;
    Dialogs &m_dialogs;
    QString m_file;
    PriceProfile m_profile;
    std::unique_ptr<SheetReader> m_reader;
    QList<SheetRow> m_rows;
};
