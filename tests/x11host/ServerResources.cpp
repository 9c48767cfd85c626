/*
 * Takes a snapshot of the server's resource counts, which growthTo() compares with a later one.
 * The asking connection is counted as well, so both snapshots should be taken over the same one.
 */
#include "ServerResources.h"

#include <X11/extensions/XRes.h>

#include <sstream>

ServerResources countServerResources(Display* display)
{
    ServerResources out;
    int event = 0, error = 0;
    // valid stays false, with empty counts, when the extension is missing or the client list
    // cannot be read.
    if (!XResQueryExtension(display, &event, &error))
        return out;
    XSync(display, False);
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(display, &count, &clients))
        return out;
    out.clients = count;
    for (int i = 0; i < count; ++i) {
        int types = 0;
        XResType* list = nullptr;
        if (!XResQueryClientResources(display, clients[i].resource_base, &types, &list))
            continue;
        for (int t = 0; t < types; ++t) {
            char* name = XGetAtomName(display, list[t].resource_type);
            out.byType[name ? name : "?"] += list[t].count;
            out.total += list[t].count;
            if (name)
                XFree(name);
        }
        XFree(list);
    }
    XFree(clients);
    out.valid = true;
    return out;
}

// Only increases are reported; a type that shrank or vanished is passed over. A type new in later
// counts from 0, as in "PIXMAP 0 -> 2; ".
std::string ServerResources::growthTo(const ServerResources& later) const
{
    std::ostringstream out;
    if (later.clients > clients)
        out << "clients " << clients << " -> " << later.clients << "; ";
    for (const auto& [type, n] : later.byType) {
        const auto before = byType.find(type);
        const long was = before == byType.end() ? 0 : before->second;
        if (n > was)
            out << type << " " << was << " -> " << n << "; ";
    }
    return out.str();
}
