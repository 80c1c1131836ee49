#include "shell/ui/ColumnSizer.h"

#include "shell/Config.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

Config *keptIn = nullptr;

// A kept title is written between "|" separators.
QString escapeTitle(QString title)
{
    return title.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('|'), QLatin1String("%7C"));
}

QString unescapeTitle(QString title)
{
    return title.replace(QLatin1String("%7C"), QLatin1String("|"))
        .replace(QLatin1String("%25"), QLatin1String("%"));
}

} // namespace

ColumnSizer::ColumnSizer(QTableView *view, const QList<int> &stretch)
    : ColumnSizer(view, view->horizontalHeader(), stretch)
{
    view->setWordWrap(false);
}

ColumnSizer::ColumnSizer(QTreeView *view, const QList<int> &stretch)
    : ColumnSizer(view, view->header(), stretch)
{
    view->setWordWrap(false);
}

ColumnSizer::ColumnSizer(QAbstractItemView *view, QHeaderView *header, const QList<int> &stretch)
    : QObject(view)
    , m_view(view)
    , m_header(header)
    , m_stretch(stretch)
    , m_pending(new QTimer(this))
{
    view->setTextElideMode(Qt::ElideRight);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The stretch columns fill the width themselves.
    if (header->stretchLastSection()) {
        header->setStretchLastSection(false);
        // Ending the stretch gives a hidden last section its width back, counted in the header's length
        // (a scroll bar for nothing); hiding it again drops it.
        for (int c = 0; c < header->count(); ++c)
            if (header->isSectionHidden(c)) {
                header->showSection(c);
                header->hideSection(c);
            }
    }
    m_pending->setSingleShot(true);
    m_pending->setInterval(0);
    connect(m_pending, &QTimer::timeout, this, &ColumnSizer::fit);
    connect(header, &QHeaderView::sectionResized, this, &ColumnSizer::sectionResized);
    // A double click on a title's edge hands the column back to the policy.
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        forget(column);
        fit();
    });
    view->viewport()->installEventFilter(this);
    watchModel();
    scheduleFit();
}

void ColumnSizer::keepWidthsIn(Config *config) { keptIn = config; }

QString ColumnSizer::configKey(const QString &gridName) { return QStringLiteral("Columns.") + gridName; }

void ColumnSizer::setStretchColumns(const QList<int> &columns)
{
    m_stretch = columns;
    scheduleFit();
}

void ColumnSizer::setMinimumWidth(int column, int pixels)
{
    m_minimum.insert(column, pixels);
    scheduleFit();
}

void ColumnSizer::watchModel()
{
    QAbstractItemModel *model = m_view->model();
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_model = model;
    if (!model)
        return;
    // Only a timer is started here: a table widget resets its own model while it is being destroyed.
    const auto later = [this] { scheduleFit(); };
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, later)
                       << connect(model, &QAbstractItemModel::rowsInserted, this, later)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, later)
                       << connect(model, &QAbstractItemModel::columnsInserted, this, later)
                       << connect(model, &QAbstractItemModel::columnsRemoved, this, later)
                       << connect(model, &QAbstractItemModel::dataChanged, this, later)
                       << connect(model, &QAbstractItemModel::headerDataChanged, this, later)
                       << connect(model, &QAbstractItemModel::layoutChanged, this, later);
}

void ColumnSizer::scheduleFit() { m_pending->start(); }

QString ColumnSizer::title(int column) const
{
    const QString text = m_view->model()
        ? m_view->model()->headerData(column, Qt::Horizontal).toString().trimmed()
        : QString();
    return text.isEmpty() ? QStringLiteral("#%1").arg(column) : text;
}

bool ColumnSizer::isUserSized(int column) const { return m_kept.contains(title(column)); }

void ColumnSizer::loadKept()
{
    if (m_loaded || !keptIn || m_view->objectName().isEmpty())
        return;
    m_loaded = true;
    const QString text = keptIn->value(configKey(m_view->objectName())).toString();
    for (const QString &entry : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int width = entry.left(colon).toInt(&ok);
        if (colon > 0 && ok && width > 0)
            m_kept.insert(unescapeTitle(entry.mid(colon + 1)), width);
    }
}

void ColumnSizer::saveKept() const
{
    if (!keptIn || m_view->objectName().isEmpty())
        return;
    QStringList entries;
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
        entries << QString::number(it.value()) + QLatin1Char(':') + escapeTitle(it.key());
    // One order whatever the hash's, so the file changes only when a width does.
    entries.sort();
    keptIn->setValue(configKey(m_view->objectName()), entries.join(QLatin1Char('|')));
}

void ColumnSizer::fit()
{
    m_pending->stop();
    watchModel();
    const QAbstractItemModel *model = m_view->model();
    if (!model)
        return;
    loadKept();
    m_sizing = true;
    m_natural.clear();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (m_header->isSectionHidden(c))
            continue;
        if (const auto kept = m_kept.constFind(title(c)); kept != m_kept.cend()) {
            m_header->resizeSection(c, *kept);
            continue;
        }
        // What the views' own "resize to contents" measures: the rows near the shown ones and the title.
        const int width =
            std::max({m_view->sizeHintForColumn(c), m_header->sectionSizeHint(c), m_minimum.value(c)});
        if (m_stretch.contains(c))
            m_natural.insert(c, width);
        else
            m_header->resizeSection(c, width);
    }
    m_sizing = false;
    layOut();
}

void ColumnSizer::layOut()
{
    QList<int> flexible;
    int room = m_view->viewport()->width();
    for (int c = 0; c < m_header->count(); ++c) {
        if (m_header->isSectionHidden(c))
            continue;
        if (m_natural.contains(c) && !isUserSized(c))
            flexible << c;
        else
            room -= m_header->sectionSize(c);
    }
    if (flexible.isEmpty())
        return;
    qint64 wanted = 0;
    for (int c : flexible)
        wanted += m_natural.value(c);
    QHash<int, int> widths;
    if (wanted <= room) {
        // The spare room goes to the texts in proportion to their length; the last takes the rounding.
        int left = room;
        for (int i = 0; i < flexible.size(); ++i) {
            const int c = flexible[i];
            const int w = i + 1 == flexible.size()
                ? left
                : int(m_natural.value(c)
                      + qint64(room - wanted) * m_natural.value(c) / std::max<qint64>(wanted, 1));
            widths.insert(c, w);
            left -= w;
        }
    } else {
        // Too little room: every text is cut to one common width, so short ones (a supplier's name) stay
        // whole while the long one gives way. None is cut below its title, its minimum or a quarter of the
        // grid: past that a text would no longer read, and the grid scrolls instead. The common width is
        // the widest that fits, found by halving.
        const int readable = m_view->viewport()->width() / 4;
        const auto widthAt = [this, readable](int c, int cap) {
            const int n = m_natural.value(c);
            return std::max(
                {m_header->sectionSizeHint(c), m_minimum.value(c), std::min(n, readable), std::min(n, cap)});
        };
        const auto total = [&](int cap) {
            qint64 sum = 0;
            for (int c : flexible)
                sum += widthAt(c, cap);
            return sum;
        };
        int fits = 0;
        int tooWide = 0;
        for (int c : flexible)
            tooWide = std::max(tooWide, m_natural.value(c));
        while (tooWide - fits > 1) {
            const int cap = fits + (tooWide - fits) / 2;
            (total(cap) <= room ? fits : tooWide) = cap;
        }
        int left = room - int(total(fits));
        for (int c : flexible) {
            int w = widthAt(c, fits);
            // What the halving leaves over goes to the texts still cut, a pixel each.
            if (left > 0 && w < m_natural.value(c)) {
                ++w;
                --left;
            }
            widths.insert(c, w);
        }
    }
    m_sizing = true;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        if (m_header->sectionSize(it.key()) != it.value())
            m_header->resizeSection(it.key(), it.value());
    m_sizing = false;
}

void ColumnSizer::sectionResized(int column, int oldSize, int newSize)
{
    if (m_sizing)
        return;
    // Hiding a column sizes it to 0 and showing it sizes it back: neither is the user's choice, but the
    // other columns make room or take it.
    if (oldSize == 0 || newSize == 0) {
        scheduleFit();
        return;
    }
    loadKept();
    m_kept.insert(title(column), newSize);
    saveKept();
    layOut();
}

void ColumnSizer::forget(int column)
{
    loadKept();
    if (m_kept.remove(title(column)) > 0)
        saveKept();
}

bool ColumnSizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        layOut();
    return QObject::eventFilter(watched, event);
}
