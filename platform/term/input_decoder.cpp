#include "platform/term/input_decoder.h"

#include "platform/term/virtual_keys.h"
#include "platform/term/windows1252.h"

#include "platform/kernel/display_text.h"

#include <algorithm>

namespace platform::term {

namespace {

constexpr char kEsc = '\x1b';
// A CSI longer than this without its final byte is garbage, not a key.
constexpr std::size_t kMaxSequence = 64;

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
char32_t toUpper(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
char32_t toLower(char32_t c) { return isUpper(c) ? c - 'A' + 'a' : c; }

// The modifier parameter of xterm-style reports: 1 + a bit mask of Shift 1,
// Alt 2, Ctrl 4 and Meta 8 (taken as Alt).
std::uint8_t modsFromParameter(int param) {
    if (param < 2)
        return ModNone;
    int bits = param - 1;
    std::uint8_t mods = ModNone;
    if (bits & 1)
        mods |= ModShift;
    if (bits & (2 | 8))
        mods |= ModAlt;
    if (bits & 4)
        mods |= ModCtrl;
    return mods;
}

// The fallbacks for the keys a legacy terminal cannot send.
KeyEvent withFallbacks(KeyEvent key) {
    if (key.vk == VkReturn && key.mods == ModAlt)
        return {VkReturn, '\r', ModShift};
    if (key.vk >= 'A' && key.vk <= 'Z' && key.mods == (ModAlt | ModShift))
        return {key.vk, static_cast<std::uint8_t>(key.vk & 0x1F), ModCtrl | ModShift};
    return key;
}

KeyEvent specialKey(unsigned vk, std::uint8_t mods) {
    std::uint8_t ch = 0;
    switch (vk) {
    case VkReturn: ch = (mods & ModCtrl) ? '\n' : '\r'; break;
    case VkTab: ch = (mods & ModCtrl) ? 0 : '\t'; break;
    case VkEscape: ch = 0x1B; break;
    case VkBack: ch = (mods & ModCtrl) ? 0x7F : 0x08; break;
    case VkSpace: ch = ' '; break;
    default: break;
    }
    return {vk, ch, mods};
}

// A key that types a character: cp is its Unicode code point, mods what the
// terminal reported held (Shift is added for an upper-case letter).
std::optional<KeyEvent> characterKey(char32_t cp, std::uint8_t mods) {
    if (cp == ' ')
        return specialKey(VkSpace, mods);
    if (isLetter(cp)) {
        if (isUpper(cp))
            mods |= ModShift;
        char32_t shown = (mods & ModShift) ? toUpper(cp) : toLower(cp);
        unsigned vk = toUpper(cp);
        std::uint8_t ch = (mods & ModCtrl) ? static_cast<std::uint8_t>(vk & 0x1F) : static_cast<std::uint8_t>(shown);
        return KeyEvent{vk, ch, mods};
    }
    // In UTF-8 every character is typed as itself.
    if (kernel::utf8Text() && cp >= 0x80 && !(cp >= 0x80 && cp < 0xA0))
        return KeyEvent{0, (mods & ModCtrl) ? 0 : cp, mods};
    auto byte = unicodeToWindows1252(cp);
    if (!byte)
        return std::nullopt;
    unsigned vk = (cp >= '0' && cp <= '9') ? static_cast<unsigned>(cp) : 0;
    std::uint8_t ch = (mods & ModCtrl) ? 0 : *byte;
    return KeyEvent{vk, ch, mods};
}

// The key a code point of an extended report names (modifyOtherKeys, CSI-u).
std::optional<DecodedInput> keyFromCode(int code, std::uint8_t mods) {
    switch (code) {
    case 13: return specialKey(VkReturn, mods);
    case 9: return specialKey(VkTab, mods);
    case 27: return specialKey(VkEscape, mods);
    case 8:
    case 127: return specialKey(VkBack, mods);
    default: break;
    }
    if (code < 32 || code > 0x10FFFF)
        return std::nullopt;
    // Kitty's private-use codes name keys of its own (keypad, media): none of
    // them is a character.
    if (code >= 0xE000 && code <= 0xF8FF)
        return std::nullopt;
    if (auto key = characterKey(static_cast<char32_t>(code), mods))
        return *key;
    return RefusedInput{};
}

// A CSI sequence split into its parts: ESC [ marker params intermediates final.
struct Csi {
    char marker = 0;          // '<', '=', '>' or '?' after ESC [, or 0
    std::vector<int> params;  // the first sub-parameter of each, -1 when empty
    char final = 0;
    int param(std::size_t i, int fallback) const { return i < params.size() && params[i] >= 0 ? params[i] : fallback; }
};

std::vector<int> splitParams(std::string_view text) {
    std::vector<int> params;
    if (text.empty())
        return params;
    int value = -1;
    bool inSub = false;
    for (char c : text) {
        if (c == ';') {
            params.push_back(value);
            value = -1;
            inSub = false;
        } else if (c == ':') {
            inSub = true;
        } else if (c >= '0' && c <= '9' && !inSub) {
            value = (value < 0 ? 0 : value) * 10 + (c - '0');
            if (value > 0x10FFFF)
                value = 0x10FFFF + 1;  // far out of range; never a key
        }
    }
    params.push_back(value);
    return params;
}

unsigned tildeKey(int number) {
    switch (number) {
    case 1:
    case 7: return VkHome;
    case 2: return VkInsert;
    case 3: return VkDelete;
    case 4:
    case 8: return VkEnd;
    case 5: return VkPrior;
    case 6: return VkNext;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return VkF1 + (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return VkF1 + 5 + (number - 17);
    case 23:
    case 24: return VkF1 + 10 + (number - 23);
    default: return 0;
    }
}

// The final letters shared by CSI and SS3 forms: cursor keys, Home, End, F1-F4.
unsigned letterKey(char final) {
    switch (final) {
    case 'A': return VkUp;
    case 'B': return VkDown;
    case 'C': return VkRight;
    case 'D': return VkLeft;
    case 'H': return VkHome;
    case 'F': return VkEnd;
    case 'P': return VkF1;
    case 'Q': return VkF1 + 1;
    case 'R': return VkF1 + 2;
    case 'S': return VkF1 + 3;
    default: return 0;
    }
}

MouseButton buttonOf(int code) {
    switch (code & 3) {
    case 0: return MouseButton::Left;
    case 1: return MouseButton::Middle;
    case 2: return MouseButton::Right;
    default: return MouseButton::None;
    }
}

std::uint8_t mouseMods(int code) {
    std::uint8_t mods = ModNone;
    if (code & 4)
        mods |= ModShift;
    if (code & 8)
        mods |= ModAlt;
    if (code & 16)
        mods |= ModCtrl;
    return mods;
}

}  // namespace

std::vector<DecodedInput> InputDecoder::feed(std::string_view bytes, Clock::time_point now) {
    std::vector<DecodedInput> out;
    std::size_t heldBefore = m_pending.size();
    m_pending.append(bytes);
    std::size_t total = m_pending.size();
    decode(now, Force::No, out);
    // The wait starts when bytes begin to be held back; bytes that only add
    // to what was already held do not extend it.
    bool consumed = m_pending.size() < total;
    if (!m_pending.empty() && (heldBefore == 0 || consumed))
        m_pendingSince = now;
    return out;
}

std::optional<Clock::time_point> InputDecoder::deadline() const {
    if (m_pending.empty())
        return std::nullopt;
    auto wait = m_pending.size() == 1 && m_pending[0] == kEsc ? std::chrono::milliseconds(kLoneEscapeWait)
                                                              : std::chrono::milliseconds(kSequenceWait);
    return m_pendingSince + wait;
}

std::vector<DecodedInput> InputDecoder::expire(Clock::time_point now) {
    std::vector<DecodedInput> out;
    auto due = deadline();
    if (due && now >= *due)
        decode(now, Force::Yes, out);
    return out;
}

void InputDecoder::decode(Clock::time_point now, Force force, std::vector<DecodedInput>& out) {
    std::size_t pos = 0;
    while (pos < m_pending.size()) {
        if (decodeOne(pos, now, force, out) == Step::NeedMore)
            break;
    }
    m_pending.erase(0, pos);
}

InputDecoder::Step InputDecoder::decodeOne(std::size_t& pos, Clock::time_point now, Force force,
                                           std::vector<DecodedInput>& out) {
    const std::string& s = m_pending;
    if (s[pos] != kEsc)
        return decodeCharacter(pos, ModNone, force, out);

    if (pos + 1 >= s.size()) {
        if (force == Force::No)
            return Step::NeedMore;
        out.push_back(specialKey(VkEscape, ModNone));
        pos += 1;
        return Step::Consumed;
    }
    char next = s[pos + 1];
    if (next == '[') {
        Step step = decodeCsi(pos, now, force, out);
        if (step == Step::Consumed || force == Force::No)
            return step;
        // Cut short for good: a bare ESC [ is Alt+[, anything longer is dropped.
        if (pos + 2 == s.size())
            out.push_back(KeyEvent{0, '[', ModAlt});
        pos = s.size();
        return Step::Consumed;
    }
    if (next == 'O') {
        Step step = decodeSs3(pos, out);
        if (step == Step::Consumed || force == Force::No)
            return step;
        out.push_back(withFallbacks(*characterKey('O', ModAlt)));
        pos = s.size();
        return Step::Consumed;
    }
    if (next == kEsc) {
        // Esc pressed twice, or Esc and then a sequence: the first is the key.
        out.push_back(specialKey(VkEscape, ModNone));
        pos += 1;
        return Step::Consumed;
    }
    // ESC and a key: the key with Alt.
    std::size_t at = pos + 1;
    Step step = decodeCharacter(at, ModAlt, force, out);
    if (step == Step::Consumed)
        pos = at;
    return step;
}

InputDecoder::Step InputDecoder::decodeCharacter(std::size_t& pos, std::uint8_t mods, Force force,
                                                 std::vector<DecodedInput>& out) {
    const std::string& s = m_pending;
    auto b = static_cast<std::uint8_t>(s[pos]);
    auto emit = [&](KeyEvent key) { out.push_back(withFallbacks(key)); };

    if (b < 0x80) {
        pos += 1;
        switch (b) {
        case '\r': emit(specialKey(VkReturn, mods)); break;
        case '\n': emit(specialKey(VkReturn, mods | ModCtrl)); break;
        case '\t': emit(specialKey(VkTab, mods)); break;
        case 0x08:
        case 0x7F: emit(specialKey(VkBack, mods)); break;
        case 0x1B: emit(specialKey(VkEscape, mods)); break;
        case 0x00: emit(specialKey(VkSpace, mods | ModCtrl)); break;
        default:
            if (b >= 0x01 && b <= 0x1A)
                emit(KeyEvent{static_cast<unsigned>('A' + b - 1), b, static_cast<std::uint8_t>(mods | ModCtrl)});
            else if (b < 0x20)
                emit(KeyEvent{0, b, static_cast<std::uint8_t>(mods | ModCtrl)});
            else
                emit(*characterKey(b, mods));
            break;
        }
        return Step::Consumed;
    }

    // UTF-8: the lead byte says how many continuation bytes follow.
    std::size_t length = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        cp = b & 0x07;
    } else {
        pos += 1;
        out.push_back(RefusedInput{});
        return Step::Consumed;
    }
    std::size_t have = 1;
    while (have < length && pos + have < s.size()) {
        auto c = static_cast<std::uint8_t>(s[pos + have]);
        if ((c & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (c & 0x3F);
        ++have;
    }
    if (have < length) {
        bool cutAtEnd = pos + have == s.size();
        if (cutAtEnd && force == Force::No)
            return Step::NeedMore;
        pos += have;
        out.push_back(RefusedInput{});
        return Step::Consumed;
    }
    pos += length;
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back(RefusedInput{});
        return Step::Consumed;
    }
    if (auto key = characterKey(cp, mods))
        emit(*key);
    else
        out.push_back(RefusedInput{});
    return Step::Consumed;
}

InputDecoder::Step InputDecoder::decodeCsi(std::size_t& pos, Clock::time_point now, Force force,
                                           std::vector<DecodedInput>& out) {
    const std::string& s = m_pending;
    std::size_t i = pos + 2;
    Csi csi;
    if (i < s.size() && s[i] >= '<' && s[i] <= '?')
        csi.marker = s[i++];
    std::size_t paramsStart = i;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F)
        ++i;
    std::size_t paramsEnd = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F)
        ++i;
    if (i >= s.size()) {
        if (i - pos > kMaxSequence) {
            pos = s.size();
            return Step::Consumed;
        }
        return Step::NeedMore;
    }
    auto finalByte = static_cast<std::uint8_t>(s[i]);
    if (finalByte < 0x40 || finalByte > 0x7E) {
        // Not a sequence after all: drop what was read as one.
        pos = i;
        return Step::Consumed;
    }
    csi.final = static_cast<char>(finalByte);
    csi.params = splitParams(std::string_view(s).substr(paramsStart, paramsEnd - paramsStart));
    std::size_t end = i + 1;

    auto key = [&](unsigned vk, std::uint8_t mods) { out.push_back(withFallbacks(specialKey(vk, mods))); };

    if (csi.marker == '<' && (csi.final == 'M' || csi.final == 'm')) {
        int code = csi.param(0, 0);
        MouseEvent event;
        event.col = std::max(0, csi.param(1, 1) - 1);
        event.row = std::max(0, csi.param(2, 1) - 1);
        event.mods = mouseMods(code);
        pos = end;
        if (code & 64) {
            if (csi.final == 'm' || (code & 3) > 1)
                return Step::Consumed;  // wheel "releases" and sideways wheels
            event.action = (code & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
            event.button = MouseButton::None;
        } else if (code & 32) {
            event.action = MouseAction::Move;
            event.button = buttonOf(code);
        } else {
            event.action = csi.final == 'M' ? MouseAction::Press : MouseAction::Release;
            event.button = buttonOf(code);
        }
        mouse(event, now, out);
        return Step::Consumed;
    }
    if (csi.marker == 0 && csi.final == 'M' && csi.params.empty()) {
        // X10 form: three bytes, each 32 + the value.
        if (end + 3 > s.size())
            return Step::NeedMore;
        int code = static_cast<std::uint8_t>(s[end]) - 32;
        MouseEvent event;
        event.col = std::max(0, static_cast<std::uint8_t>(s[end + 1]) - 33);
        event.row = std::max(0, static_cast<std::uint8_t>(s[end + 2]) - 33);
        event.mods = mouseMods(code);
        pos = end + 3;
        if (code & 64) {
            if ((code & 3) > 1)
                return Step::Consumed;
            event.action = (code & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
            event.button = MouseButton::None;
        } else if ((code & 3) == 3) {
            event.action = MouseAction::Release;
            event.button = m_buttonDown;
        } else {
            event.action = (code & 32) ? MouseAction::Move : MouseAction::Press;
            event.button = buttonOf(code);
        }
        mouse(event, now, out);
        return Step::Consumed;
    }
    if (csi.marker == 0 && csi.final == '[' && csi.params.empty()) {
        // The Linux console's F1-F5: ESC [ [ A to E.
        if (end >= s.size()) {
            if (force == Force::No)
                return Step::NeedMore;
            pos = end;
            return Step::Consumed;
        }
        char which = s[end];
        pos = end + 1;
        if (which >= 'A' && which <= 'E')
            key(VkF1 + (which - 'A'), ModNone);
        return Step::Consumed;
    }

    pos = end;
    if (csi.marker != 0)
        return Step::Consumed;  // replies and private reports we did not ask for
    std::uint8_t mods = modsFromParameter(csi.param(1, 1));
    switch (csi.final) {
    case '~': {
        int number = csi.param(0, 0);
        if (number == 27) {
            if (auto decoded = keyFromCode(csi.param(2, 0), mods)) {
                if (auto* k = std::get_if<KeyEvent>(&*decoded))
                    out.push_back(withFallbacks(*k));
                else
                    out.push_back(*decoded);
            }
        } else if (unsigned vk = tildeKey(number)) {
            key(vk, mods);
        }
        return Step::Consumed;
    }
    case 'u': {
        if (auto decoded = keyFromCode(csi.param(0, 0), mods)) {
            if (auto* k = std::get_if<KeyEvent>(&*decoded))
                out.push_back(withFallbacks(*k));
            else
                out.push_back(*decoded);
        }
        return Step::Consumed;
    }
    case 'Z': key(VkTab, mods | ModShift); return Step::Consumed;
    case 'I':
    case 'O':
        // Focus reports have no parameters; with one, CSI I is no key either.
        if (csi.params.empty())
            out.push_back(FocusEvent{csi.final == 'I'});
        return Step::Consumed;
    default:
        if (unsigned vk = letterKey(csi.final))
            key(vk, mods);
        return Step::Consumed;
    }
}

InputDecoder::Step InputDecoder::decodeSs3(std::size_t& pos, std::vector<DecodedInput>& out) {
    const std::string& s = m_pending;
    std::size_t i = pos + 2;
    // Some terminals put the modifier between ESC O and the letter.
    int modParam = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        modParam = std::min(modParam * 10 + (s[i] - '0'), 1000);
        ++i;
    }
    if (i >= s.size())
        return Step::NeedMore;
    char final = s[i];
    pos = i + 1;
    std::uint8_t mods = modsFromParameter(modParam);
    if (unsigned vk = letterKey(final))
        out.push_back(withFallbacks(specialKey(vk, mods)));
    else if (final == 'M')
        out.push_back(withFallbacks(specialKey(VkReturn, mods)));  // keypad Enter
    return Step::Consumed;
}

void InputDecoder::mouse(MouseEvent event, Clock::time_point now, std::vector<DecodedInput>& out) {
    if (event.action == MouseAction::Press) {
        if (m_lastPress && m_lastPress->button == event.button && m_lastPress->col == event.col
            && m_lastPress->row == event.row && now - m_lastPress->when <= kDoubleClickTime) {
            event.action = MouseAction::DoubleClick;
            m_lastPress.reset();
        } else {
            m_lastPress = Press{event.button, event.col, event.row, now};
        }
        m_buttonDown = event.button;
    } else if (event.action == MouseAction::Release) {
        m_buttonDown = MouseButton::None;
    }
    out.push_back(event);
}

}  // namespace platform::term
