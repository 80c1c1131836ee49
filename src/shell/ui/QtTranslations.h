#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons, the print, page and file dialogs, the edit menu of text fields) in
// Russian, as the rest of the screens. Returns false, and leaves them in English, where the workstation has
// no Russian translation of Qt installed.
bool installQtTranslations(QCoreApplication &app);
