/*
 * Checks the report catalogue as a whole. There are 31 definitions, each with a caption, a hint
 * and a ".txt" file name. Each action name is unique, and each is placed exactly once in the menu
 * whose text matches the caption once '&' marks are removed. It also pins individual entries: two
 * debtor reports write to the same file, an unknown action gives nullptr, and the stock report is
 * built and runs without a dialog.
 */
#include "reports/ReportCatalogue.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(ReportCatalogue, EveryReportHasItsTextsAndFileAndStandsInTheMenuOnce)
{
    const QList<ReportDef> &all = ReportCatalogue::all();
    EXPECT_EQ(all.size(), 31);
    QSet<QString> actions;
    for (const ReportDef &d : all) {
        EXPECT_FALSE(d.caption.isEmpty()) << d.action.toStdString();
        EXPECT_FALSE(d.hint.isEmpty()) << d.action.toStdString();
        EXPECT_TRUE(d.fileName.endsWith(QLatin1String(".txt"))) << d.action.toStdString();
        // menuText carries '&' as the keyboard accelerator mark, and removing it must give the
        // caption.
        EXPECT_EQ(QString(d.menuText).remove(QLatin1Char('&')), d.caption);
        EXPECT_FALSE(actions.contains(d.action)) << d.action.toStdString();
        actions.insert(d.action);
    }
    QStringList inMenu;
    // Separators and submenus are skipped; only action items are compared with the catalogue.
    for (const ReportCatalogue::MenuItem &item : ReportCatalogue::menu())
        if (item.kind == ReportCatalogue::MenuItem::Kind::Action)
            inMenu << item.text;
    EXPECT_EQ(inMenu.size(), all.size());
    EXPECT_EQ(QSet<QString>(inMenu.begin(), inMenu.end()), actions);

    // The two debtor reports share their file; the later run overwrites the earlier one's.
    EXPECT_EQ(ReportCatalogue::find(QStringLiteral("actionReportsClientDolg"))->fileName,
              ReportCatalogue::find(QStringLiteral("actionReportsProsrochPlat"))->fileName);
    // find() signals an unknown action with nullptr rather than failing.
    EXPECT_EQ(ReportCatalogue::find(QStringLiteral("actionNoSuchReport")), nullptr);
    const ReportDef *ost = ReportCatalogue::find(QStringLiteral("actionReportsOst"));
    ASSERT_NE(ost, nullptr);
    // The stock report is built and has no dialog, so it runs straight into "report.txt".
    EXPECT_TRUE(ost->isBuilt());
    EXPECT_FALSE(ost->dialog.has_value());
    EXPECT_EQ(ost->fileName, QStringLiteral("report.txt"));
}
