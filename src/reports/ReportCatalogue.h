#pragma once

#include "reporting/ReportDef.h"

#include <QList>
#include <QString>

// The catalogue of the text reports: every report action of the main window with its caption, hint,
// file, dialog and body, and the layout of the menu "Отчеты".
//
// A report is a body function put into its catalogue entry (the entries already carry each report's
// texts, file and dialog). The framework shows the dialog, the wait window and errors, creates the file
// at the first line and opens it. A body declares its query line by line and writes its lines with the
// shared formats, for example:
//
//   void reserved(ReportRun &run)
//   {
//       ReportQuery q = run.query();
//       q.add("SELECT c.NAME, t.PARTNUMBER, COUNT(*) AS KOLVO FROM skltovar t, clients c WHERE ")
//           .addStates("t.STATE", UnitState::reserved())
//           .add(" AND t.CLIENT_NR = c.ID").addSupplierFilter(" AND t.SUPPLIER = ")
//           .add(" GROUP BY c.NAME, t.PARTNUMBER").open();
//       run.heading("по ... на " + run.nowText());
//       run.out().tableHead({40, 22, 8}, {"Клиент ...|Код товара ...|Кол-во"});
//       while (q.next())
//           run.out().line(f(u"%-40s|%-22s|%8s", cut(q.text("NAME"), 40), q.text("PARTNUMBER"), ...));
//       run.out().ruler({40, 22, 8});
//   }
//
// Period reports write run.heading("... за период с " + run.beginText() + " по " + run.endText()) and
// run.createdLine(); the "no data" rule is run.out().noData(); amounts with VAT come from run.vat();
// divisions go through Division. :dBegin, :dEnd, :dToday, :cSupplier and :sClientType bind themselves.
namespace ReportCatalogue {

const QList<ReportDef> &all();
// Reports a window runs from its own button for what it shows (a supplier's payments, the expense
// register); they are not in the menu "Отчеты". The command line's `report` runs them like the others.
const QList<ReportDef> &windowReports();
// Looks in both lists; nullptr for an unknown action.
const ReportDef *find(const QString &action);

struct MenuItem
{
    enum class Kind { Action, Separator, SubmenuBegin, SubmenuEnd };
    Kind kind;
    QString text; // the action's objectName, or the submenu's title
};
// The menu "Отчеты" in its order, with its separators and the submenu "Обороты".
const QList<MenuItem> &menu();

} // namespace ReportCatalogue
