// Under Wine without a window manager, destroying or hiding a top-level window
// that Wine hands to the window manager ("managed", Wine's default) waits 2 s
// for an answer that never comes; validate's editor checks make hundreds of
// host windows. keepUnmanaged() tells Wine's X11 driver, for this program
// alone, to draw its windows itself. It must run before the first window, as
// the driver reads its settings once, and it changes nothing a user set: an
// existing setting for this program wins, and what it writes is volatile, gone
// when Wine's server ends. On Windows it does nothing.
#pragma once

class WineWindowMode {
public:
    static void keepUnmanaged();
};
