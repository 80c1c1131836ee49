#pragma once

class ReportProject;
class ReportRunner;
class TformMain;

// Puts the accounting books into the program: the windows "Бухгалтерия - Возврат товара",
// "Оплата поставщикам" and "Бухгалтерия - Расходы" behind the main window's actions actionVozvrat,
// actionOplPostav and actionBuhRashod. The windows act for the user who logged in; documents print
// through the report project, text reports through the runner.
void installPurchasingBooks(TformMain &main, ReportProject &project, ReportRunner &reports);
