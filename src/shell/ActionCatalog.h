#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One action of the main window: its name (the QAction's objectName), where it stands in the menu tree,
// its caption, hint (status tip and tool tip) and shortcut. Menus, tool bars and the user-level gates
// are all built from this one list.
struct ActionDef
{
    QString name;
    QString menu; // "Операции/Загрузка"; empty for the basket actions (tool bar and context menus only)
    QString caption;
    QString hint;
    QString shortcut; // QKeySequence's portable text, empty for none
    bool separatorBefore = false;
    bool checkable = false;
};

class ActionCatalog
{
public:
    // In menu order; a submenu stands where its first action stands.
    static const std::vector<ActionDef> &all();
    static const ActionDef *find(const QString &name);
    static QStringList names();
    // The top-level menus in order.
    static QStringList menus();
    // The category of the basket actions.
    static QString basketCategory();
    static QStringList basketActions();
    // Actions of the two context menus; an empty name is a separator.
    static QStringList priceContextMenu();
    static QStringList basketContextMenu();
    // The four tool bar bands: object name and actions.
    struct ToolBarDef
    {
        QString name;
        QStringList actions;
    };
    static const std::vector<ToolBarDef> &toolBars();
};
