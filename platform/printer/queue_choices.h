// What the setup dialog makes of a CUPS server's answer: the destinations
// libcups lists, copied into plain strings (so that none of the server's
// text is held in a buffer of fixed size), become the queues the dialog
// shows, the one it selects and the note under them.
//
// The server's texts may be of any length and hold any byte: a queue is
// kept and stored by its whole name, and only the dialog's fields cut what
// they show.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::printer {

// One destination as libcups lists it; an instance is a set of options of
// a queue under the queue's own name.
struct CupsDestination {
    std::string name;
    std::string instance;  // empty: the queue itself
    bool isDefault = false;
    std::vector<std::pair<std::string, std::string>> options;
};

struct Queue {
    std::string name;
    std::string paper;  // the media the queue loads by default; empty when the server names none
};

struct QueueList {
    std::vector<Queue> queues;
    std::string defaultName;  // empty when CUPS has no default
    bool reached = false;     // whether the server answered at all
};

// The queues of a server's answer, in its order: each queue once, without
// its instances and without a destination that has no name.
QueueList queueListOf(const std::vector<CupsDestination>& destinations);

struct SetupEntry {
    std::string shown;  // the line of the list
    std::string queue;  // what choosing it stores; empty: the default destination
    std::string note;   // what the note line says while it is selected
};

struct SetupChoices {
    std::vector<SetupEntry> entries;  // the default destination first
    std::size_t selected = 0;
};

// The list for the queue `stored` chosen before: it stays the choice, and
// is added at the end when the server does not list it (or no server
// answers).
SetupChoices setupChoices(const QueueList& list, const std::string& stored);

}  // namespace platform::printer
