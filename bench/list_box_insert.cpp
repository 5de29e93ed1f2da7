// How long a file list of 100,000 lines takes to build in a list box by
// binary insertion (each step reads lines back with LB_GETTEXT and places the
// new one with LB_INSERTSTRING, as a directory listing is built), against
// std::sort of the same lines in the same run.
//
// Goal: at most 5 times std::sort.
//
//     build/bench/bench_list_box_insert [lines]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/user/front_end.h"
#include "platform/user/window_support.h"

namespace {

// The window system needs a front-end; this one shows nothing and has no input.
class NullFrontEnd : public platform::FrontEnd {
public:
    platform::CellSize size() const override { return {80, 30}; }
    void present(platform::CellScreen& screen) override { screen.clearChanged(); }
    std::optional<platform::InputEvent> waitInput(std::optional<platform::Clock::time_point>) override {
        return std::nullopt;
    }
    platform::Clock::time_point now() const override { return platform::Clock::now(); }
    void beep() override {}
};

// Lines shaped like the file list's: an 8.3 name in 12 columns, the size, the
// date and time, the attributes, 50 characters in all.
std::vector<std::string> makeLines(std::size_t count) {
    std::mt19937 rng(20261220);
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789_-";
    const char* exts[] = {"txt", "exe", "com", "bat", "doc", "c", "h", "ini", "", "dat"};
    std::vector<std::string> lines;
    lines.reserve(count);
    char buf[64];
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        int len = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < len; ++k)
            name.push_back(letters[rng() % (sizeof letters - 1)]);
        const char* ext = exts[rng() % 10];
        std::string full = *ext ? name + "." + ext : name;
        std::snprintf(buf, sizeof buf, "%-12s %10u  %02u-%02u-%02u  %02u:%02u.%02u%c  %s", full.c_str(),
                      static_cast<unsigned>(rng() % 5000000), 1 + static_cast<unsigned>(rng() % 12),
                      1 + static_cast<unsigned>(rng() % 28), static_cast<unsigned>(rng() % 100),
                      static_cast<unsigned>(rng() % 13), static_cast<unsigned>(rng() % 60),
                      static_cast<unsigned>(rng() % 60), rng() % 2 ? 'a' : 'p', rng() % 3 ? "a" : "ra");
        std::string line(buf);
        line.resize(50, ' ');
        lines.push_back(std::move(line));
    }
    return lines;
}

int compareLines(const char* a, const char* b) {
    int c = std::strcmp(a, b);  // byte order of unsigned characters, as strcmp compares
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The file list's binary insertion, through the list box's own messages.
void insertSorted(HWND list, const std::string& line, char* scratch) {
    auto count = static_cast<long>(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (count == 0) {
        SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line.c_str()));
        return;
    }
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(scratch));
    if (compareLines(line.c_str(), scratch) != -1) {
        SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line.c_str()));
        return;
    }
    long lo = 0, hi = count - 1;
    while (true) {
        long mid = (lo + hi + 1) / 2;
        if (mid == lo) {
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(lo), reinterpret_cast<LPARAM>(scratch));
            long at = compareLines(line.c_str(), scratch) == -1 ? lo : lo + 1;
            SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(line.c_str()));
            return;
        }
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(mid), reinterpret_cast<LPARAM>(scratch));
        if (compareLines(line.c_str(), scratch) == -1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = argc > 1 ? static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    NullFrontEnd frontEnd;
    platform::setCurrentFrontEnd(&frontEnd);
    platform::resetWindowSystem();

    auto lines = makeLines(count);

    // Each side runs several times and keeps its best time, so that a busy
    // machine disturbs the comparison as little as it can. The two sides take
    // turns, so that both meet the same spells of load.
    constexpr int kRounds = 7;
    std::vector<std::string> sorted;
    double sortMs = 1e300;
    double insertMs = 1e300;
    bool same = true;
    char scratch[256];
    for (int round = 0; round < kRounds && same; ++round) {
        sorted = lines;
        auto sortStart = std::chrono::steady_clock::now();
        std::sort(sorted.begin(), sorted.end(),
                  [](const std::string& a, const std::string& b) { return compareLines(a.c_str(), b.c_str()) < 0; });
        sortMs = std::min(sortMs, millisecondsSince(sortStart));

        HWND list = CreateWindow("LISTBOX", "",
                                 WS_POPUP | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL
                                     | LBS_WANTKEYBOARDINPUT | LBS_HASSTRINGS,
                                 0, 0, 400, 320, 0, 0, 0, nullptr);
        if (!list) {
            std::fprintf(stderr, "could not create the list box\n");
            return 2;
        }
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        auto start = std::chrono::steady_clock::now();
        for (const auto& line : lines)
            insertSorted(list, line, scratch);
        insertMs = std::min(insertMs, millisecondsSince(start));
        SendMessage(list, WM_SETREDRAW, TRUE, 0);

        // The list must hold exactly the sorted lines.
        auto got = static_cast<std::size_t>(SendMessage(list, LB_GETCOUNT, 0, 0));
        same = got == sorted.size();
        for (std::size_t i = 0; same && i < got; ++i) {
            SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(scratch));
            same = sorted[i] == scratch;
        }
        DestroyWindow(list);
    }
    platform::resetWindowSystem();
    platform::setCurrentFrontEnd(nullptr);

    double ratio = sortMs > 0 ? insertMs / sortMs : 0;
    std::printf("lines:               %zu (50 characters each)\n", count);
    std::printf("std::sort:           %.1f ms (best of %d)\n", sortMs, kRounds);
    std::printf("list box insertion:  %.1f ms (best of %d; LB_GETTEXT and LB_INSERTSTRING)\n", insertMs, kRounds);
    std::printf("ratio:               %.2f x (goal: at most 5 x) %s\n", ratio, ratio <= 5.0 ? "met" : "MISSED");
    if (!same) {
        std::printf("the list box does not hold the sorted lines\n");
        return 1;
    }
    return 0;
}
