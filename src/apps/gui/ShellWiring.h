#pragma once

class QString;
class TformMain;

// The shell's own windows on the main window's actions: the SQL console (administrator only, checked
// again when it opens) and the About window.
void installShellWindows(TformMain &main, const QString &executableDir);
