#include "cmdline/command_history.h"

#include <iterator>
#include <new>

CommandHistory TypedCommands;

CommandHistory::Kept CommandHistory::Append(const std::string& text) {
    // The node and its text are two allocations, so that a failure tells
    // the user which of them could not be had, as the boxes say.
    try {
        m_commands.emplace_back();
    } catch (const std::bad_alloc&) {
        return Kept::NoNode;
    }
    try {
        m_commands.back().assign(text);
    } catch (const std::bad_alloc&) {
        m_commands.pop_back();
        return Kept::NoText;
    }
    return Kept::Yes;
}

void CommandHistory::Delete(std::size_t position, Cleanup cleanup) {
    if (position >= m_commands.size())
        return;
    auto at = std::next(m_commands.begin(), static_cast<std::ptrdiff_t>(position));
    switch (cleanup) {
    case Cleanup::Downwards: m_commands.erase(m_commands.begin(), std::next(at)); break;
    case Cleanup::Upwards: m_commands.erase(at, m_commands.end()); break;
    case Cleanup::Current: m_commands.erase(at); break;
    }
}

std::size_t CommandHistory::PositionOfLine(std::size_t shown, std::size_t index) const {
    if (index >= shown || shown > m_commands.size())
        return m_commands.size();
    return shown - 1 - index;
}
