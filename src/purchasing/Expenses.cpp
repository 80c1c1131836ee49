/*
 * Keeps the shop's business-expense documents in table buhrashod through one shared DocumentBook.
 * Each document's owner is the pair STAT_NODE and STAT_ID, which names an item of the chart in
 * statrashod. The file also reads that chart and arranges it as a tree. Every document operation
 * goes through book(), and add first confirms that the item exists. The period register prints the
 * "РН" type section and then the "РР" section via typeSection, grouping lines by node with group
 * subtotals and a total for each type.
 */
#include "purchasing/Expenses.h"

#include "purchasing/BookRules.h"
#include "reporting/ReportRun.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

using ReportFormat::f;

// A function-local static, built on first use and shared after that. types() lists "РР" before
// "РН", matching the Definition's "Р" series first.
const DocumentBook &Expenses::book()
{
    static const DocumentBook b({QStringLiteral("buhrashod"), {QStringLiteral("STAT_NODE"), QStringLiteral("STAT_ID")},
                                 QStringLiteral("SUMMA_WO_NDS"), QStringLiteral("actionBuhRashod"), types(),
                                 QStringLiteral("Расходный документ")});
    return b;
}

QStringList Expenses::types() { return {QStringLiteral("РР"), QStringLiteral("РН")}; }

QString Expenses::noItemText() { return QStringLiteral("Выберите статью расходов !"); }

// tree() depends on this NODE, ID order.
QList<ExpenseItem> Expenses::chart(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT NODE, ID, NAME FROM statrashod ORDER BY NODE, ID"));
    q.exec();
    QList<ExpenseItem> out;
    while (q.next())
        out << ExpenseItem{q.text(QStringLiteral("NODE")), q.text(QStringLiteral("ID")), q.text(QStringLiteral("NAME"))};
    return out;
}

// With rows 1/00, 1/01, 2/05 and 2/06: 1/00 opens a branch and 1/01 joins it. 2/05 has a different
// node, so it opens a branch and clears underGroup, which makes 2/06 stand alone too. out.last()
// is reached only while underGroup is true, and then out is never empty.
QList<ExpenseBranch> Expenses::tree(Store &store)
{
    QList<ExpenseBranch> out;
    bool underGroup = false;
    for (const ExpenseItem &item : chart(store)) {
        // An item belongs to the group row of its own node; one whose group row is missing stands alone.
        if (item.isGroup() || !underGroup || out.last().top.node != item.node) {
            out.append({item, {}});
            underGroup = item.isGroup();
        } else {
            out.last().items << item;
        }
    }
    return out;
}

std::optional<ExpenseItem> Expenses::findItem(Store &store, const QString &node, const QString &id)
{
    SqlQuery q(store, QStringLiteral("SELECT NODE, ID, NAME FROM statrashod WHERE NODE = :n AND ID = :i"));
    q.bind(QStringLiteral("n"), node).bind(QStringLiteral("i"), id).exec();
    if (!q.next())
        return std::nullopt;
    return ExpenseItem{q.text(QStringLiteral("NODE")), q.text(QStringLiteral("ID")), q.text(QStringLiteral("NAME"))};
}

// The last slash splits the text, so "1/00" gives node "1" and id "00", and "a/b/c" gives node
// "a/b". No slash, or a slash at position 0, yields nullopt and the same refusal.
ExpenseItem Expenses::requireItem(Store &store, const QString &nodeSlashId)
{
    const qsizetype slash = nodeSlashId.lastIndexOf(QLatin1Char('/'));
    const std::optional<ExpenseItem> item = slash > 0
        ? findItem(store, nodeSlashId.left(slash), nodeSlashId.mid(slash + 1))
        : std::nullopt;
    if (!item)
        throw UserError(QStringLiteral("Статья расходов не найдена: %1 (укажите УЗЕЛ/ID, например 1/00)")
                            .arg(nodeSlashId));
    return *item;
}

// With no item the list covers the documents of every item. No period filter is applied.
QList<BookDocument> Expenses::list(Store &store, const std::optional<ExpenseItem> &item, const QString &type)
{
    return book().list(store, item ? QStringList{item->node, item->id} : QStringList(), type);
}

BookDocument Expenses::require(Store &store, const QString &displayed) { return book().require(store, displayed); }

// The item is checked before book().add, so an unknown item is reported ahead of a missing right
// or a bad date.
BookDocument Expenses::add(Store &store, const ActingUser &user, const std::optional<ExpenseItem> &item,
                           const QString &type, const QDate &date, Money amount, const QString &note)
{
    if (!item)
        throw UserError(noItemText());
    if (!findItem(store, item->node, item->id))
        throw UserError(QStringLiteral("Статья расходов %1/%2 не найдена").arg(item->node, item->id));
    return book().add(store, user, {item->node, item->id}, type, date, amount, note);
}

BookDocument Expenses::edit(Store &store, const ActingUser &user, const BookDocument &shown, const QDate &date,
                            Money amount, const QString &note)
{
    return book().edit(store, user, shown, date, amount, note);
}

bool Expenses::remove(Store &store, const ActingUser &user, const BookDocument &shown, const Confirm &confirm)
{
    // The confirmation question is built from the shown document's type, date and number.
    return book().remove(store, user, shown, DeleteQuestions::expense(shown.type, shown.date, shown.number), confirm);
}

namespace {

// The first four widths match the line format below: 29, 9, 10, and 11 for " %10.2f".
const QList<int> shortWidths{29, 9, 10, 11, 36};

// Rows come ordered by STAT_NODE, so a change of node in the loop starts a new group. A group's
// heading takes NODENAME from its first row and is null when the group has no "00" row.
void typeSection(ReportRun &run, const QString &type)
{
    ReportWriter &out = run.out();
    // Outer joins: a document keeps its line when its item or its group's own row ("00") is missing.
    ReportQuery q = run.query();
    q.add(QStringLiteral("SELECT b.DOC_TYPE, b.DOC_NUM, b.DOC_DATA, b.STAT_NODE, b.STAT_ID, b.SUMMA_WO_NDS, b.NOTE, "
                         "s.NAME, c.NAME AS NODENAME FROM buhrashod b "
                         "LEFT JOIN statrashod s ON s.NODE = b.STAT_NODE AND s.ID = b.STAT_ID "
                         "LEFT JOIN statrashod c ON c.NODE = b.STAT_NODE AND c.ID = :sGroupId "
                         "WHERE b.DOC_DATA >= :dBegin AND b.DOC_DATA <= :dEnd AND b.DOC_TYPE = :sType "
                         "ORDER BY b.STAT_NODE, b.STAT_ID, b.DOC_TYPE, b.DOC_NUM, b.DOC_DATA"))
        .bind(QStringLiteral("sGroupId"), ExpenseItem::groupId())
        .bind(QStringLiteral("sType"), type)
        .open();
    const QString longRuler = ReportFormat::fill(99);
    const auto groupHead = [&](const QString &name) {
        out.line(longRuler);
        out.line(QStringLiteral("Группа ") + name);
    };
    out.line(QStringLiteral("Тип документов ") + type);
    bool first = true;
    QString node;
    Money groupSum, total;
    // A change of node prints the previous group's subtotal before the new heading, and the last
    // group's subtotal is printed after the loop. With node 1 amounts 10 and 5 and node 2 amount
    // 7, the output is group 1, subtotal 15, group 2, subtotal 7, then a total of 22.
    while (q.next()) {
        const QString rowNode = q.text(QStringLiteral("STAT_NODE"));
        if (first) {
            groupHead(q.text(QStringLiteral("NODENAME")));
            out.tableHead(shortWidths, {QStringLiteral("Наименование                 |№ Док.   |Дата      |"
                                                       "Сумма б/НДС|Примечание")});
            first = false;
        } else if (rowNode != node) {
            out.ruler(shortWidths);
            out.line(QStringLiteral("Итого по группе: ") + ReportFormat::currency(groupSum));
            out.empty();
            groupHead(q.text(QStringLiteral("NODENAME")));
            out.ruler(shortWidths);
            groupSum = Money();
        }
        node = rowNode;
        const QDate date = q.date(QStringLiteral("DOC_DATA"));
        const Money amount = q.money(QStringLiteral("SUMMA_WO_NDS"));
        groupSum += amount;
        total += amount;
        out.line(f(u"%-29s|%-9s|%-10s| %10.2f|%-30s", q.text(QStringLiteral("NAME")),
                   BookRules::displayed(q.text(QStringLiteral("DOC_TYPE")), date, q.text(QStringLiteral("DOC_NUM"))),
                   ReportFormat::date(date), amount, q.text(QStringLiteral("NOTE"))));
    }
    if (first) {
        // A type without documents still shows its headings and zero totals.
        groupHead(QString());
        out.tableHead(shortWidths, {QStringLiteral("Наименование                 |№ Док.   |Дата      |"
                                                   "Сумма б/НДС|Примечание")});
    }
    out.ruler(shortWidths);
    out.line(QStringLiteral("Итого по группе: ") + ReportFormat::currency(groupSum));
    out.ruler(shortWidths);
    out.empty();
    out.line(QStringLiteral("ВСЕГО по документам %1 (без НДС): ").arg(type) + ReportFormat::currency(total));
}

} // namespace

void Expenses::registerReport(ReportRun &run)
{
    ReportWriter &out = run.out();
    out.line(QStringLiteral("РЕЕСТР расходных документов"));
    out.line(QStringLiteral("за период с ") + run.beginText() + QStringLiteral(" по ") + run.endText());
    out.empty();
    run.createdLine();
    // types() lists "РР" first, so index 1 prints "РН".
    typeSection(run, types().at(1)); // "РН" first, then "РР"
    out.empty();
    out.empty();
    typeSection(run, types().at(0));
}
