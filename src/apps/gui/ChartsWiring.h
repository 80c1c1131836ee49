#pragma once

class TformCharts;
class TformMain;

// Puts the window "Графики" behind the main window's actionReportsCharts (menu "Отчеты"). Returns it.
TformCharts *installCharts(TformMain &main);
