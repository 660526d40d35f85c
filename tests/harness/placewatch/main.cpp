// Watches every top-level window that appears on the display, as a person
// looking at the screen would, and prints a line each time what could be seen
// of one changes: whether it is viewable, its client rectangle in root
// coordinates, the frame its window manager reports (_NET_FRAME_EXTENTS), its
// _NET_WM_WINDOW_OPACITY and whether a compositing manager runs (which is what
// makes that opacity count). It looks every 5 ms, and reads the server in one
// round of requests per look, so a first size that lasts a frame is caught.
//
// usage: tarnelo_placewatch
// prints, from its start until stdin closes:
//   READY
//   <ms> <window> <viewable 0|1> <x> <y> <width> <height> <left> <right> <top>
//       <bottom> <opacity, or - when unset> <composited 0|1> <name>
// (one line each; the frame is "- - - -" while none is reported).

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms {
    xcb_atom_t frameExtents, opacity, name, utf8, compositor;
};

std::string property(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                       size_t(xcb_get_property_value_length(reply.get())));
}

std::string cardinals(const std::string &bytes, size_t count)
{
    if (bytes.size() != count * 4)
        return count == 4 ? "- - - -" : "-";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        uint32_t value;
        std::memcpy(&value, bytes.data() + i * 4, 4);
        text += (i ? " " : "") + std::to_string(value);
    }
    return text;
}

// One look at one window, as a line without its time; empty once it is gone.
std::string look(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, const Atoms &atoms, bool composited)
{
    const auto attributes = xcb_get_window_attributes(c, window);
    const auto geometry = xcb_get_geometry(c, window);
    const auto origin = xcb_translate_coordinates(c, window, root, 0, 0);
    const auto extents = xcb_get_property(c, 0, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 0, 4);
    const auto opacity = xcb_get_property(c, 0, window, atoms.opacity, XCB_ATOM_CARDINAL, 0, 1);
    const auto name = xcb_get_property(c, 0, window, atoms.name, atoms.utf8, 0, 256);
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes, nullptr));
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometry, nullptr));
    Reply<xcb_translate_coordinates_reply_t> o(xcb_translate_coordinates_reply(c, origin, nullptr));
    const std::string frame = cardinals(property(c, extents), 4);
    const std::string alpha = cardinals(property(c, opacity), 1);
    const std::string title = property(c, name);
    if (!a || !g || !o)
        return {};
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %s %s %d", a->map_state == XCB_MAP_STATE_VIEWABLE, o->dst_x,
                  o->dst_y, g->width, g->height, frame.c_str(), alpha.c_str(), composited);
    return std::string(line) + " " + title;
}

bool stdinClosed()
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0)
        return false;
    char buffer[64];
    return read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

} // namespace

int main()
{
    using namespace std::chrono;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const Atoms atoms{atom(c, "_NET_FRAME_EXTENTS"), atom(c, "_NET_WM_WINDOW_OPACITY"), atom(c, "_NET_WM_NAME"),
                      atom(c, "UTF8_STRING"), atom(c, "_NET_WM_CM_S0")};
    // Top-level windows are created on the root, before any window manager
    // reparents them: every one a program makes is seen from its creation.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("READY\n");

    const auto start = steady_clock::now();
    std::map<xcb_window_t, std::string> seen;
    std::map<xcb_window_t, bool> clients; // created on the root by a client, not by the manager
    while (!stdinClosed()) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            if ((event->response_type & 0x7f) != XCB_CREATE_NOTIFY)
                continue;
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event.get());
            if (!created->override_redirect)
                clients[created->window] = true;
        }
        if (xcb_connection_has_error(c))
            return 1;
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atoms.compositor), nullptr));
        const bool composited = owner && owner->owner != XCB_NONE;
        const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
        for (auto it = clients.begin(); it != clients.end();) {
            const std::string now = look(c, root, it->first, atoms, composited);
            if (now.empty()) {
                seen.erase(it->first);
                it = clients.erase(it);
                continue;
            }
            // Windows without a name are the managers' own or not set up yet.
            if (now.back() != ' ' && seen[it->first] != now) {
                seen[it->first] = now;
                std::printf("%.1f 0x%x %s\n", ms, it->first, now.c_str());
            }
            ++it;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return 0;
}
