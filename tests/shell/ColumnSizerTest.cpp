#include "shell/ui/ColumnSizer.h"
#include "shell/Config.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

enum
{
    Code,
    Name,
    Count,
    Supplier
};

// A grid of parts: a code, a long name, a count under a title longer than any count, a supplier.
class SizedGrid
{
public:
    explicit SizedGrid(int width)
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование товара"),
                                         QStringLiteral("Количество, шт"),
                                         QStringLiteral("Поставщик, склад | город")});
        for (int r = 0; r < 3; ++r)
            model.appendRow(
                {new QStandardItem(QStringLiteral("W712/75")),
                 new QStandardItem(QStringLiteral("Фильтр масляный с обратным клапаном, двигатель %1").arg(r)),
                 new QStandardItem(QStringLiteral("7")), new QStandardItem(QStringLiteral("Мотор"))});
        view.setObjectName(QStringLiteral("partsGrid"));
        view.setModel(&model);
        QFont bold = view.horizontalHeader()->font();
        bold.setBold(true);
        bold.setPointSize(bold.pointSize() + 4);
        view.horizontalHeader()->setFont(bold);
        sizer = new ColumnSizer(&view, {Name, Supplier});
        view.resize(width, 300);
        view.show();
        QApplication::processEvents();
    }

    // What the column's content needs.
    int content(int column) const
    {
        return static_cast<const QAbstractItemView &>(view).sizeHintForColumn(column);
    }

    int widths() const
    {
        int sum = 0;
        for (int c = 0; c < model.columnCount(); ++c)
            sum += view.columnWidth(c);
        return sum;
    }

    QStandardItemModel model;
    QTableView view;
    ColumnSizer *sizer;
};

} // namespace

TEST(ColumnSizer, NumbersFitTitlesStayWholeAndTextsTakeWhatIsLeft)
{
    SizedGrid grid(1200);
    QHeaderView *header = grid.view.horizontalHeader();
    for (int c = 0; c < grid.model.columnCount(); ++c)
        EXPECT_GE(grid.view.columnWidth(c), header->sectionSizeHint(c)) << c;
    EXPECT_LE(grid.view.columnWidth(Count), header->sectionSizeHint(Count) + 1);
    EXPECT_FALSE(grid.view.wordWrap());
    // The room is used whole, and the name takes more of it than the short supplier.
    EXPECT_EQ(grid.widths(), grid.view.viewport()->width());
    EXPECT_GT(grid.view.columnWidth(Name), grid.content(Name));
    EXPECT_GT(grid.view.columnWidth(Name), grid.view.columnWidth(Supplier));

    // Too narrow: the long name gives way first, the numbers and every title keep their width.
    const int count = grid.view.columnWidth(Count);
    grid.view.resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid.view.columnWidth(Count), count);
    EXPECT_LT(grid.view.columnWidth(Name), grid.content(Name));
    for (int c = 0; c < grid.model.columnCount(); ++c)
        EXPECT_GE(grid.view.columnWidth(c), header->sectionSizeHint(c)) << c;
}

TEST(ColumnSizer, AWidthTheUserSetsIsKeptForTheNextSession)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("detalix.ini"));
    Config session;
    ColumnSizer::keepWidthsIn(&session);
    int fitted = 0;
    {
        SizedGrid grid(900);
        fitted = grid.view.columnWidth(Code);
        // As a drag of the title's edge does; the titles hold the separators the kept list uses.
        grid.view.horizontalHeader()->resizeSection(Supplier, 333);
        QApplication::processEvents();
        EXPECT_TRUE(grid.sizer->isUserSized(Supplier));
        EXPECT_EQ(grid.view.columnWidth(Supplier), 333);
        EXPECT_EQ(grid.widths(), grid.view.viewport()->width()); // the name made room
        grid.model.appendRow({new QStandardItem(QStringLiteral("X")), new QStandardItem(QStringLiteral("Y")),
                              new QStandardItem(QStringLiteral("1")),
                              new QStandardItem(QStringLiteral("Z"))});
        QApplication::processEvents();
        EXPECT_EQ(grid.view.columnWidth(Supplier), 333);
    }
    session.save(ini);

    Config next = Config::load(ini);
    ColumnSizer::keepWidthsIn(&next);
    {
        SizedGrid grid(900);
        EXPECT_TRUE(grid.sizer->isUserSized(Supplier));
        EXPECT_EQ(grid.view.columnWidth(Supplier), 333);
        EXPECT_EQ(grid.view.columnWidth(Code), fitted);
        // A double click on the edge gives the column back to the policy, also for later sessions.
        emit grid.view.horizontalHeader()->sectionHandleDoubleClicked(Supplier);
        QApplication::processEvents();
        EXPECT_FALSE(grid.sizer->isUserSized(Supplier));
    }
    {
        SizedGrid grid(900);
        EXPECT_FALSE(grid.sizer->isUserSized(Supplier));
    }
    ColumnSizer::keepWidthsIn(nullptr);
}

TEST(ColumnSizer, AListWithAHiddenKeyColumnFillsItsWidthWithoutAScrollBar)
{
    // The suppliers' list of a window: the names, and their codes in a hidden column.
    QTreeWidget list;
    list.setColumnCount(2);
    list.setHeaderLabels({QStringLiteral("Поставщик"), QString()});
    list.setColumnHidden(1, true);
    list.setRootIsDecorated(false);
    new ColumnSizer(&list, {0});
    for (const char *name : {"Автотехнология", "Випос"})
        list.addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromUtf8(name), QStringLiteral("AVT")}));
    list.resize(220, 300);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width());
    EXPECT_EQ(list.header()->length(), list.viewport()->width());
}
