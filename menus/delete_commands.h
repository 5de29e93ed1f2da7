// The delete and directory commands of the file list: deleting the tagged
// files after one question, deleting a directory tree after two, removing
// an empty directory, and measuring a directory tree.
//
// They read the file list (the tags, the current line), call the file
// operations, and rebuild the list where they changed what it shows. The
// deletion of the tagged files takes the set of tagged lines once, when it
// builds its question, and deletes exactly those files: a rebuild of the
// list while its question waits cannot add, lose or shift a name. None of
// them starts while another file operation lets messages through: they are
// refused with its box (fileops/file_operation_guard.h).
#pragma once

#include <string>

#include "platform/types.h"

// The longest text ListTaggedNames gives the question, plus one.
constexpr WORD DELETE_NAMES_ROOM = 128;

// The question of the batch delete for the names of the tagged files:
// "Please confirm deletion of:  " and the names, with ", etc... " once the
// text passes 142 characters.
std::string DeleteConfirmationText(const std::string& taggedNames);

// TDELETE and the Delete key: the "Batch Delete" question, then every tagged
// file that is not read-only is deleted.
void DeleteTaggedFiles(HWND ownerWindow);

// DELDIR: `name` empty means the directory of the current line. Two
// questions, then RemoveTree; what could not be removed is reported.
void DeleteDirectoryTree(HWND ownerWindow, const char* name);

// REMOVE: removes the empty directory of the current line.
void RemoveDirectoryLine();

// DIRSIZE: the counts and size of the tree of the current line's directory.
void ShowDirectorySize(HWND ownerWindow);

// The DIRSIZE text for a measurement; `unreadable` directories are named in
// a sentence of their own when there are any.
std::string DirectorySizeText(const std::string& name, unsigned long subdirectories, unsigned long files,
                              unsigned long long bytes, unsigned long unreadable);
