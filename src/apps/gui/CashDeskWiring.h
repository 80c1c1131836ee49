#pragma once

class TformECR;
class TformMain;

// Puts the cash desk into the program: the window "Касса" over the register the configuration names
// (`EKKA`, `EKKAHost`, `EKKATimeout`), opened by the main window's actionCash. Returns the window.
TformECR *installCashDesk(TformMain &main);
