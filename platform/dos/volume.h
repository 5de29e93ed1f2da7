// What the layer knows of a drive's medium: its label, its type and its
// free space.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace platform::dos {

struct VolumeLabel {
    std::string text;          // at most 11 characters, upper case
    std::time_t modified = 0;  // when the label was set, where known
};

// The label of drive `drive` (0 is A): the first line of the file
// ".windows-label" at its root, else the file system's label where
// /dev/disk/by-label shows it, else none.
std::optional<VolumeLabel> volume_label(int drive);

// Decodes the "\x20" escapes of udev's names.
std::string decode_udev_name(std::string_view name);

enum class MediumKind { Fixed, Removable, Remote };

// The kind of medium that holds `hostPath`, from the file system's type and
// the block device behind it.
MediumKind medium_kind(const std::string& hostPath);

}  // namespace platform::dos
