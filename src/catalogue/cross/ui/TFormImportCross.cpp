/*
 * Connects the import dialog to CrossImport. runImport() builds a Listener on the stack and runs
 * the import synchronously. The listener feeds status text and progress into this dialog's widgets
 * and passes each conflict to the reused TFormEditCross. Stopping goes through m_stop: reject()
 * sets it during a run and stopRequested() reports it. The listener's processEvents calls are what
 * let the "Отмена" click arrive while the import runs.
 */
#include "catalogue/cross/ui/TFormImportCross.h"

#include "catalogue/cross/CrossImport.h"
#include "catalogue/cross/ui/TFormEditCross.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

class TFormImportCross::Listener : public CrossImportListener
{
public:
    explicit Listener(TFormImportCross &form) : m_form(form) {}
    void state(const QString &text) override
    {
        m_form.m_status->setText(text);
        QApplication::processEvents();
    }
    void progress(qint64 minimum, qint64 maximum, qint64 value) override
    {
        // The bar holds int; group numbers beyond it are shown clamped.
        auto clamp = [](qint64 v) { return int(qBound<qint64>(0, v, qint64(2147483647))); };
        // qMax keeps the upper bound from falling below the lower. Example: minimum 5 and maximum
        // 3 give the range 5..5.
        m_form.m_progress->setRange(clamp(minimum), qMax(clamp(minimum), clamp(maximum)));
        m_form.m_progress->setValue(clamp(value));
    }
    bool stopRequested() override
    {
        // Processing events here lets a click on "Отмена" reach reject() before the flag is read.
        QApplication::processEvents();
        return m_form.m_stop;
    }
    CrossDecision conflict(const CrossConflict &conflict) override
    {
        // The same conflict dialog is refilled for each conflict; exec() blocks until a button or
        // close decides.
        m_form.m_edit->setup(conflict);
        m_form.m_edit->exec();
        // Emitted after every conflict, whatever the decision, because the upper grid may have
        // posted dictionary edits.
        emit m_form.crossChanged();
        return m_form.m_edit->decision();
    }

private:
    TFormImportCross &m_form;
};

TFormImportCross::TFormImportCross(Store &store, Dialogs &dialogs, QString level, QString exchangeFile,
                                   QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_level(std::move(level))
    , m_file(std::move(exchangeFile))
    , m_status(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_edit(new TFormEditCross(store, dialogs, this))
{
    setObjectName(QStringLiteral("TFormImportCross"));
    setWindowTitle(QStringLiteral("Импорт кроссов"));
    setModal(true);
    btnImport = new QPushButton(QStringLiteral("Импорт"), this);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(420, 120);
    connect(btnImport, &QPushButton::clicked, this, &TFormImportCross::runImport);
    connect(btnCancel, &QPushButton::clicked, this, &TFormImportCross::reject);
}

void TFormImportCross::runImport()
{
    // Guards against a nested call, since events are processed while the import runs.
    if (m_running)
        return;
    m_running = true;
    m_stop = false;
    btnImport->setEnabled(false);
    Listener listener(*this);
    try {
        CrossImport(m_store, m_level, listener).run(m_file);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    // Emitted whether the import finished, was stopped or failed with an error.
    emit crossChanged();
    btnImport->setEnabled(true);
    m_running = false;
    if (m_stop)
        QDialog::reject(); // "Отмена" was pressed during the import: the window closes once it stopped
}

void TFormImportCross::reject()
{
    if (m_running) {
        m_stop = true; // the import stops before its next group, then the window closes
        return;
    }
    QDialog::reject();
}
