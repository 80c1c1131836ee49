#pragma once

#include "exchange/PriceImport.h"
#include "store/Store.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>

class Dialogs;
class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QWidget;

// "Загрузка прайс-листов поставщиков": loads one supplier's UNI price list. The load runs on a thread of
// its own with its own store connection, so the window stays responsive and "Отмена" stops it at once
// (within the next 500 lines); the cross dialog is shown here, in the window's thread, while the load waits.
class TFormImportUNI : public QDialog
{
    Q_OBJECT
public:
    TFormImportUNI(Store &store, Dialogs &dialogs, QString importDir, QWidget *parent = nullptr);
    ~TFormImportUNI() override;

    // The main window's action that opens this window: "Прайс-листы" (enabled by user level).
    static QAction *createAction(QObject *parent);

    // What "..." does after the file dialog was confirmed.
    void chooseFile(const QString &file);
    void btnLoadUNIClick();
    bool isLoading() const { return m_thread != nullptr; }
    const PriceImportResult &lastResult() const { return m_result; }

    // Answers the cross dialog; by default the dialog "Добавление новых замен" is shown.
    using CrossAsker = std::function<CrossAnswer(const QString &part, const QString &name, const QStringList &numbers)>;
    void setCrossAsker(CrossAsker asker) { m_asker = std::move(asker); }

    QLineEdit *editFile, *editSupplier, *editCoefficient;
    QDateEdit *datePrice;
    QCheckBox *chkFullReload;
    QPushButton *btnBrowse, *btnLoadUNI, *btnCancel;
    QLabel *lblState, *lblLines, *lblErrors, *lblExamined, *lblRetired;

    // The cancel button's text while no load runs.
    static QString closeText();

signals:
    void loadFinished();
    // Rows of price, cross and groups changed: views over them should re-read.
    void priceChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Listener;
    void resetWindow();
    // Reads the header of the path typed into "Файл для импорта".
    void fileTyped();
    void browse();
    void setState(const QString &text);
    void showCounters(const PriceImportCounters &c);
    void setInputEnabled(bool enabled);
    void finishLoad();
    CrossAnswer askCross(const QString &part, const QString &name, const QStringList &numbers);

    Store &m_store;
    Dialogs &m_dialogs;
    QString m_importDir;
    QWidget *m_inputPanel;
    UniFileInfo m_info;
    QString m_inspected; // the file whose header the fields show
    QString m_refused;   // the typed path last refused
    bool m_reading = false;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    PriceImportResult m_result;
    CrossAsker m_asker;
};
