// Waiting for something another process or thread does.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Asks `done` every few milliseconds until it holds or `limit` has passed;
// whether it held.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
