/*
 * Asks the X server for the keyboard's lock indicators and turns the answer into rich text.
 * ReadLockStates borrows Qt's own display connection and queries each indicator by name through
 * two libX11 functions looked up once. The caller's struct is written only when Caps and Num were
 * both read. LockStatesText needs nothing but such a struct.
 */
#include "app/shell/StatusBar.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <dlfcn.h>

namespace zkl {

namespace {

// Xlib is reached at run time, so the program needs no X11 headers or
// library to build and runs unchanged where there is no X server.
using XAtom = unsigned long;
using XInternAtomFn = XAtom (*)(Display*, const char*, int);
using XkbGetNamedIndicatorFn = int (*)(Display*, XAtom, int*, int*, void*, int*);

// The library is not closed again, so both pointers stay valid until the program ends.
struct TXkb {
    XInternAtomFn internAtom = nullptr;
    XkbGetNamedIndicatorFn namedIndicator = nullptr;
    bool ok = false;
    TXkb()
    {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib)
            return;
        internAtom = reinterpret_cast<XInternAtomFn>(dlsym(lib, "XInternAtom"));
        namedIndicator = reinterpret_cast<XkbGetNamedIndicatorFn>(dlsym(lib, "XkbGetNamedIndicator"));
        ok = internAtom && namedIndicator;
    }
};

bool Indicator(const TXkb& x, Display* d, const char* name, bool& on)
{
    // The 1 means "only if it exists": an unknown name gives 0 and no atom is created.
    const XAtom atom = x.internAtom(d, name, 1);
    if (!atom)
        return false;
    int state = 0;
    if (!x.namedIndicator(d, atom, nullptr, &state, nullptr, nullptr))
        return false;
    on = state != 0;
    return true;
}

} // namespace

bool ReadLockStates(TLockStates& states)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* d = x11 ? x11->display() : nullptr;
    if (!d)
        return false;
    // Built on the first call that gets this far; a failed load is remembered, not retried.
    static const TXkb xkb;
    if (!xkb.ok)
        return false;
    TLockStates s;
    if (!Indicator(xkb, d, "Caps Lock", s.Caps) || !Indicator(xkb, d, "Num Lock", s.Num))
        return false;
    Indicator(xkb, d, "Scroll Lock", s.Scroll); // absent on some keyboards: off
    states = s;
    return true;
}

QString LockStatesText(const TLockStates& states, const QString& dimColour)
{
    // With only Caps on, CAPS stays plain while NUM and SCRL are wrapped in dimColour spans.
    auto part = [&dimColour](const char* text, bool on) {
        return on ? QString::fromLatin1(text)
                  : QStringLiteral("<span style=\"color:%1\">%2</span>").arg(dimColour, QString::fromLatin1(text));
    };
    return part("CAPS", states.Caps) + QStringLiteral("&nbsp;&nbsp;") + part("NUM", states.Num)
           + QStringLiteral("&nbsp;&nbsp;") + part("SCRL", states.Scroll);
}

} // namespace zkl
