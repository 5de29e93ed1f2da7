#include "platform/dos/temporaries.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>

namespace platform::dos {

namespace {

constexpr int kPlaces = 32;
constexpr std::size_t kLongestPath = 4096;

// A place is free (0), being filled or emptied by its holder (1), or holds
// a name the signal handler may remove (2).
struct Place {
    std::atomic<int> state{0};
    char path[kLongestPath] = {};
};
Place g_places[kPlaces];

std::mutex g_handlesLock;
std::map<int, int>& handle_tickets() {
    static std::map<int, int> tickets;
    return tickets;
}

}  // namespace

int hold_temporary(const std::string& path) {
    if (path.empty() || path.size() >= kLongestPath)
        return -1;
    for (int ticket = 0; ticket < kPlaces; ++ticket) {
        int expected = 0;
        if (!g_places[ticket].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(g_places[ticket].path, path.c_str(), path.size() + 1);
        g_places[ticket].state.store(2);
        return ticket;
    }
    return -1;
}

void release_temporary(int ticket) {
    if (ticket < 0 || ticket >= kPlaces)
        return;
    g_places[ticket].state.store(1);
    g_places[ticket].path[0] = '\0';
    g_places[ticket].state.store(0);
}

void hold_temporary_handle(int handle, const std::string& path) {
    const int ticket = hold_temporary(path);
    if (ticket < 0)
        return;
    std::lock_guard<std::mutex> guard(g_handlesLock);
    handle_tickets()[handle] = ticket;
}

void release_temporary_handle(int handle) {
    int ticket = -1;
    {
        std::lock_guard<std::mutex> guard(g_handlesLock);
        auto it = handle_tickets().find(handle);
        if (it == handle_tickets().end())
            return;
        ticket = it->second;
        handle_tickets().erase(it);
    }
    release_temporary(ticket);
}

void remove_held_temporaries() {
    for (Place& place : g_places) {
        int expected = 2;
        // Taken for good: the program is ending.
        if (place.state.compare_exchange_strong(expected, 1))
            (void)::unlink(place.path);
    }
}

}  // namespace platform::dos
