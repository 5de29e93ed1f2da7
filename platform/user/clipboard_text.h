// Text between the clipboard's formats and the clipboards of the host.
//
// Inside, text is what the programs hold: Windows-1252 bytes (CF_TEXT) or
// code page 437 bytes (CF_OEMTEXT), lines ended by CR LF, the block ended by
// a zero byte. Outside it is UTF-8 with LF line ends. A character that the
// code page lacks becomes the nearest it has where there is one (a plain
// letter for an accented one, a line for a box-drawing one), else "?"; a
// byte that stands for no character, or that starts no character of
// well-formed UTF-8, becomes "?".
#pragma once

#include <string>
#include <string_view>

#include "platform/user/code_pages.h"

namespace platform::user {

// The host text of a clipboard block: its bytes up to the first zero.
std::string hostTextOfClipboard(std::string_view block, CodePage page);

// The clipboard bytes of host text, without the terminating zero.
std::string clipboardTextOfHost(std::string_view text, CodePage page);

}  // namespace platform::user
