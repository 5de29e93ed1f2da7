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
// Names reach programs as DOS names; WinExec hands each to the host program
// as one absolute host path, so an inserted name never changes what the
// command does. A typed value and a variable are used as they are: they are
// the user's own command text.
#pragma once

#include <string>

#include "platform/types.h"

// The longest value the ARGUMENT dialog hands back.
constexpr std::size_t MAX_ARGUMENT_TEXT = 127;

// Before the ARGUMENT dialog opens it holds the prompt; when the dialog has
// closed it holds the value typed, or nothing when it was cancelled.
extern std::string ArgumentText;

// Writes `field` with its placeholders expanded into `output`; the owner is
// the parent of the ARGUMENT dialog.
void SubstituteArguments(HWND owner, std::string& output, const std::string& field);

// The dialog procedure of the template ARGUMENT.
BOOL ARGUMENTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts `prompt` into ArgumentText and runs ARGUMENT modally, owned by
// `owner`; returns ArgumentText, the value or empty.
const std::string& AskArgument(HWND owner, const char* prompt);
