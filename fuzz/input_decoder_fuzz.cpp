// The terminal's input decoder on any bytes, arriving in pieces.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/term/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono_literals;
    if (size == 0)
        return 0;
    // The first byte gives the length of the pieces the rest arrives in, and
    // whether the time runs out between them.
    const std::size_t piece = (data[0] & 0x3f) + 1;
    const bool waits = data[0] & 0x40;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    platform::term::InputDecoder decoder;
    platform::Clock::time_point now{};
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        (void)decoder.feed(bytes.substr(at, piece), now);
        now += 1ms;
        if (waits) {
            if (std::optional<platform::Clock::time_point> deadline = decoder.deadline()) {
                now = *deadline;
                (void)decoder.expire(now);
            }
        }
    }
    // Whatever is held back comes out once its time is up.
    if (std::optional<platform::Clock::time_point> deadline = decoder.deadline())
        (void)decoder.expire(*deadline);
    if (decoder.deadline())
        __builtin_trap();
    return 0;
}
