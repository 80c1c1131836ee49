#pragma once

// Switching the keyboard to US English while the search box has the focus, and back afterwards. The
// window system does not let a Qt program on X11 or Wayland pick a layout by its language, so the default
// switcher does nothing; a platform that can do it provides its own.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;
    // Remembers the current layout and activates US English if it is another one.
    virtual void activateUsEnglish() {}
    // Activates the remembered layout again if it differs from the current one.
    virtual void restore() {}
};
