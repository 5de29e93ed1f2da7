// A command line that says which of its text the program inserted.
//
// WinExec takes one string, so it cannot tell the owner's command text from
// a file name or an answer the program put into it. A CommandText is that
// string together with the byte ranges the program inserted, each of a kind:
//
//  - Name: names of files the program took from its own state (the current
//    file, the tagged files, a path it built). Each word becomes the host
//    path of its file, quoted, wherever the line goes.
//  - OneName: the name of one file, blanks and all (a long name may hold
//    them): one argument, the host path of that file, quoted; a name that
//    leads to no host path reaches the program as "./" and the name, so
//    that no file's name can be read as an option.
//  - Words: text from outside the command (an answer typed at a prompt, an
//    environment variable's value). It is split into words at blanks, as a
//    DOS command line is, and each word reaches the program as one
//    argument: on a line for the shell each is quoted, so such text can add
//    arguments but never change what the command does.
//
// Every other byte is the command's own text. Spans never overlap and stay
// in order; the editing calls below keep them right when the text is cut or
// prefixed, so the spans never need marker bytes in the visible text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

enum class CommandSpanKind { Name, OneName, Words };

struct CommandSpan {
    CommandSpanKind kind = CommandSpanKind::Name;
    std::size_t begin = 0;
    std::size_t end = 0;
};

class CommandText {
public:
    CommandText() = default;
    explicit CommandText(std::string text) : m_text(std::move(text)) {}

    const std::string& text() const { return m_text; }
    const std::vector<CommandSpan>& spans() const { return m_spans; }
    std::size_t size() const { return m_text.size(); }

    // The command's own text.
    void append(std::string_view text) { m_text.append(text); }
    void append(char c) { m_text += c; }
    // Text the program inserted; an empty insertion leaves no span.
    void insert(std::string_view text, CommandSpanKind kind);
    // Another command text with its spans.
    void append(const CommandText& other);
    // Own text before the line; the spans move with the text.
    void prepend(std::string_view text);
    // Keeps the first `length` bytes; a span the cut crosses keeps its part.
    void truncate(std::size_t length);
    void clear();

private:
    std::string m_text;
    std::vector<CommandSpan> m_spans;
};

// Starts the program the command names, as WinExec does with its text,
// treating the inserted spans as they say. WinExec(line, show) is this call
// with no spans.
UINT WinExecCommand(const CommandText& command, UINT show);
