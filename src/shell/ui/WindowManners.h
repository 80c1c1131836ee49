#pragma once

#include <QString>
#include <Qt>
#include <functional>

class Dialogs;
class QWidget;

// How every window of the program behaves where no screen description says otherwise:
// - Tab and Shift+Tab leave a date field instead of walking its day, month and year, so a value meant
//   for the next field never lands in a date; the arrow keys and the separators still move between the
//   date's sections;
// - a window opens centred on the window it belongs to, or where the user left it the last time;
// - a work window stays in front of the main window while it is open;
// - Esc closes a window, and a window holding unsaved edits asks before it lets them go.
namespace WindowManners {

// The date keys and the placement of windows, for the whole application; installed once at start-up
// (repeated calls do nothing).
void install();

// The flags of a modeless work window: a dialog-type window, which the window manager keeps above the
// window it belongs to (a plain Qt::Window may fall behind the main window), with the usual title buttons.
Qt::WindowFlags workWindowFlags();

// Esc closes `window`. When `unsaved` says the window holds unsaved edits, closing it (Esc, the title
// bar's button) first asks discardQuestion(); Yes runs `discard` and closes, No keeps the window open.
void closeOnEscape(QWidget *window, Dialogs &dialogs, std::function<bool()> unsaved = {},
                   std::function<void()> discard = {});
QString discardQuestion();

// The window new windows of a command belong to: the modal window in front, else the active window,
// else `fallback`. A window opened from a modal window must belong to it, or the modal window would keep
// the user from it.
QWidget *ownerWindow(QWidget *fallback);

} // namespace WindowManners
