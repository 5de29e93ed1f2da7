// The command history: every command typed into the command-line dialog
// during one run of the program (drive changes apart), oldest first. A
// command typed twice is kept twice; there is no limit, and nothing is
// saved. Start-up empties it (a second program run in the same process, as
// the tests do, begins afresh).
//
// The dialog's drop-down list shows the history newest first. The list is
// not refilled after every command (a built-in adds its command without a
// rebuild), so a line of the list names the entry at the same distance from
// the newest entry the list showed when it was filled: entries added since
// come after those and move nothing.
#pragma once

#include <cstddef>
#include <list>
#include <string>

class CommandHistory {
public:
    enum class Kept { Yes, NoNode, NoText };
    enum class Cleanup { Downwards, Upwards, Current };

    // Appends a copy of `text`. Without memory for the entry or for its text
    // nothing is kept, and the answer says which one was missing.
    Kept Append(const std::string& text);

    // Deletes the entry at `position` (0 is the oldest) and, Downwards, every
    // older entry, Upwards, every newer one.
    void Delete(std::size_t position, Cleanup cleanup);

    void Clear() { m_commands.clear(); }
    std::size_t Size() const { return m_commands.size(); }
    const std::list<std::string>& OldestFirst() const { return m_commands; }

    // The position of line `index` of a drop-down list that was filled with
    // the `shown` oldest entries, newest first; Size() when there is none.
    std::size_t PositionOfLine(std::size_t shown, std::size_t index) const;

private:
    std::list<std::string> m_commands;
};

// The history of this run of the program.
extern CommandHistory TypedCommands;
