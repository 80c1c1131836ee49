#pragma once

class ChartsWindow;
class TformMain;

// Puts the window "Графики" behind the main window's actionReportsCharts (menu "Отчеты"). Returns it.
ChartsWindow *installCharts(TformMain &main);
