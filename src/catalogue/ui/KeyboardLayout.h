#pragma once

#include <memory>

// Switching the keyboard to US English while the search box has the focus, and back afterwards.
// On X11 the keyboard groups are switched (the group named "English (US...)"); where the window system
// offers no such control (Wayland, offscreen, other platforms) nothing happens.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() = default;
    // Remembers the current layout and activates US English if it is another one.
    virtual void activateUsEnglish() {}
    // Activates the remembered layout again if it differs from the current one.
    virtual void restore() {}

    // The switcher for the platform the program runs on.
    static std::unique_ptr<KeyboardLayout> create();
};
