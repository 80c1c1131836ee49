/*
 * Dialog that imports supplier price sheets: the user picks a file, a profile is detected or
 * edited in SheetMappingDialog, a dry run previews the rows, and only then can the sheet be
 * loaded. Dry run and load both go through start, which runs the work on a QThread with its own
 * Store connection and a Listener that forwards state, progress and cross questions back to the
 * window's thread. A queued completion call joins and deletes the thread, re-enables the inputs
 * and hands the error text to the caller's done callback. m_cancel is the one flag shared between
 * the threads: reject and the destructor set it, and the Listener passes it on to the running
 * import. SheetMappingDialog shows the first 30 rows of a sheet, lets the user assign a meaning to
 * each column, and saves the resulting profile.
 */
#include "exchange/sheets/ui/TFormSheetPrice.h"

#include "exchange/ui/CrossQuestion.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

// Runs in the worker's thread: every call crosses over to the window's thread, and the window's "Отмена"
// reaches the import from here.
class TFormSheetPrice::Listener : public PriceImportListener
{
public:
    explicit Listener(TFormSheetPrice &form)
        : m_form(form)
    {
    }
    // Set right after the import is built. Until then passCancel has nothing to cancel and does
    // nothing.
    void setImport(SheetPriceImport *import) { m_import = import; }
    // The call is queued, so the worker does not wait for the label to change; the text is
    // captured by value because it outlives this call.
    void state(const QString &text) override
    {
        passCancel();
        QMetaObject::invokeMethod(
            &m_form, [f = &m_form, text] { f->lblState->setText(text); }, Qt::QueuedConnection);
    }
    void progress(const PriceImportCounters &c) override
    {
        passCancel();
        QMetaObject::invokeMethod(
            &m_form, [f = &m_form, c] { f->showProgress(c); }, Qt::QueuedConnection);
    }
    void supplierAdded(const QString &message) override
    {
        QMetaObject::invokeMethod(
            &m_form, [f = &m_form, message] { f->m_dialogs.information(f, message); }, Qt::QueuedConnection);
    }
    // A cancel that is already pending answers Abort without showing a question.
    CrossAnswer askCross(const QString &part, const QString &name, const QStringList &numbers) override
    {
        if (m_form.m_cancel.load())
            return CrossAnswer{CrossAnswer::Abort, {}};
        CrossAnswer answer;
        // The blocking connection makes the worker wait for the user's answer. Capturing answer by
        // reference is sound because invokeMethod returns only after the lambda has run.
        QMetaObject::invokeMethod(
            &m_form, [&] { answer = m_form.askCross(part, name, numbers); }, Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    // Again at every report: a run that was starting when "Отмена" came would otherwise clear it.
    void passCancel()
    {
        if (m_form.m_cancel.load() && m_import)
            m_import->cancel();
    }
    // The form outlives the Listener, because both the destructor and the completion call wait for
    // the thread before the form goes away.
    TFormSheetPrice &m_form;
    SheetPriceImport *m_import = nullptr;
};

// Only builds the action. Opening the dialog when it is triggered is up to whoever connects it.
QAction *TFormSheetPrice::createAction(QObject *parent)
{
    auto *a = new QAction(QStringLiteral("Прайс-листы Excel, ODS, CSV"), parent);
    a->setObjectName(QStringLiteral("actImportSheetPrice"));
    a->setToolTip(
        QStringLiteral("Загрузка прайс-листов поставщиков в их собственном виде (xlsx, xls, ods, csv)"));
    a->setStatusTip(a->toolTip());
    return a;
}

TFormSheetPrice::TFormSheetPrice(Store &store, Dialogs &dialogs, QString importDir, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_importDir(std::move(importDir))
{
    setObjectName(QStringLiteral("TFormSheetPrice"));
    setWindowTitle(QStringLiteral("Загрузка прайс-листов"));
    setModal(true);

    editFile = new QLineEdit(this);
    editFile->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setFixedWidth(32);
    editSupplier = new QLineEdit(this);
    editSupplier->setMaxLength(5);
    editSupplierName = new QLineEdit(this);
    editSupplierName->setMaxLength(40);
    comboProfile = new QComboBox(this);
    btnMapping = new QPushButton(QStringLiteral("Столбцы..."), this);
    datePrice = new QDateEdit(QDate::currentDate(), this);
    datePrice->setCalendarPopup(true);
    chkFullReload = new QCheckBox(QStringLiteral("Полная перезагрузка всего прайса"), this);
    btnDryRun = new QPushButton(QStringLiteral("Проверить"), this);
    btnDryRun->setDefault(true);
    btnLoad = new QPushButton(QStringLiteral("Загрузить"), this);
    // Enabled only by a dry run that found no error and at least one line to load.
    btnLoad->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    lblState = new QLabel(QStringLiteral("Выберите файл для загрузки"), this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    // The nine columns match, in order, the cells that showDryRun fills for each preview line.
    gridPreview = new QTableWidget(0, 9, this);
    gridPreview->setObjectName(QStringLiteral("gridPreview"));
    gridPreview->setHorizontalHeaderLabels(
        {QStringLiteral("Строка"), QStringLiteral("Группа"), QStringLiteral("Номер"),
         QStringLiteral("Наименование"), QStringLiteral("Цена прайса"), QStringLiteral("Розница"),
         QStringLiteral("Вход"), QStringLiteral("Было"), QStringLiteral("Ошибка")});
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->verticalHeader()->hide();
    new ColumnSizer(gridPreview, {3});

    auto *form = new QFormLayout;
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(editFile);
    fileRow->addWidget(btnBrowse);
    form->addRow(QStringLiteral("Файл для импорта"), fileRow);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->addWidget(editSupplier);
    supplierRow->addWidget(editSupplierName, 1);
    form->addRow(QStringLiteral("Поставщик"), supplierRow);
    auto *profileRow = new QHBoxLayout;
    profileRow->addWidget(comboProfile, 1);
    profileRow->addWidget(btnMapping);
    form->addRow(QStringLiteral("Профиль"), profileRow);
    form->addRow(QStringLiteral("Дата прайса"), datePrice);
    form->addRow(QString(), chkFullReload);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblState, 1);
    buttons->addWidget(btnDryRun);
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblCounts);
    layout->addWidget(gridPreview, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Прайс-лист"), m_importDir,
            QStringLiteral("Прайс-листы (*.xlsx *.xls *.ods *.csv *.txt);;Все файлы (*.*)"));
        if (!file.isEmpty())
            chooseFile(file);
    });
    connect(btnMapping, &QPushButton::clicked, this, [this] { editMapping(); });
    connect(btnDryRun, &QPushButton::clicked, this, &TFormSheetPrice::dryRun);
    connect(btnLoad, &QPushButton::clicked, this, &TFormSheetPrice::load);
    connect(btnClose, &QPushButton::clicked, this, &TFormSheetPrice::reject);
    // Another profile or supplier asks for a dry run again before the load.
    connect(comboProfile, &QComboBox::currentIndexChanged, this, [this] { btnLoad->setEnabled(false); });
    // textEdited fires only on typing. The setText calls in chooseFile and editMapping therefore
    // leave the Load button as it is.
    connect(editSupplier, &QLineEdit::textEdited, this, [this] { btnLoad->setEnabled(false); });
    WindowManners::closeOnEscape(this, m_dialogs);
}

// Waits for the worker, because it holds references to this form and its widgets through the
// Listener and the completion lambda.
TFormSheetPrice::~TFormSheetPrice()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
}

// While a run is going, Close and Escape only request a stop. The dialog stays open until the
// worker reports back.
void TFormSheetPrice::reject()
{
    if (isRunning()) {
        m_cancel = true;
        lblState->setText(QStringLiteral("Остановка..."));
        return;
    }
    QDialog::reject();
}

void TFormSheetPrice::showProgress(const PriceImportCounters &c)
{
    lblCounts->setText(QStringLiteral("Обработано: %1   Ошибок: %2")
                           .arg(Regional::formatCount(c.lines), Regional::formatCount(c.errors)));
}

// On start this also disables Load. When the run ends, the button stays disabled unless the done
// callback enables it again; only the dry run's callback does.
void TFormSheetPrice::setRunning(bool running)
{
    for (QWidget *w : {static_cast<QWidget *>(btnBrowse), static_cast<QWidget *>(editSupplier),
                       static_cast<QWidget *>(editSupplierName), static_cast<QWidget *>(comboProfile),
                       static_cast<QWidget *>(btnMapping), static_cast<QWidget *>(datePrice),
                       static_cast<QWidget *>(chkFullReload), static_cast<QWidget *>(btnDryRun)})
        w->setEnabled(!running);
    if (running)
        btnLoad->setEnabled(false);
    btnClose->setText(running ? QStringLiteral("Отмена") : QStringLiteral("Закрыть"));
}

// Callers check isRunning first, since m_thread holds one run at a time. The config is copied on
// the window's thread before the worker starts.
void TFormSheetPrice::start(std::function<void(SheetPriceImport &)> work,
                            std::function<void(const QString &error)> done)
{
    m_cancel = false;
    setRunning(true);
    const StoreConfig config = m_store.config();
    m_thread = QThread::create([this, config, work = std::move(work), done = std::move(done)] {
        QString error;
        try {
            // A connection of the run's own: a store connection belongs to the thread that opened it.
            Store store(config);
            store.open();
            // The Listener and the import live on the worker's stack and are gone before the
            // completion call runs.
            Listener listener(*this);
            SheetPriceImport import(store, listener);
            listener.setImport(&import);
            work(import);
        } catch (const StoreError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, error, done] {
                // The worker is at its last statement, so this wait returns promptly. It must
                // finish before the QThread is deleted.
                m_thread->wait();
                delete m_thread;
                m_thread = nullptr;
                setRunning(false);
                done(error);
                // The buttons that had the focus were disabled meanwhile; Enter must not land on "Закрыть".
                (btnLoad->isEnabled() ? btnLoad : btnDryRun)->setFocus();
                emit runFinished();
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

// The selection is kept by profile text. If that name is gone, findText gives -1 and nothing is
// selected. Each item carries the profile's supplier as its data. If reading the profiles fails,
// the combo is left empty.
void TFormSheetPrice::reloadProfiles(const QString &select)
{
    const QString keep = select.isEmpty() ? comboProfile->currentText() : select;
    comboProfile->clear();
    try {
        for (const PriceProfile &p : PriceProfiles::all(m_store))
            comboProfile->addItem(p.name, p.supplier);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    comboProfile->setCurrentIndex(comboProfile->findText(keep));
}

// Clears the previous preview and disables Load before looking at the new file. Then it opens the
// sheet to let SheetPriceImport pick a profile, using the supplier code typed so far.
void TFormSheetPrice::chooseFile(const QString &file)
{
    editFile->setText(QDir::toNativeSeparators(file));
    gridPreview->setRowCount(0);
    lblCounts->clear();
    btnLoad->setEnabled(false);
    reloadProfiles();
    try {
        std::unique_ptr<SheetReader> reader = SheetReader::open(file);
        const std::optional<PriceProfile> p =
            SheetPriceImport::chooseProfile(m_store, *reader, editSupplier->text());
        if (p) {
            comboProfile->setCurrentIndex(comboProfile->findText(p->name));
            // Filling in the supplier from the profile does not disable Load, because setText does
            // not emit textEdited.
            editSupplier->setText(p->supplier);
            lblState->setText(
                QStringLiteral("Профиль «%1» подходит к файлу. Нажмите «Проверить»").arg(p->name));
        } else {
            comboProfile->setCurrentIndex(-1);
            lblState->setText(QStringLiteral("Профиль не найден: укажите столбцы файла"));
        }
    } catch (const UserError &e) {
        lblState->setText(QString());
        m_dialogs.error(this, e.message());
    }
}

// The profile is read again from the store by name, so a mapping just saved in SheetMappingDialog
// is the one used.
std::optional<PriceProfile> TFormSheetPrice::currentProfile()
{
    if (comboProfile->currentIndex() < 0)
        return std::nullopt;
    return PriceProfiles::find(m_store, comboProfile->currentText());
}

// Copies every widget value on the window's thread, so the worker never touches widgets. It also
// creates the import folder that will hold errors.log.
SheetImportOptions TFormSheetPrice::options(const PriceProfile &profile) const
{
    SheetImportOptions o;
    o.file = QDir::fromNativeSeparators(editFile->text());
    o.profile = profile;
    o.supplierName = editSupplierName->text();
    o.priceDate = datePrice->date();
    o.fullReload = chkFullReload->isChecked();
    QDir().mkpath(m_importDir);
    o.errorLog = QDir(m_importDir).filePath(QStringLiteral("errors.log"));
    return o;
}

// With no profile selected, the new profile is named after the supplier code in upper case.
// Returns true only when the dialog saved a profile.
bool TFormSheetPrice::editMapping()
{
    const QString file = QDir::fromNativeSeparators(editFile->text());
    if (file.isEmpty()) {
        m_dialogs.error(this, QStringLiteral("Выберите файл прайс-листа"));
        return false;
    }
    PriceProfile p = currentProfile().value_or(PriceProfile());
    if (p.name.isEmpty()) {
        p.name = editSupplier->text().trimmed().toUpper();
        p.supplier = editSupplier->text().trimmed().toUpper();
    }
    try {
        SheetMappingDialog dialog(m_store, m_dialogs, file, p, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        reloadProfiles(dialog.profile().name);
        editSupplier->setText(dialog.profile().supplier);
        return true;
    } catch (const UserError &e) {
        m_dialogs.error(this, e.message());
        return false;
    }
}

void TFormSheetPrice::dryRun()
{
    if (isRunning())
        return;
    const std::optional<PriceProfile> p = currentProfile();
    if (!p) {
        if (!editMapping())
            return;
        // reloadProfiles has selected the saved profile by name, so the repeated call normally
        // finds it. If it still finds none, the mapping dialog opens again.
        return dryRun();
    }
    lblState->setText(QStringLiteral("Пробная загрузка: ничего не записывается"));
    lblCounts->clear();
    gridPreview->setRowCount(0);
    const SheetImportOptions o = options(*p);
    // Shared by the worker, which writes the result, and the done callback, which reads it. The
    // read is safe because the completion call has already joined the thread.
    auto result = std::make_shared<SheetDryRun>();
    start([o, result](SheetPriceImport &import) { *result = import.dryRun(o); },
          [this, result](const QString &error) {
              // Copied even when the run failed; the result then keeps whatever state it had.
              m_dryRun = *result;
              if (!error.isEmpty()) {
                  lblState->setText(QString());
                  m_dialogs.error(this, error);
                  return;
              }
              if (m_dryRun.cancelled) {
                  lblState->setText(QStringLiteral("Проверка прервана"));
                  return;
              }
              showDryRun(m_dryRun);
              // Load needs both conditions: a dry run with its own error, or one with nothing to
              // load, leaves the button disabled.
              btnLoad->setEnabled(m_dryRun.error.isEmpty() && m_dryRun.loaded > 0);
              lblState->setText(m_dryRun.error.isEmpty()
                                    ? QStringLiteral("Проверьте строки и нажмите «Загрузить»")
                                    : m_dryRun.error);
          });
}

void TFormSheetPrice::showDryRun(const SheetDryRun &d)
{
    QString counts =
        QStringLiteral("Будет загружено: %1   Не загрузится: %2   Новых: %3   Изменится цена: %4")
            .arg(Regional::formatCount(d.loaded), Regional::formatCount(d.failed),
                 Regional::formatCount(d.newRows), Regional::formatCount(d.priceChanged));
    // Retired rows matter only when the whole price is reloaded, so the count is shown only with
    // the box checked.
    if (chkFullReload->isChecked())
        counts += QStringLiteral("   Будет удалено: %1").arg(Regional::formatCount(d.counters.retired));
    if (d.crossQuestions > 0)
        counts += QStringLiteral("   Вопросов о заменах: %1").arg(Regional::formatCount(d.crossQuestions));
    QStringList codes;
    for (auto it = d.byCode.cbegin(); it != d.byCode.cend(); ++it)
        codes << QStringLiteral("%1: %2").arg(it.key(), Regional::formatCount(it.value()));
    if (!codes.isEmpty())
        counts += QStringLiteral("\nОшибки (как в errors.log) ") + codes.join(QStringLiteral(", "));
    lblCounts->setText(counts);
    gridPreview->setRowCount(int(d.preview.size()));
    const auto money = [](const std::optional<Money> &m) {
        return m ? Regional::formatMoney(*m) : QString();
    };
    for (int r = 0; r < d.preview.size(); ++r) {
        const SheetPreviewLine &l = d.preview[r];
        // The list price travels as the digits of its hundredths; a text that is no price stays as it was.
        bool digits = !l.price.isEmpty() && l.price.size() <= 15;
        for (const QChar ch : l.price)
            digits = digits && ch.isDigit();
        // For example, "1250" is all digits and is shown as money, while "12a" is shown unchanged.
        // The 15-digit limit keeps the value times 100 within a 64-bit integer: 10^15 × 100 =
        // 10^17.
        const QString listPrice =
            digits ? Regional::formatMoney(Money::fromRaw(l.price.toLongLong() * 100)) : l.price;
        const QStringList cells = {
            QString::number(l.row), l.group, l.part, l.name, listPrice, money(l.retail), money(l.purchase),
            money(l.oldRetail),     l.error};
        for (int c = 0; c < cells.size(); ++c)
            gridPreview->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// Load is gated by the button that a dry run enables; the function itself does not check that a
// dry run happened.
void TFormSheetPrice::load()
{
    if (isRunning())
        return;
    const std::optional<PriceProfile> p = currentProfile();
    if (!p)
        return;
    const SheetImportOptions o = options(*p);
    auto result = std::make_shared<PriceImportResult>();
    start([o, result](SheetPriceImport &import) { *result = import.load(o); },
          [this, result](const QString &error) {
              m_result = *result;
              // Unchecked after every load, so a later run does not retire rows again unless the
              // user asks for it anew.
              chkFullReload->setChecked(false);
              if (!error.isEmpty()) {
                  lblState->setText(QString());
                  m_dialogs.error(this, error);
                  return;
              }
              lblCounts->setText(QStringLiteral("Обработано: %1   Ошибок: %2   Удалено: %3")
                                     .arg(Regional::formatCount(m_result.counters.lines),
                                          Regional::formatCount(m_result.counters.errors),
                                          Regional::formatCount(m_result.counters.retired)));
              lblState->setText(m_result.cancelled ? QStringLiteral("Загрузка прервана")
                                                   : QStringLiteral("Загрузка завершена"));
              // Emitted after any load that ended without a thrown error, including a cancelled
              // one or one that reported an error in its result.
              emit priceChanged();
              if (!m_result.error.isEmpty())
                  m_dialogs.error(this, m_result.error);
          });
}

CrossAnswer TFormSheetPrice::askCross(const QString &part, const QString &name, const QStringList &numbers)
{
    // A set m_asker takes the place of the question dialog.
    if (m_asker)
        return m_asker(part, name, numbers);
    return askCrossInDialog(m_store, m_dialogs, this, part, name, numbers);
}

SheetMappingDialog::SheetMappingDialog(Store &store, Dialogs &dialogs, const QString &file,
                                       PriceProfile profile, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_file(file)
    , m_profile(std::move(profile))
{
    setObjectName(QStringLiteral("SheetMappingDialog"));
    setWindowTitle(QStringLiteral("Столбцы прайс-листа"));
    // Opening the sheet can throw a UserError. editMapping catches it, so the dialog is never
    // shown for an unreadable file.
    m_reader = SheetReader::open(file);

    editName = new QLineEdit(m_profile.name, this);
    editName->setMaxLength(30);
    comboSheet = new QComboBox(this);
    comboSheet->addItems(m_reader->sheetNames());
    // The profile counts sheets from 1 and the combo from 0. qBound clamps the index: sheet 0
    // selects index 0, and sheet 5 in a two-sheet file selects index 1.
    comboSheet->setCurrentIndex(qBound(0, m_profile.sheet - 1, comboSheet->count() - 1));
    editHeaderRow = new QLineEdit(QString::number(m_profile.headerRow), this);
    comboMeaning = new QComboBox(this);
    // The entry with empty data removes a column's meaning when chosen.
    comboMeaning->addItem(QStringLiteral("(не загружать)"), QString());
    for (const QString &m : PriceProfile::meanings())
        comboMeaning->addItem(PriceProfile::meaningLabel(m), m);
    editDecimal = new QLineEdit(m_profile.decimal, this);
    editDecimal->setMaxLength(1);
    editThousands = new QLineEdit(m_profile.thousands, this);
    editThousands->setMaxLength(1);
    QStringList words;
    for (auto it = m_profile.stockWords.cbegin(); it != m_profile.stockWords.cend(); ++it)
        words << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    editStockWords = new QLineEdit(words.join(QStringLiteral("; ")), this);
    editSkip = new QLineEdit(m_profile.skipWords.join(QStringLiteral("; ")), this);
    editGroup = new QLineEdit(m_profile.group, this);
    editCoefficient = new QLineEdit(m_profile.coefficient, this);
    grid = new QTableWidget(this);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    auto *btnCancel = new QPushButton(QStringLiteral("Отмена"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Профиль"), editName);
    form->addRow(QStringLiteral("Лист"), comboSheet);
    form->addRow(QStringLiteral("Строка заголовка (0 - найти по словам)"), editHeaderRow);
    form->addRow(QStringLiteral("Значение выбранного столбца"), comboMeaning);
    auto *seps = new QHBoxLayout;
    seps->addWidget(new QLabel(QStringLiteral("Десятичный"), this));
    seps->addWidget(editDecimal);
    seps->addWidget(new QLabel(QStringLiteral("Тысячи"), this));
    seps->addWidget(editThousands);
    seps->addStretch();
    form->addRow(QStringLiteral("Разделители"), seps);
    form->addRow(QStringLiteral("Слова наличия (есть=1; много=20)"), editStockWords);
    form->addRow(QStringLiteral("Пропускать строки с"), editSkip);
    form->addRow(QStringLiteral("Группа без столбца группы"), editGroup);
    form->addRow(QStringLiteral("Коэффициент"), editCoefficient);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(960, 600);

    connect(comboSheet, &QComboBox::currentIndexChanged, this, [this] { loadRows(); });
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int, int column) {
        // A column is matched to a meaning either by its header text or by its letter, the two
        // ways assign and the profile can name it. With no match, qMax turns -1 into the "(не
        // загружать)" entry.
        const QString spec = column < 0 ? QString() : headerText(column);
        QString meaning;
        for (auto it = m_profile.columns.cbegin(); it != m_profile.columns.cend(); ++it)
            if (it.value() == spec || it.value() == SheetReader::columnLetters(column))
                meaning = it.key();
        const QSignalBlocker block(comboMeaning);
        comboMeaning->setCurrentIndex(qMax(0, comboMeaning->findData(meaning)));
    });
    // activated fires only on a choice made by the user, not on the programmatic index change made
    // when a cell is selected.
    connect(comboMeaning, &QComboBox::activated, this, [this] {
        if (grid->currentColumn() >= 0)
            assign(grid->currentColumn(), comboMeaning->currentData().toString());
    });
    connect(btnSave, &QPushButton::clicked, this, &SheetMappingDialog::save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    WindowManners::closeOnEscape(this, m_dialogs);
    loadRows();
}

void SheetMappingDialog::loadRows()
{
    // Only 30 rows are read. Column names from a header row therefore exist only if that row is
    // among them.
    m_rows = SheetPriceImport::firstRows(*m_reader, comboSheet->currentIndex(), 30);
    int columns = 0;
    for (const SheetRow &r : m_rows)
        columns = qMax(columns, int(r.cells.size()));
    // The grid never shows more than 64 columns, however wide the rows are.
    columns = qMin(columns, 64);
    grid->clear();
    grid->setRowCount(int(m_rows.size()));
    grid->setColumnCount(columns);
    QStringList rowNumbers;
    for (int r = 0; r < m_rows.size(); ++r) {
        rowNumbers << QString::number(m_rows[r].number);
        for (int c = 0; c < columns; ++c)
            grid->setItem(r, c, new QTableWidgetItem(m_rows[r].text(c)));
    }
    grid->setVerticalHeaderLabels(rowNumbers);
    showMeanings();
}

// The header row's text of a column, by which the profile names it; its letter when the row has none.
QString SheetMappingDialog::headerText(int column) const
{
    // Read live from the field, so editing the header row changes the names used by later
    // assignments without reloading. A value of 0, or text that is not a number, always gives
    // letters. For example, with header row 3 and a cell "  Цена   опт ", the name is "Цена опт".
    const int headerRow = editHeaderRow->text().toInt();
    for (const SheetRow &r : m_rows)
        if (headerRow > 0 && r.number == headerRow && !r.text(column).trimmed().isEmpty())
            return r.text(column).simplified();
    return SheetReader::columnLetters(column);
}

void SheetMappingDialog::showMeanings()
{
    QStringList labels;
    for (int c = 0; c < grid->columnCount(); ++c) {
        QString label = SheetReader::columnLetters(c);
        // A column can show several meanings, one per line, when the profile names it both by
        // header text and by letter.
        for (auto it = m_profile.columns.cbegin(); it != m_profile.columns.cend(); ++it)
            if (it.value() == headerText(c) || it.value() == SheetReader::columnLetters(c))
                label += QStringLiteral("\n") + PriceProfile::meaningLabel(it.key());
        labels << label;
    }
    grid->setHorizontalHeaderLabels(labels);
}

void SheetMappingDialog::assign(int column, const QString &meaning)
{
    const QString spec = headerText(column);
    // Every meaning that points at this column, by name or by letter, is dropped. After this the
    // column carries at most the newly chosen meaning. Inserting also replaces any column the
    // meaning named before.
    for (auto it = m_profile.columns.begin(); it != m_profile.columns.end();)
        it = it.value() == spec || it.value() == SheetReader::columnLetters(column)
            ? m_profile.columns.erase(it)
            : std::next(it);
    if (!meaning.isEmpty())
        m_profile.columns.insert(meaning, spec);
    showMeanings();
}

void SheetMappingDialog::save()
{
    m_profile.name = editName->text().trimmed();
    m_profile.sheet = comboSheet->currentIndex() + 1;
    m_profile.headerRow = editHeaderRow->text().toInt();
    m_profile.decimal = editDecimal->text();
    // An empty thousands field is stored as a single space.
    m_profile.thousands = editThousands->text().isEmpty() ? QStringLiteral(" ") : editThousands->text();
    m_profile.stockWords.clear();
    // For example, "есть=1; много=20" gives есть → 1 and много → 20, with words in lower case.
    // Pairs with no word, a non-numeric count or a negative count are skipped, and a repeated word
    // keeps its last count.
    for (const QString &pair : editStockWords->text().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString word = pair.section(QLatin1Char('='), 0, 0).simplified().toLower();
        bool ok = false;
        const int n = pair.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        if (!word.isEmpty() && ok && n >= 0)
            m_profile.stockWords.insert(word, n);
    }
    m_profile.skipWords.clear();
    for (const QString &w : editSkip->text().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty())
            m_profile.skipWords << w.trimmed();
    m_profile.group = editGroup->text().trimmed();
    m_profile.coefficient = editCoefficient->text().trimmed();
    try {
        // resolve fills in the header texts for the chosen sheet. If it or the save throws, the
        // error is shown and the dialog stays open. accept runs only after both succeed.
        m_profile.headers = SheetPriceImport::resolve(*m_reader, m_profile).headers;
        PriceProfiles::save(m_store, m_profile);
        accept();
    } catch (const UserError &e) {
        m_dialogs.error(this, e.message());
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
}
