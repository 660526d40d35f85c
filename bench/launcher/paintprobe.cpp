// Times one program from its start to its first window showing a given colour
// at a given pixel, and reads its resident memory then. It watches the X server
// itself and reads the one pixel about every millisecond, so the figure is not
// rounded up to the start-up time of a screenshot tool.
//
// usage: bench_paintprobe X Y RRGGBB COMMAND [ARGS...]
// prints: milliseconds to the painted pixel, resident KiB of the program and
// its children 300 ms later; exits 1 if nothing was painted within 30 s.

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace std::chrono;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto reply = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<pid_t> windowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t netWmPid)
{
    auto reply
        = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get())));
}

bool viewable(xcb_connection_t *c, xcb_window_t window)
{
    auto reply = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The pixel as 0xRRGGBB, if the window can be read (24 and 32 bit visuals).
std::optional<uint32_t> pixel(xcb_connection_t *c, xcb_window_t window, int16_t x, int16_t y)
{
    auto reply = owned(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, 0xffffffff), nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < 4)
        return std::nullopt;
    uint32_t value;
    std::memcpy(&value, xcb_get_image_data(reply.get()), 4);
    return value & 0xffffff;
}

long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The program's and its children's (a web engine's helpers, had it any).
long residentKibWithChildren(pid_t pid)
{
    long total = residentKib(pid);
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child; children >> child;)
        total += residentKib(child);
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s X Y RRGGBB COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const auto x = int16_t(std::atoi(argv[1]));
    const auto y = int16_t(std::atoi(argv[2]));
    const auto colour = uint32_t(std::strtoul(argv[3], nullptr, 16));

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            &xcb_disconnect);
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    // Top-level windows are created on the root, before any window manager
    // reparents them: every one the program makes is seen.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto start = steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[4], nullptr, nullptr, argv + 4, environ) != 0) {
        std::perror(argv[4]);
        return 2;
    }

    const auto sinceStart = [&] { return duration<double, std::milli>(steady_clock::now() - start).count(); };
    std::set<xcb_window_t> created;
    std::optional<double> mapped, painted;
    while (!painted && steady_clock::now() - start < seconds(30)) {
        while (auto event = owned(xcb_poll_for_event(c))) {
            if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY)
                created.insert(reinterpret_cast<xcb_create_notify_event_t *>(event.get())->window);
        }
        for (xcb_window_t window : created) {
            if (windowPid(c, window, netWmPid) != pid || !viewable(c, window))
                continue;
            mapped = mapped.value_or(sinceStart());
            if (pixel(c, window, x, y) == colour) {
                painted = sinceStart();
                break;
            }
        }
        std::this_thread::sleep_for(microseconds(500));
    }
    std::optional<long> resident;
    if (painted) {
        std::this_thread::sleep_for(milliseconds(300)); // once the first paint has settled
        resident = residentKibWithChildren(pid);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!painted) {
        std::fprintf(stderr, "%s: no window painted within 30 s\n", argv[4]);
        return 1;
    }
    // For a person reading along: how much of the time came before the map.
    std::fprintf(stderr, "viewable after %.1f ms, painted after %.1f ms\n", mapped.value_or(-1), *painted);
    std::printf("%.1f %ld\n", *painted, *resident);
    return 0;
}
