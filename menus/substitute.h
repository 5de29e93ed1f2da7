// The placeholders of a command's fields, and the ARGUMENT dialog that asks
// the user for a value.
//
//   !        the current file of the list: name, "." and extension (a file
//            without extension keeps the "."); with no current file the rest
//            of the field is dropped
//   @        the same name, cut at its first "."
//   #        the tagged file names, joined by blanks, within 120 characters
//   ?text?   asks for a value with the prompt text; "}" or the field's end
//            closes the prompt as well
//   %NAME%   the environment variable NAME (WINDIR: the Windows directory)
//
// There is no escape: these five characters never pass through literally.
// The command text records what each placeholder inserted: the names of
// "!", "@", "#" and the Windows directory as names, which WinExec hands to
// the host program as absolute host paths; a typed value and a variable's
// value as words, each of which reaches the program as one argument. So an
// answer can give several arguments, but neither an answer, a variable nor a
// file name can change what the command does; the field's own text keeps
// its meaning to the command interpreter.
#pragma once

#include <string>

#include "platform/api.h"

// The longest value the ARGUMENT dialog hands back.
constexpr std::size_t MAX_ARGUMENT_TEXT = 127;

// Before the ARGUMENT dialog opens it holds the prompt; when the dialog has
// closed it holds the value typed, or nothing when it was cancelled.
extern std::string ArgumentText;

// Writes `field` with its placeholders expanded into `output`; the owner is
// the parent of the ARGUMENT dialog.
void SubstituteArguments(HWND owner, CommandText& output, const std::string& field);
// The same for a text that is no command (a directory).
void SubstituteArguments(HWND owner, std::string& output, const std::string& field);

// The dialog procedure of the template ARGUMENT.
BOOL ARGUMENTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts `prompt` into ArgumentText and runs ARGUMENT modally, owned by
// `owner`; returns ArgumentText, the value or empty.
const std::string& AskArgument(HWND owner, const char* prompt);
