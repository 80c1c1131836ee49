/*
 * Drives the UNI price-list load window. Choosing or typing a file reads its header through
 * PriceImport::inspect, which fills in the supplier, coefficient and date. "Загрузить" then runs
 * PriceImport::run on a QThread, with a Store opened from the window store's config. The Listener
 * lives on that thread: it posts state and counters back with queued calls, and it blocks the load
 * while the window's thread answers a cross question. A non-null m_thread marks a running load.
 * finishLoad, queued as the thread's last step, joins and deletes the thread, shows the result and
 * re-enables input.
 */
#include "exchange/ui/TFormImportUNI.h"

#include "exchange/ui/CrossQuestion.h"
#include "shell/Regional.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

// Runs in the load's thread: every call crosses over to the window's thread.
class TFormImportUNI::Listener : public PriceImportListener
{
public:
    explicit Listener(TFormImportUNI &form) : m_form(form) {}
    // Set once the import exists; until then progress has no import to forward a cancel to.
    void setImport(PriceImport *import) { m_import = import; }
    void state(const QString &text) override
    {
        QMetaObject::invokeMethod(&m_form, [f = &m_form, text] { f->setState(text); }, Qt::QueuedConnection);
    }
    void progress(const PriceImportCounters &c) override
    {
        // A cancel asked for in the window only reaches the import here, so a stop takes effect at
        // the import's next progress report.
        if (m_form.m_cancel.load() && m_import)
            m_import->cancel();
        QMetaObject::invokeMethod(&m_form, [f = &m_form, c] { f->showCounters(c); }, Qt::QueuedConnection);
    }
    void supplierAdded(const QString &message) override
    {
        QMetaObject::invokeMethod(&m_form, [f = &m_form, message] {
            f->m_dialogs.information(f, message);
        }, Qt::QueuedConnection);
    }
    CrossAnswer askCross(const QString &part, const QString &name, const QStringList &numbers) override
    {
        CrossAnswer answer;
        // BlockingQueuedConnection makes the load thread wait until the window's thread has run
        // the dialog, which is why capturing answer and the arguments by reference holds; this
        // must only be called from the load thread, never from the window's own.
        QMetaObject::invokeMethod(&m_form, [&] { answer = m_form.askCross(part, name, numbers); },
                                  Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    TFormImportUNI &m_form;
    PriceImport *m_import = nullptr;
};

// Builds the input panel, the two pass group boxes and the buttons, then resetWindow leaves the
// window with no file and the load button disabled.
TFormImportUNI::TFormImportUNI(Store &store, Dialogs &dialogs, QString importDir, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_importDir(std::move(importDir))
    , m_inputPanel(new QWidget(this))
{
    setObjectName(QStringLiteral("TFormImportUNI"));
    setWindowTitle(QStringLiteral("Загрузка прайс-листов поставщиков"));
    setModal(true);

    editFile = new QLineEdit(m_inputPanel);
    // A path may be typed or pasted as well as chosen with "...".
    editFile->installEventFilter(this);
    btnBrowse = new QPushButton(QStringLiteral("..."), m_inputPanel);
    btnBrowse->setFixedWidth(32);
    editSupplier = new QLineEdit(m_inputPanel);
    // chooseFile cuts the header's supplier name to this length.
    editSupplier->setMaxLength(40);
    editCoefficient = new QLineEdit(m_inputPanel);
    datePrice = new QDateEdit(m_inputPanel);
    datePrice->setCalendarPopup(true);
    datePrice->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    chkFullReload = new QCheckBox(QStringLiteral("Полная перезагрузка всего прайса"), m_inputPanel);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(editFile, 1);
    fileRow->addWidget(btnBrowse);
    auto *form = new QFormLayout(m_inputPanel);
    form->addRow(QStringLiteral("Файл для импорта"), fileRow);
    form->addRow(QStringLiteral("Поставщик"), editSupplier);
    form->addRow(QStringLiteral("Коэффициент"), editCoefficient);
    form->addRow(QStringLiteral("Дата прайса"), datePrice);
    form->addRow(chkFullReload);

    lblState = new QLabel(this);
    lblLines = new QLabel(this);
    lblErrors = new QLabel(this);
    lblExamined = new QLabel(this);
    lblRetired = new QLabel(this);
    auto *state = new QHBoxLayout;
    state->addWidget(new QLabel(QStringLiteral("Состояние:"), this));
    state->addWidget(lblState, 1);
    // Both passes count "Обработано:": each pair stands under the name of its pass, the lines of the file
    // read and the price rows examined for retirement.
    const auto pass = [this](const QString &title, QLabel *examined, const QString &other, QLabel *count) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QFormLayout(box);
        grid->addRow(QStringLiteral("Обработано:"), examined);
        grid->addRow(other, count);
        return box;
    };
    auto *status = new QVBoxLayout;
    status->addLayout(state);
    auto *passes = new QHBoxLayout;
    passes->addWidget(
        pass(QStringLiteral(" Формирование новых данных "), lblLines, QStringLiteral("Ошибок:"), lblErrors));
    passes->addWidget(
        pass(QStringLiteral(" Удаление старых данных "), lblExamined, QStringLiteral("Удалено:"),
             lblRetired));
    status->addLayout(passes);
    lblLines->setToolTip(QStringLiteral("Строк файла прочитано"));
    lblExamined->setToolTip(QStringLiteral("Строк прайса проверено при полной перезагрузке"));

    btnLoadUNI = new QPushButton(QStringLiteral("Загрузить"), this);
    btnLoadUNI->setDefault(true);
    // Starts as "Закрыть"; setInputEnabled switches it to "Отмена" during a load, and reject
    // decides what a click does either way.
    btnCancel = new QPushButton(closeText(), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLoadUNI);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_inputPanel);
    layout->addLayout(status);
    layout->addLayout(buttons);
    resize(560, 300);

    connect(btnBrowse, &QPushButton::clicked, this, &TFormImportUNI::browse);
    connect(btnLoadUNI, &QPushButton::clicked, this, &TFormImportUNI::btnLoadUNIClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormImportUNI::reject);
    resetWindow();
}

QAction *TFormImportUNI::createAction(QObject *parent)
{
    auto *a = new QAction(QStringLiteral("Прайс-листы"), parent);
    a->setObjectName(QStringLiteral("actImportUNI"));
    a->setToolTip(QStringLiteral("Загрузка прайс-листов и наличия товара у поставщиков"));
    a->setStatusTip(a->toolTip());
    return a;
}

TFormImportUNI::~TFormImportUNI()
{
    // A window destroyed mid-load asks the import to stop and waits for the thread, since the
    // thread's Listener refers to this window.
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
}

void TFormImportUNI::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reopening the window starts over, but while a load runs its fields are kept.
    if (!isLoading())
        resetWindow();
}

void TFormImportUNI::resetWindow()
{
    editFile->clear();
    m_inspected.clear();
    m_refused.clear();
    editSupplier->clear();
    // Empty until a file's header gives it: a made-up "00,00" would read as a coefficient of nought.
    editCoefficient->clear();
    // The date is today until a file's header gives one.
    datePrice->setDate(QDate::currentDate());
    btnLoadUNI->setEnabled(false);
    chkFullReload->setChecked(false);
    m_info = UniFileInfo{};
    m_info.warehouseMap = QVector<int>(9, -1);
}

void TFormImportUNI::setState(const QString &text) { lblState->setText(text); }

void TFormImportUNI::showCounters(const PriceImportCounters &c)
{
    lblLines->setText(Regional::formatCount(c.lines));
    lblErrors->setText(Regional::formatCount(c.errors));
    lblExamined->setText(Regional::formatCount(c.examined));
    lblRetired->setText(Regional::formatCount(c.retired));
}

void TFormImportUNI::browse()
{
    setState(QStringLiteral("Выберите файл для загрузки"));
    resetWindow();
    // The UNI filter is preselected although text files come first in the list.
    QString selected = QStringLiteral("Прайс-листы (*.uni)");
    const QString filters = QStringLiteral("Текстовые файлы (*.txt);;Прайс-листы (*.uni);;Все файлы (*.*)");
    const QString file = QFileDialog::getOpenFileName(this, QString(), m_importDir, filters, &selected);
    if (!file.isEmpty())
        chooseFile(file);
}

void TFormImportUNI::chooseFile(const QString &file)
{
    // Clearing first means a failed read leaves no fields from an earlier file; showCounters({})
    // zeroes the counters of the last load.
    resetWindow();
    showCounters({});
    editFile->setText(file);
    try {
        // On StoreError the window resets and m_inspected stays empty, which fileTyped takes as
        // the mark of a refused path.
        m_info = PriceImport::inspect(m_store, file);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        resetWindow();
        return;
    }
    m_inspected = file;
    m_refused.clear();
    editSupplier->setText(m_info.header.name.left(editSupplier->maxLength()));
    if (m_info.priceDate.isValid())
        datePrice->setDate(m_info.priceDate);
    editCoefficient->setText(m_info.coefficientText);
    btnLoadUNI->setEnabled(true);
    setState(QStringLiteral("Проверьте правильность коэф-та и дату загрузки"));
}

void TFormImportUNI::setInputEnabled(bool enabled)
{
    m_inputPanel->setEnabled(enabled);
    // "Загрузить" comes back only when there is a path in the field.
    btnLoadUNI->setEnabled(enabled && !editFile->text().isEmpty());
    // The button stops a load while one runs and closes the window otherwise.
    btnCancel->setText(enabled ? closeText() : QStringLiteral("Отмена"));
}

QString TFormImportUNI::closeText() { return QStringLiteral("Закрыть"); }

void TFormImportUNI::fileTyped()
{
    const QString typed = editFile->text().trimmed();
    // A path refused once is not read again until it changes (the error box itself takes the focus away).
    if (typed.isEmpty() || typed == m_inspected || typed == m_refused || isLoading() || m_reading)
        return;
    // m_reading keeps a focus change that happens while chooseFile runs from reading the same path
    // a second time.
    m_reading = true;
    chooseFile(typed);
    m_reading = false;
    // A path with a typing error stays there to be mended.
    if (m_inspected.isEmpty()) {
        m_refused = typed;
        // chooseFile's reset cleared the field, so the refused text is put back; a mistyped path
        // then stays shown, and leaving the field again does not re-read it until it is edited.
        editFile->setText(typed);
    }
}

// Watches only editFile: leaving it by Tab, Shift+Tab or the mouse, or pressing Enter in it, reads
// the typed path; every other event goes on to QDialog.
bool TFormImportUNI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editFile) {
        if (event->type() == QEvent::FocusOut) {
            // Only when the user moves on inside the window, not when a message box takes the focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::MouseFocusReason)
                fileTyped();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter reads the typed file's header; it does not start the load with the values of another.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                fileTyped();
                // Returning true swallows the key, so the same Enter does not also press the
                // default button "Загрузить".
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormImportUNI::btnLoadUNIClick()
{
    // A second click during a load is ignored.
    if (isLoading())
        return;
    // A path typed over the chosen one is read first, so its header fills the fields before a load.
    if (editFile->text().trimmed() != m_inspected) {
        fileTyped();
        // The load does not start on this click; the user sees the new header's values and clicks
        // again.
        return;
    }
    const QString file = m_inspected;
    if (!QFileInfo(file).isFile()) {
        m_dialogs.error(this, QStringLiteral("Не могу найти указанный файл: ") + file);
        resetWindow();
        return;
    }
    // A coefficient text that Money::tryParse rejects stops here, keeping the fields for
    // correction.
    const std::optional<Money> k = Money::tryParse(editCoefficient->text());
    if (!k) {
        m_dialogs.error(this, QStringLiteral("Неверное значение коэффициента: ") + editCoefficient->text());
        return;
    }
    PriceImportOptions o;
    o.file = file;
    o.supplierName = editSupplier->text();
    o.coefficient = *k;
    o.priceDate = datePrice->date();
    o.fullReload = chkFullReload->isChecked();
    // errors.log goes into the import directory, created here if it is missing.
    QDir().mkpath(m_importDir);
    o.errorLog = QDir(m_importDir).filePath(QStringLiteral("errors.log"));

    // Input is disabled and m_cancel reset before the thread exists, so a cancel left from an
    // earlier load cannot stop this one.
    setInputEnabled(false);
    m_cancel = false;
    m_result = PriceImportResult{};
    // The config and options are captured by value, so the thread opens a Store of its own from a
    // copy rather than using the window's.
    const StoreConfig config = m_store.config();
    m_thread = QThread::create([this, config, o] {
        PriceImportResult result;
        try {
            // A connection of the load's own: a store connection belongs to the thread that opened it.
            Store store(config);
            store.open();
            // Listener and import live on the thread's stack; the listener gets the import's
            // address only after both exist.
            Listener listener(*this);
            PriceImport import(store, listener);
            listener.setImport(&import);
            result = import.run(o);
        } catch (const StoreError &e) {
            result.error = e.message();
        } catch (const std::exception &e) {
            result.error = QString::fromLocal8Bit(e.what());
        }
        // Every outcome, error or not, ends with finishLoad queued to the window's thread;
        // m_result is only written there.
        QMetaObject::invokeMethod(this, [this, result] {
            m_result = result;
            finishLoad();
        }, Qt::QueuedConnection);
    });
    m_thread->start();
}

CrossAnswer TFormImportUNI::askCross(const QString &part, const QString &name, const QStringList &numbers)
{
    // A set asker answers in place of the dialog.
    if (m_asker)
        return m_asker(part, name, numbers);
    return askCrossInDialog(m_store, m_dialogs, this, part, name, numbers);
}

void TFormImportUNI::finishLoad()
{
    // When this queued call runs, the thread's body has already returned, so wait() only lets the
    // thread end before it is deleted; clearing m_thread makes isLoading false.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    showCounters(m_result.counters);
    if (!m_result.supplierName.isEmpty())
        editSupplier->setText(m_result.supplierName);
    setInputEnabled(true);
    // Full reload is unchecked after every load, so each full reload must be chosen again.
    chkFullReload->setChecked(false);
    setState(QStringLiteral("Загрузка завершена"));
    // priceChanged is emitted whether or not the load ended with an error.
    emit priceChanged();
    if (!m_result.error.isEmpty()) {
        QString text = m_result.error;
        if (m_result.errorLine > 0)
            text += QStringLiteral("\rСтрока %1").arg(m_result.errorLine, 6, 10, QLatin1Char('0'));
        m_dialogs.error(this, text);
    }
    // loadFinished is emitted after any error has been handed to the dialogs.
    emit loadFinished();
}

void TFormImportUNI::reject()
{
    // While a load runs, Escape, closing the window and "Отмена" only request a stop; the window
    // stays open and finishLoad later re-enables input.
    if (isLoading()) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}
