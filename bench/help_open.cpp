// How long the help viewer takes to open a help file of 100,000 topics, each
// of a few lines with three links (to the next topic, to one far away with a
// text of its own, and to the first): the file read and its links resolved,
// and the viewer program started on it until its first screen, the index,
// stands.
//
// Goal: under a second for the whole open.
//
//     build/bench/bench_help_open [topics]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "platform/dos/prefix.h"
#include "platform/headless/harness.h"
#include "platform/help/help_file.h"
#include "platform/help/viewer/viewer.h"
#include "platform/user/window_support.h"

namespace {

namespace fs = std::filesystem;

std::string topicName(std::size_t i) { return "topic" + std::to_string(i); }

std::string makeManual(std::size_t count) {
    std::string text = "@help A Large Manual\n";
    text.reserve(count * 220);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t next = (i + 1) % count;
        const std::size_t far = (i * 7919 + 13) % count;
        text += "@topic " + topicName(i) + " Topic number " + std::to_string(i) + "\n";
        text += "This is the text of topic " + std::to_string(i) + ", as a manual would hold it.\n";
        text += "Read on in [[" + topicName(next) + "]], or see [[" + topicName(far) + "|a topic far away]].\n";
        text += "Back to the start: [[" + topicName(0) + "]].\n\n";
    }
    return text;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    if (count == 0) {
        std::fprintf(stderr, "usage: %s [topics]\n", argv[0]);
        return 2;
    }
    char pattern[] = "/tmp/bench-help-open-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path dir = pattern;
    fs::create_directories(dir / "prefix");
    setenv("PALVERN_PREFIX", (dir / "prefix").c_str(), 1);
    const fs::path manual = dir / "large.hlp";
    const std::string text = makeManual(count);
    std::ofstream(manual, std::ios::binary) << text;

    // Each side runs several times and keeps its best time, so that a busy
    // machine disturbs the figures as little as it can.
    constexpr int kRounds = 5;
    double loadMs = 1e300;
    double viewerMs = 1e300;
    bool correct = true;
    std::string failure;
    for (int round = 0; round < kRounds && correct; ++round) {
        auto start = std::chrono::steady_clock::now();
        platform::help::ParseResult result = platform::help::loadHelpFile(manual.string());
        loadMs = std::min(loadMs, millisecondsSince(start));
        if (const auto* error = std::get_if<platform::help::HelpError>(&result)) {
            failure = platform::help::describeError(*error, manual.string());
            correct = false;
            break;
        }
        const auto& file = std::get<platform::help::HelpFile>(result);
        const std::size_t last = count - 1;
        correct = file.topics.size() == count && file.topics[last].links.size() == 3
                  && file.topics[last].links[0].target == 0;
        if (!correct)
            failure = "the links of the last topic do not lead where they should";

        platform::dos::reset_services();
        platform::headless::Harness harness({100, 35});
        harness.setGuard(std::chrono::minutes(10));
        start = std::chrono::steady_clock::now();
        harness.start(WinMain, ProgramResources(), manual.string(), SW_SHOWNORMAL, "WINHELP");
        viewerMs = std::min(viewerMs, millisecondsSince(start));
        if (!harness.contains("Topic number 0") || !harness.findWindow("A Large Manual")) {
            failure = "the viewer does not show the index";
            correct = false;
        }
        harness.stop();
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);

    std::printf("topics:              %zu (%.1f MB, three links each)\n", count, text.size() / 1e6);
    std::printf("read and resolve:    %.1f ms (best of %d; loadHelpFile)\n", loadMs, kRounds);
    std::printf("viewer first screen: %.1f ms (best of %d; WINHELP started until idle, the index shown)\n", viewerMs,
                kRounds);
    std::printf("goal:                under 1000 ms for the viewer %s\n", viewerMs < 1000 ? "met" : "MISSED");
    if (!correct) {
        std::printf("%s\n", failure.c_str());
        return 1;
    }
    return 0;
}
