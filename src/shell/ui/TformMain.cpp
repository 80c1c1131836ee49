/*
 * Builds the main window from the action catalogue. Each catalogue action is made once, disabled,
 * and placed into the menus (built from slash-separated paths), the tool bars and two context
 * menus. The search, stock, supplier price, replacement and basket panels sit in nested splitters.
 * Other code binds handlers by action name through attach, setWindow, adopt or follow; only a
 * bound action can be enabled, and a followed one also needs its source enabled. applyUserLevel
 * then shows or hides actions, tool bars, the basket and empty menus by the session's permissions.
 * The window also runs the standard edit commands and a wait window.
 */
#include "shell/ui/TformMain.h"

#include "shell/ActionCatalog.h"
#include "shell/NetworkLocation.h"
#include "shell/Session.h"
#include "shell/UserLevel.h"
#include "shell/ViewOptions.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WaitWindow.h"
#include "shell/ui/WindowManners.h"
#include "store/OperationLog.h"
#include "store/StoreError.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// SP_CustomBase is the "no icon" answer, and every name not listed gets it.
QStyle::StandardPixmap iconOf(const QString &action)
{
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {QStringLiteral("actExit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("actionClients"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("actionGroups"), QStyle::SP_FileDialogListView},
        {QStringLiteral("actionPreorderInsertPrice"), QStyle::SP_ArrowDown},
        {QStringLiteral("actionPreorderEdit"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("actionPreorderEditDiscount"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("actionPreorderDelete"), QStyle::SP_TrashIcon},
        {QStringLiteral("actionPreorderClear"), QStyle::SP_DialogResetButton},
        {QStringLiteral("actionPreorderRefresh"), QStyle::SP_BrowserReload},
        {QStringLiteral("actionCash"), QStyle::SP_DialogApplyButton},
    };
    return icons.value(action, QStyle::SP_CustomBase);
}

// A titled group box with an empty, tight vertical layout for a panel's contents.
QGroupBox *area(const QString &title, const QString &name, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    return box;
}

// The editor the standard edit actions work on: the focused line or text editor, also inside a combo
// or spin box.
QWidget *focusedEditor()
{
    QWidget *w = QApplication::focusWidget();
    // A combo without a line edit falls through and is returned itself; editExecute then matches
    // no branch and does nothing.
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return spin->findChild<QLineEdit *>();
    return w;
}

// Selected cells of a grid as tab-separated lines, for "Копировать".
QString selectedCells(QAbstractItemView *view)
{
    // With no selection the current cell is copied alone; with neither, the result is empty.
    QModelIndexList cells
        = view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    if (cells.isEmpty() && view->currentIndex().isValid())
        cells << view->currentIndex();
    // Indexes sort by row, then column. Example: A(0,0), B(0,1) and C(1,0) become "A\tB\nC".
    std::sort(cells.begin(), cells.end());
    QString text;
    // -1 means no cell yet, so no separator goes before the first cell.
    int row = -1;
    for (const QModelIndex &i : cells) {
        if (row != -1)
            text += i.row() == row ? QLatin1Char('\t') : QLatin1Char('\n');
        row = i.row();
        text += i.data(Qt::DisplayRole).toString();
    }
    return text;
}

} // namespace

TformMain::TformMain(Session &session, Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_dialogs(dialogs)
    , m_networkCheck(&NetworkLocation::isOnNetwork)
{
    setObjectName(QStringLiteral("formMain"));
    setWindowTitle(session.windowCaption);
    // Made once at start-up, so every window of the program opens and takes keys alike.
    WindowManners::install();
    // Column widths the user sets are written back with the rest of the configuration at exit.
    ColumnSizer::keepWidthsIn(&session.config);
    // The tool bars' own menu would let a user show a tool bar his level hides.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Actions must exist first: menus, tool bars, context menus and attachOwnActions all look them
    // up by name in m_byName.
    buildActions();
    buildMenus();
    buildToolBars();
    buildWorkArea();
    buildStatusBar();
    buildContextMenus();
    attachOwnActions();
}

TformMain::~TformMain()
{
    // The destructor also clears the configuration that ColumnSizer was told at construction to
    // keep widths in.
    delete m_wait;
    ColumnSizer::keepWidthsIn(nullptr);
}

void TformMain::buildActions()
{
    for (const ActionDef &d : ActionCatalog::all()) {
        auto *a = new QAction(d.caption, this);
        a->setObjectName(d.name);
        a->setStatusTip(d.hint);
        // The tool tip falls back to the caption when the catalogue has no hint.
        a->setToolTip(d.hint.isEmpty() ? d.caption : d.hint);
        if (!d.shortcut.isEmpty())
            a->setShortcut(QKeySequence(d.shortcut, QKeySequence::PortableText));
        a->setCheckable(d.checkable);
        // Actions with no menu are tagged with the basket category.
        if (d.menu.isEmpty())
            a->setProperty("category", ActionCatalog::basketCategory());
        const QStyle::StandardPixmap icon = iconOf(d.name);
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(icon));
        // Every action starts disabled; only attach, adopt or follow can turn it on.
        a->setEnabled(false);
        addAction(a); // shortcuts work for actions outside the menus too
        m_actions << a;
        m_byName.insert(d.name, a);
    }
}

void TformMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setAccessibleName(QStringLiteral("Главное меню"));
    QHash<QString, QMenu *> menus;
    // Menus are cached by full path. A path without a slash becomes a menu on the bar. For "A/B"
    // the parent "A" is looked up, not created, which is why the loop below makes the top menu
    // first.
    auto menuFor = [&](const QString &path) {
        QMenu *m = menus.value(path);
        if (m)
            return m;
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const QString title = path.mid(slash + 1);
        if (slash < 0)
            m = bar->addMenu(title);
        else
            m = menus.value(path.left(slash))->addMenu(title);
        // Example: the path "A/B" is named "menu:A/B".
        m->setObjectName(QStringLiteral("menu:") + path);
        m->setToolTipsVisible(true);
        menus.insert(path, m);
        // m_menus keeps creation order, so each parent comes before its submenus; applyUserLevel
        // relies on this.
        m_menus << m;
        return m;
    };
    for (const ActionDef &d : ActionCatalog::all()) {
        if (d.menu.isEmpty())
            continue;
        // Submenus are created on their first action, so they stand where that action stands.
        const QString top = d.menu.section(QLatin1Char('/'), 0, 0);
        menuFor(top);
        QMenu *m = menuFor(d.menu);
        if (d.separatorBefore)
            m->addSeparator();
        m->addAction(m_byName.value(d.name));
    }
}

void TformMain::buildToolBars()
{
    for (const ActionCatalog::ToolBarDef &band : ActionCatalog::toolBars()) {
        auto *tb = new QToolBar(band.name, this);
        tb->setObjectName(band.name);
        tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tb->setIconSize(QSize(16, 16));
        tb->setMinimumHeight(36 + 6);
        for (const QString &name : band.actions)
            tb->addAction(m_byName.value(name));
        addToolBar(Qt::TopToolBarArea, tb);
        m_toolBars << tb;
    }
}

void TformMain::buildWorkArea()
{
    auto *vertical = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("splitterMain"));
    auto *top = new QSplitter(Qt::Horizontal, vertical);
    top->setObjectName(QStringLiteral("splitterTop"));
    m_search = area(QStringLiteral(" Поиск "), QStringLiteral("groupSearch"), top);
    auto *middle = new QSplitter(Qt::Vertical, top);
    middle->setObjectName(QStringLiteral("splitterPrices"));
    m_ownStock
        = area(QStringLiteral(" Цены и наличие - наш склад "), QStringLiteral("groupOwnStock"), middle);
    m_supplierPrice
        = area(QStringLiteral(" Цены и наличие - поставщики "), QStringLiteral("groupPrice"), middle);
    m_cross = area(QStringLiteral(" Замены "), QStringLiteral("groupCross"), top);
    // The replacements panel starts hidden; actionCross toggles it.
    m_cross->hide();
    // Only the middle column grows or shrinks when the window is resized; the columns start at
    // 240, 800 and 280 px.
    top->setStretchFactor(0, 0);
    top->setStretchFactor(1, 1);
    top->setStretchFactor(2, 0);
    top->setSizes({240, 800, 280});
    middle->setSizes({180, 420});
    m_basket = area(QStringLiteral(" Корзина заказа "), UserLevel::panelPreorder, vertical);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 1);
    // At 1366x768 the basket keeps room for its header and about six lines.
    vertical->setSizes({400, 250});
    m_splitters = {vertical, top, middle};
    setCentralWidget(vertical);
}

void TformMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    // Panels 0 and 3 start empty; 0 stretches, and 3 has a fixed width of 50 px.
    const QStringList texts{QString(), QStringLiteral("Пользователь"), QStringLiteral("Наличие"), QString()};
    for (int i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts.at(i), bar);
        panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        m_panels << panel;
    }
    m_panels[0]->setMinimumWidth(300);
    m_panels[1]->setMinimumWidth(120);
    m_panels[2]->setMinimumWidth(80);
    m_panels[3]->setFixedWidth(50);
    // Hints of the actions appear over panel 0; the other panels stay.
    bar->addWidget(m_panels[0], 1);
    for (int i = 1; i < m_panels.size(); ++i)
        bar->addPermanentWidget(m_panels[i]);
}

void TformMain::buildContextMenus()
{
    auto fill = [this](const QString &name, const QStringList &actions) {
        auto *menu = new QMenu(this);
        menu->setObjectName(name);
        for (const QString &a : actions) {
            // An empty name in the catalogue list stands for a separator.
            if (a.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(m_byName.value(a));
        }
        return menu;
    };
    m_priceMenu = fill(QStringLiteral("popupPrice"), ActionCatalog::priceContextMenu());
    m_basketMenu = fill(QStringLiteral("popupPreorder"), ActionCatalog::basketContextMenu());
}

void TformMain::attachOwnActions()
{
    attach(QStringLiteral("actExit"), [this] { close(); });
    for (const char *name :
         {"EditUndo1", "EditCut1", "EditCopy1", "EditPaste1", "EditDelete1", "EditSelectAll1"}) {
        const QString n = QString::fromLatin1(name);
        // n is captured by value, so each command keeps its own name.
        attach(n, [this, n] { editExecute(n); });
    }
    attach(QStringLiteral("actionCross"), [this] { m_cross->setVisible(!m_cross->isVisible()); });
    for (const QString &name : ViewOptions::actions()) {
        QAction *a = m_byName.value(name);
        attach(name, [this, a] { viewOptionExecute(a); });
    }
}

QAction *TformMain::action(const QString &name) const { return m_byName.value(name); }

QToolBar *TformMain::toolBar(const QString &name) const
{
    for (QToolBar *tb : m_toolBars)
        if (tb->objectName() == name)
            return tb;
    return nullptr;
}

QLabel *TformMain::statusPanel(int index) const { return m_panels.value(index); }

// An unknown name is ignored. Binding the same name twice connects both handlers, and each trigger
// then runs both.
void TformMain::attach(const QString &actionName, std::function<void()> handler)
{
    QAction *a = action(actionName);
    if (!a)
        return;
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    m_attached.insert(actionName);
    // The name is recorded before this call, so enabledBy sees the action as bound.
    updateEnabled(a);
}

void TformMain::setWindow(const QString &actionName, QWidget *window, OpenMode mode, bool focusIfVisible,
                          std::function<void()> beforeShow)
{
    // The QPointer makes the action do nothing once the window is deleted.
    QPointer<QWidget> w(window);
    attach(actionName, [w, mode, focusIfVisible, beforeShow = std::move(beforeShow)] {
        if (!w)
            return;
        // An already visible window is only raised and activated, and only when focusIfVisible is
        // set; beforeShow does not run.
        if (w->isVisible()) {
            if (focusIfVisible) {
                w->raise();
                w->activateWindow();
            }
            return;
        }
        if (beforeShow)
            beforeShow();
        // A modal QDialog blocks in exec(). Any other widget becomes application-modal, and show()
        // returns at once.
        if (mode == OpenMode::Modal) {
            if (auto *dialog = qobject_cast<QDialog *>(w.data())) {
                dialog->exec();
                return;
            }
            w->setWindowModality(Qt::ApplicationModal);
        }
        w->show();
    });
}

// Marks the action as bound without connecting a handler; the caller connects triggered itself.
void TformMain::adopt(const QString &actionName)
{
    QAction *a = action(actionName);
    if (!a)
        return;
    m_attached.insert(actionName);
    updateEnabled(a);
}

void TformMain::follow(const QString &actionName, QAction *source)
{
    QAction *a = action(actionName);
    if (!a || !source)
        return;
    m_followed.insert(actionName, source);
    // changed is emitted on enabled changes, among others, so each one rechecks this action.
    connect(source, &QAction::changed, a, [this, a] { updateEnabled(a); });
    QPointer<QAction> s(source);
    // Triggering passes on to the source only while it exists and is enabled.
    attach(actionName, [s] {
        if (s && s->isEnabled())
            s->trigger();
    });
}

bool TformMain::enabledBy(QAction *a) const
{
    const QString name = a->objectName();
    if (!m_attached.contains(name))
        return false;
    const auto followed = m_followed.constFind(name);
    // Not followed means enabled once bound; a followed action also needs a non-null, enabled
    // source.
    return followed == m_followed.cend() || (*followed && (*followed)->isEnabled());
}

void TformMain::updateEnabled(QAction *a)
{
    // Before the session starts only the binding counts; after that, the session's permission for
    // the name is needed as well.
    const bool allowed = !m_started || m_session.may(a->objectName());
    a->setEnabled(allowed && enabledBy(a));
}

void TformMain::applyUserLevel()
{
    for (QAction *a : m_actions) {
        const bool allowed = m_session.may(a->objectName());
        a->setVisible(allowed);
        a->setEnabled(allowed && enabledBy(a));
    }
    for (QToolBar *tb : m_toolBars) {
        const bool allowed = m_session.may(tb->objectName());
        // Each tool bar's own show/hide action is hidden, so no menu offers it.
        tb->toggleViewAction()->setVisible(false);
        tb->setVisible(allowed);
        tb->setEnabled(allowed);
    }
    const bool basket = m_session.may(UserLevel::panelPreorder);
    m_basket->setVisible(basket);
    m_basket->setEnabled(basket);
    // A menu left without a visible entry is hidden too; submenus come after their menu, so going
    // backwards settles them first.
    for (auto it = m_menus.crbegin(); it != m_menus.crend(); ++it) {
        QMenu *m = *it;
        bool any = false;
        // Separators do not count, so a menu with only separators is hidden; a submenu counts
        // through its menuAction, which was already settled.
        for (QAction *a : m->actions())
            any = any || (!a->isSeparator() && a->isVisible());
        m->menuAction()->setVisible(any);
    }
}

void TformMain::editExecute(const QString &name)
{
    // Line edits take all six commands. Text editors take all six, but Delete removes the
    // selection only when the editor is editable. Grids take only Copy and Select all. Every other
    // widget ignores the command.
    QWidget *w = focusedEditor();
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (name == QLatin1String("EditUndo1"))
            e->undo();
        else if (name == QLatin1String("EditCut1"))
            e->cut();
        else if (name == QLatin1String("EditCopy1"))
            e->copy();
        else if (name == QLatin1String("EditPaste1"))
            e->paste();
        else if (name == QLatin1String("EditDelete1"))
            e->del();
        else if (name == QLatin1String("EditSelectAll1"))
            e->selectAll();
        return;
    }
    auto textEdit = [&name](auto *e) {
        if (name == QLatin1String("EditUndo1"))
            e->undo();
        else if (name == QLatin1String("EditCut1"))
            e->cut();
        else if (name == QLatin1String("EditCopy1"))
            e->copy();
        else if (name == QLatin1String("EditPaste1"))
            e->paste();
        else if (name == QLatin1String("EditDelete1")) {
            if (!e->isReadOnly())
                e->textCursor().removeSelectedText();
        } else if (name == QLatin1String("EditSelectAll1"))
            e->selectAll();
    };
    if (auto *e = qobject_cast<QTextEdit *>(w))
        textEdit(e);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        textEdit(e);
    else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        if (name == QLatin1String("EditCopy1"))
            QApplication::clipboard()->setText(selectedCells(view));
        else if (name == QLatin1String("EditSelectAll1"))
            view->selectAll();
    }
}

void TformMain::ShowWait(const QString &text)
{
    // The first call creates and shows the window; later calls reuse it.
    if (!m_wait) {
        m_wait = new WaitWindow(this);
        m_wait->show();
    }
    m_wait->setText(text);
    m_wait->repaint();
    // Repainting and processing events let the text show while the caller keeps the main thread
    // busy.
    QCoreApplication::processEvents();
}

void TformMain::SetWaitText(const QString &text)
{
    if (!m_wait)
        return;
    m_wait->setText(text);
    m_wait->repaint();
    QCoreApplication::processEvents();
}

void TformMain::HideWait()
{
    if (!m_wait)
        return;
    m_wait->hide();
    // m_wait becomes null on delete, so the next ShowWait creates a new window.
    delete m_wait; // restores the cursor
}

WaitWindow *TformMain::waitWindow() const { return m_wait.data(); }
