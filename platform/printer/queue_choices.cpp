/*
 * Turns a CUPS server's answer into what the setup dialog shows, in two steps on plain data.
 * queueListOf reduces the destinations to unique queues and one default name; setupChoices then
 * builds the entries, the selected index and each entry's note. Neither asks a server or keeps
 * state between calls.
 */
#include "platform/printer/queue_choices.h"

#include <algorithm>

namespace platform::printer {

namespace {

constexpr const char* kDefaultQueue = "(the default destination)";
constexpr const char* kDefaultMark = " (default)";

std::string optionValue(const CupsDestination& destination, std::string_view key) {
    for (const auto& [name, value] : destination.options)
        if (name == key)
            return value;
    return {};
}

// The pointer aims into list.queues, so it holds only until that vector grows.
const Queue* findQueue(const QueueList& list, const std::string& name) {
    auto found = std::find_if(list.queues.begin(), list.queues.end(), [&](const Queue& q) { return q.name == name; });
    return found == list.queues.end() ? nullptr : &*found;
}

std::string paperNote(const Queue* queue) {
    return queue && !queue->paper.empty() ? "Queue paper: " + queue->paper : std::string();
}

// A text from here takes the place of the paper note on the entries; empty means the server
// answered and has queues.
std::string serverNote(const QueueList& list) {
    if (!list.reached)
        return "No CUPS server answers.";
    return list.queues.empty() ? "The CUPS server has no queues." : "";
}

}  // namespace

QueueList queueListOf(const std::vector<CupsDestination>& destinations) {
    QueueList list;
    list.reached = true;
    for (const CupsDestination& destination : destinations) {
        // Skipped before the default flag is read, so an instance marked default does not make its
        // queue the default.
        if (destination.name.empty() || !destination.instance.empty())
            continue;
        // The first entry of a name decides its paper; a repeat adds no queue, but its default
        // flag still counts below.
        if (!findQueue(list, destination.name))
            list.queues.push_back({destination.name, optionValue(destination, "media")});
        if (destination.isDefault && list.defaultName.empty())
            list.defaultName = destination.name;
    }
    return list;
}

SetupChoices setupChoices(const QueueList& list, const std::string& stored) {
    const std::string server = serverNote(list);
    auto noteFor = [&](const Queue* queue) { return server.empty() ? paperNote(queue) : server; };

    SetupChoices choices;
    const Queue* defaultQueue = list.defaultName.empty() ? nullptr : findQueue(list, list.defaultName);
    choices.entries.push_back({kDefaultQueue, "", noteFor(defaultQueue)});
    bool listed = stored.empty();
    for (const Queue& queue : list.queues) {
        if (queue.name == stored) {
            // The size before the push is the index this entry is about to get: 1 for the first
            // queue, after the default entry at 0.
            choices.selected = choices.entries.size();
            listed = true;
        }
        std::string shown = queue.name == list.defaultName ? queue.name + kDefaultMark : queue.name;
        choices.entries.push_back({std::move(shown), queue.name, noteFor(&queue)});
    }
    // A queue the server does not list (or no server to ask) stays the
    // choice until the person makes another.
    if (!listed) {
        choices.selected = choices.entries.size();
        choices.entries.push_back({stored, stored, server});
    }
    return choices;
}

}  // namespace platform::printer
