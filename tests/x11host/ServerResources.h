// What the X server holds for its clients, through the XRes extension: the
// number of clients and the resources (windows, pixmaps, GCs, fonts, cursors,
// pictures ...) summed over all of them. An editor that closes must give back
// everything it took, its own connection included.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>

struct ServerResources {
    bool valid = false;
    int clients = 0;
    long total = 0;
    std::map<std::string, long> byType;

    // "" when other holds no more than this one, else what grew.
    std::string growthTo(const ServerResources& later) const;
};

ServerResources countServerResources(Display* display);
