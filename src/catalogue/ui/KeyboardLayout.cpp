/*
 * Switches the X11 keyboard to the group whose name starts with "English (US" and later back to
 * the group that was active. create() gets the display through Qt's X11 native interface, opens
 * libX11 with dlopen and resolves each Xkb and Xlib function by name; it returns this switcher
 * only when all of them resolve, otherwise a base KeyboardLayout that does nothing.
 * activateUsEnglish stores the current group in m_remembered, which restore uses and then clears,
 * so the two are called in that order.
 */
#include "catalogue/ui/KeyboardLayout.h"

#include <QGuiApplication>
#include <QString>

#include <X11/XKBlib.h>
#include <dlfcn.h>

namespace {

// Xlib is loaded at run time, so the program needs no X11 library where it runs on another platform.
class X11KeyboardLayout : public KeyboardLayout
{
public:
    // dlsym returns null for a missing symbol; usable() refuses the object if any pointer stayed
    // null.
    X11KeyboardLayout(Display *display, void *lib) : m_display(display), m_lib(lib)
    {
        m_getState = reinterpret_cast<decltype(m_getState)>(dlsym(lib, "XkbGetState"));
        m_lockGroup = reinterpret_cast<decltype(m_lockGroup)>(dlsym(lib, "XkbLockGroup"));
        m_allocKeyboard = reinterpret_cast<decltype(m_allocKeyboard)>(dlsym(lib, "XkbAllocKeyboard"));
        m_getNames = reinterpret_cast<decltype(m_getNames)>(dlsym(lib, "XkbGetNames"));
        m_freeKeyboard = reinterpret_cast<decltype(m_freeKeyboard)>(dlsym(lib, "XkbFreeKeyboard"));
        m_atomName = reinterpret_cast<decltype(m_atomName)>(dlsym(lib, "XGetAtomName"));
        m_free = reinterpret_cast<decltype(m_free)>(dlsym(lib, "XFree"));
        m_flush = reinterpret_cast<decltype(m_flush)>(dlsym(lib, "XFlush"));
    }
    // The object owns the library handle; an unusable object discarded in create() also closes it.
    ~X11KeyboardLayout() override { dlclose(m_lib); }

    bool usable() const
    {
        return m_getState && m_lockGroup && m_allocKeyboard && m_getNames && m_freeKeyboard && m_atomName && m_free
            && m_flush;
    }

    void activateUsEnglish() override
    {
        m_remembered = currentGroup();
        const int us = usGroup();
        // The group is switched only when both the current and the US group are known and they
        // differ.
        if (m_remembered >= 0 && us >= 0 && us != m_remembered)
            lock(us);
    }

    void restore() override
    {
        // The remembered group is locked again only if the current one differs, and clearing it
        // makes a second restore do nothing.
        if (m_remembered >= 0 && currentGroup() != m_remembered)
            lock(m_remembered);
        m_remembered = -1;
    }

private:
    int currentGroup()
    {
        XkbStateRec state{};
        // -1 stands for an unknown group when the state query fails.
        return m_getState(m_display, XkbUseCoreKbd, &state) == Success ? state.group : -1;
    }

    int usGroup()
    {
        XkbDescPtr desc = m_allocKeyboard();
        if (!desc)
            return -1;
        int found = -1;
        // Group names are looked up as atoms; the first group whose name starts with "English (US"
        // wins, each name string is freed with XFree and the keyboard description is freed
        // completely.
        if (m_getNames(m_display, XkbGroupNamesMask, desc) == Success && desc->names) {
            for (int g = 0; g < XkbNumKbdGroups && found < 0; ++g) {
                if (!desc->names->groups[g])
                    continue;
                char *name = m_atomName(m_display, desc->names->groups[g]);
                if (name && QString::fromUtf8(name).startsWith(QLatin1String("English (US")))
                    found = g;
                if (name)
                    m_free(name);
            }
        }
        m_freeKeyboard(desc, 0, True);
        return found;
    }

    void lock(int group)
    {
        // The flush sends the request to the server at once instead of waiting for other output.
        m_lockGroup(m_display, XkbUseCoreKbd, unsigned(group));
        m_flush(m_display);
    }

    Display *m_display;
    void *m_lib;
    int m_remembered = -1;
    Status (*m_getState)(Display *, unsigned, XkbStatePtr) = nullptr;
    Bool (*m_lockGroup)(Display *, unsigned, unsigned) = nullptr;
    XkbDescPtr (*m_allocKeyboard)() = nullptr;
    Status (*m_getNames)(Display *, unsigned, XkbDescPtr) = nullptr;
    void (*m_freeKeyboard)(XkbDescPtr, unsigned, Bool) = nullptr;
    char *(*m_atomName)(Display *, Atom) = nullptr;
    int (*m_free)(void *) = nullptr;
    int (*m_flush)(Display *) = nullptr;
};

} // namespace

std::unique_ptr<KeyboardLayout> KeyboardLayout::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) {
        // RTLD_LOCAL keeps the library's symbols out of the global namespace; only the resolved
        // pointers are used.
        if (void *lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) {
            auto layout = std::make_unique<X11KeyboardLayout>(x11->display(), lib);
            if (layout->usable())
                return layout;
        }
    }
    return std::make_unique<KeyboardLayout>();
}
