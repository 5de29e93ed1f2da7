// Names as they may be shown on a terminal or written to a log.
//
// A file or program name is bytes that anyone may have chosen: written raw,
// an ESC or a C1 control in it is a terminal command (a new window title, a
// changed colour, a faked line). visibleText keeps printable UTF-8 and
// writes every control byte, every C1 control, DEL and every byte that is no
// part of valid UTF-8 as a visible "\xHH" escape.
#pragma once

#include <string>
#include <string_view>

namespace platform::kernel {

std::string visibleText(std::string_view bytes);

}  // namespace platform::kernel
