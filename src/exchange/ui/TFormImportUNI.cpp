#include "exchange/ui/TFormImportUNI.h"

#include "catalogue/cross/ShortNumber.h"
#include "catalogue/cross/ui/TFormEditCross.h"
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
#include <QHBoxLayout>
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
    void setImport(PriceImport *import) { m_import = import; }
    void state(const QString &text) override
    {
        QMetaObject::invokeMethod(&m_form, [f = &m_form, text] { f->setState(text); }, Qt::QueuedConnection);
    }
    void progress(const PriceImportCounters &c) override
    {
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
        QMetaObject::invokeMethod(&m_form, [&] { answer = m_form.askCross(part, name, numbers); },
                                  Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    TFormImportUNI &m_form;
    PriceImport *m_import = nullptr;
};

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
    editFile->setReadOnly(true);
    btnBrowse = new QPushButton(QStringLiteral("..."), m_inputPanel);
    btnBrowse->setFixedWidth(32);
    editSupplier = new QLineEdit(m_inputPanel);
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
    auto *status = new QGridLayout;
    status->addWidget(new QLabel(QStringLiteral("Состояние:"), this), 0, 0);
    status->addWidget(lblState, 0, 1, 1, 3);
    status->addWidget(new QLabel(QStringLiteral("Обработано:"), this), 1, 0);
    status->addWidget(lblLines, 1, 1);
    status->addWidget(new QLabel(QStringLiteral("Ошибок:"), this), 1, 2);
    status->addWidget(lblErrors, 1, 3);
    status->addWidget(new QLabel(QStringLiteral("Обработано:"), this), 2, 0);
    status->addWidget(lblExamined, 2, 1);
    status->addWidget(new QLabel(QStringLiteral("Удалено:"), this), 2, 2);
    status->addWidget(lblRetired, 2, 3);

    btnLoadUNI = new QPushButton(QStringLiteral("Загрузить"), this);
    btnLoadUNI->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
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
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
    }
}

void TFormImportUNI::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!isLoading())
        resetWindow();
}

void TFormImportUNI::resetWindow()
{
    editFile->clear();
    editSupplier->clear();
    editCoefficient->setText(QStringLiteral("00,00"));
    datePrice->setDate(QDate::currentDate());
    btnLoadUNI->setEnabled(false);
    chkFullReload->setChecked(false);
    m_info = UniFileInfo{};
    m_info.warehouseMap = QVector<int>(9, -1);
}

void TFormImportUNI::setState(const QString &text) { lblState->setText(text); }

void TFormImportUNI::showCounters(const PriceImportCounters &c)
{
    lblLines->setText(QString::number(c.lines));
    lblErrors->setText(QString::number(c.errors));
    lblExamined->setText(QString::number(c.examined));
    lblRetired->setText(QString::number(c.retired));
}

void TFormImportUNI::browse()
{
    setState(QStringLiteral("Выберите файл для загрузки"));
    resetWindow();
    QString selected = QStringLiteral("Прайс-листы Parvolin (*.uni)");
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), m_importDir,
        QStringLiteral("Текстовые файлы (*.txt);;Прайс-листы Parvolin (*.uni);;Все файлы (*.*)"), &selected);
    if (!file.isEmpty())
        chooseFile(file);
}

void TFormImportUNI::chooseFile(const QString &file)
{
    resetWindow();
    showCounters({});
    editFile->setText(file);
    try {
        m_info = PriceImport::inspect(m_store, file);
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        resetWindow();
        return;
    }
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
    btnLoadUNI->setEnabled(enabled && !editFile->text().isEmpty());
}

void TFormImportUNI::btnLoadUNIClick()
{
    if (isLoading())
        return;
    const QString file = editFile->text();
    if (!QFileInfo(file).isFile()) {
        m_dialogs.error(this, QStringLiteral("Не могу найти указанный файл: ") + file);
        resetWindow();
        return;
    }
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
    QDir().mkpath(m_importDir);
    o.errorLog = QDir(m_importDir).filePath(QStringLiteral("errors.log"));

    setInputEnabled(false);
    m_cancel = false;
    m_result = PriceImportResult{};
    const StoreConfig config = m_store.config();
    m_thread = QThread::create([this, config, o] {
        PriceImportResult result;
        try {
            // A connection of the load's own: a store connection belongs to the thread that opened it.
            Store store(config);
            store.open();
            Listener listener(*this);
            PriceImport import(store, listener);
            listener.setImport(&import);
            result = import.run(o);
        } catch (const StoreError &e) {
            result.error = e.message();
        } catch (const std::exception &e) {
            result.error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(this, [this, result] {
            m_result = result;
            finishLoad();
        }, Qt::QueuedConnection);
    });
    m_thread->start();
}

CrossAnswer TFormImportUNI::askCross(const QString &part, const QString &name, const QStringList &numbers)
{
    if (m_asker)
        return m_asker(part, name, numbers);
    TFormEditCross dialog(m_store, m_dialogs, this);
    CrossExchangeRow row;
    row.partNumber = part;
    row.shortNumber = ShortNumber::reduce(part);
    row.group = name;
    dialog.setup(CrossConflict{{row}, numbers});
    dialog.exec();
    const CrossDecision d = dialog.decision();
    switch (d.kind) {
    case CrossDecision::Add: return {CrossAnswer::Add, d.current};
    case CrossDecision::New: return {CrossAnswer::New, {}};
    case CrossDecision::Skip: return {CrossAnswer::Skip, {}};
    case CrossDecision::Abort: break;
    }
    return {};
}

void TFormImportUNI::finishLoad()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    showCounters(m_result.counters);
    if (!m_result.supplierName.isEmpty())
        editSupplier->setText(m_result.supplierName);
    setInputEnabled(true);
    chkFullReload->setChecked(false);
    setState(QStringLiteral("Загрузка завершена"));
    emit priceChanged();
    if (!m_result.error.isEmpty()) {
        QString text = m_result.error;
        if (m_result.errorLine > 0)
            text += QStringLiteral("\rСтрока %1").arg(m_result.errorLine, 6, 10, QLatin1Char('0'));
        m_dialogs.error(this, text);
    }
    emit loadFinished();
}

void TFormImportUNI::reject()
{
    if (isLoading()) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}
