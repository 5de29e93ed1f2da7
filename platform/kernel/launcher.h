// Starting a host process the way a show code asks.
//
// Inside tmux ($TMUX names the server's socket) a program gets a new tmux
// window, selected for the normal and maximized codes, left in the
// background for the minimized ones; a window whose program fails stays
// open until a key is pressed, so its message can be read. Outside tmux,
// normal and maximized programs run in the foreground on this terminal: the
// front-end gives the terminal away for the run and takes it back after,
// with a "press a key" pause when the program failed. Minimized programs
// run in the background with their output appended to the session's log,
// and hidden ones run detached, without a terminal, the same way.
//
// Every process started here is entered in the session's task registry for
// as long as it lives.
//
// No name reaches tmux, which reads its arguments for command separators
// and formats: the window starts in "/" with a wrapper of fixed text that
// reads the program's directory, the program, its environment and the
// title it shows from a private file, and changes to the directory itself.
// Names written to the terminal or the session's log go through visibleText.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/types.h"

namespace platform::kernel {

struct LaunchRequest {
    std::vector<std::string> argv;         // argv[0] an absolute host path
    std::filesystem::path directory;       // where the program starts
    std::vector<std::string> environment;  // NAME=value
    UINT show = 1;
    std::string module;  // the DOS program name, for the registry
    std::string title;   // the command as the user knows it, for messages
};

// The started task's instance handle (33 or more), else why the program
// could not be started: the errno behind it where there is one.
Result<HINSTANCE> launchProgram(const LaunchRequest& request);

// The WinExec answer (below 32) for a failure of launchProgram.
UINT winExecError(Error error);

// The session's log of background output.
std::filesystem::path sessionLogPath();

// Appends a stamped line to the session's log: what failed and why. For
// failures that the caller goes on after (the program still runs, the
// session still ends) and that would otherwise be lost.
void logFailure(std::string_view what, Error error);
// Appends a stamped line of text (made visible text) to the session's log.
void logToSession(std::string_view line);

// Where the pause after a failed foreground program reads its key and
// writes its message. By default the terminal on standard input and
// standard error, and no pause when standard input is no terminal.
struct ForegroundPause {
    int input = 0;
    int output = 2;
    bool onlyOnTerminal = true;
};
void setForegroundPause(ForegroundPause pause);

// The tmux server of the program's own session: the socket that $TMUX
// names and the session id after it; empty when not inside tmux.
struct TmuxSession {
    std::string socket;
    std::string sessionId;
};
TmuxSession currentTmuxSession();

// A window id as tmux gives it ("@" and a number): the only window target
// the layer hands back to tmux, so that no name read from a file becomes
// a tmux word.
bool isTmuxWindowId(std::string_view text);

// A short-lived host program the layer asks something of (tmux, the
// desktop's clipboard tools): started from an argument vector, never through
// a shell, with this process's environment and no terminal. It gets `input`
// on its standard input (or /dev/null) and is killed when it runs past
// `timeout`. With Output::Collect its standard output is the answer, refused
// when it grows past `outputLimit`; with Output::Discard its output goes to
// /dev/null, for a program that leaves a process of its own behind holding
// the clipboard (wl-copy, xclip -in), whose exit is then all that is waited for.
struct HostHelper {
    enum class Output { Collect, Discard };
    std::vector<std::string> argv;  // argv[0] an absolute host path
    std::optional<std::string> input;
    Output output = Output::Collect;
    std::chrono::milliseconds timeout{5000};
    std::size_t outputLimit = 4u << 20;
};

// What the program printed, or why there is no answer: the errno of a start
// that failed, DOS_ERROR_INVALID_FUNCTION for a program that failed,
// ETIMEDOUT for one that ran too long, E2BIG for an answer over the limit.
Result<std::string> runHostHelper(const HostHelper& helper);

// Runs a tmux command on that server and returns what it printed, or why
// it could not: no tmux on the host's PATH (DOS_ERROR_FILE_NOT_FOUND), a
// socket that is not this user's (DOS_ERROR_ACCESS_DENIED), a command tmux
// refused (DOS_ERROR_INVALID_FUNCTION), or the errno of a start that failed.
// `input` goes to tmux's standard input (load-buffer -).
Result<std::string> runTmux(const std::string& socket, const std::vector<std::string>& arguments,
                            std::optional<std::string> input = std::nullopt);

}  // namespace platform::kernel
