#pragma once

#include "exchange/sheets/SheetPriceImport.h"

#include <QDialog>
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
class Store;

// "Загрузка прайс-листов": a supplier's list in its own layout (.xlsx, .xls, .ods, .csv, .txt). The profile
// is picked by the file's header row; the dry run comes first and shows what the load would do; the load
// itself is the UNI import's.
class TFormSheetPrice : public QDialog
{
    Q_OBJECT
public:
    TFormSheetPrice(Store &store, Dialogs &dialogs, QString importDir, QWidget *parent = nullptr);

    static QAction *createAction(QObject *parent);

    void chooseFile(const QString &file);
    void dryRun();
    void load();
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

private:
    class Listener;
    void reloadProfiles(const QString &select = {});
    std::optional<PriceProfile> currentProfile();
    SheetImportOptions options(const PriceProfile &profile) const;
    void showDryRun(const SheetDryRun &d);
    CrossAnswer askCross(const QString &part, const QString &name, const QStringList &numbers);

    Store &m_store;
    Dialogs &m_dialogs;
    QString m_importDir;
    CrossAsker m_asker;
    SheetPriceImport *m_running = nullptr;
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
