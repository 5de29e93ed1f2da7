/*
 * These tests feed made-up byte strings to an InputDecoder and compare the events it returns with
 * tables of expected ones. Most tests pass a table to check(), which runs each case through
 * decodeAll() on a fresh decoder and prints readable forms of input and events on a mismatch.
 * Tests about timing, split reads and double-clicks drive feed(), expire() and deadline() by hand,
 * because there the state kept between calls is what matters. Times are offsets from t0, so no
 * test sleeps or reads a clock.
 */
#include "platform/term/input_decoder.h"

#include "platform/term/virtual_keys.h"

#include <gtest/gtest.h>

#include "platform/kernel/display_text.h"

#include <sstream>

namespace platform::term {
namespace {

using namespace std::chrono_literals;

// Value-initialised, so it is the clock's epoch. The tests depend on distances from it, not on the
// moment itself.
const Clock::time_point t0{};

// Makes a byte string printable for failure messages: "\x1b[1;2A" comes out as "ESC [1;2A" and
// "\xc3" as "\xc3 ".
std::string visible(std::string_view bytes) {
    std::ostringstream out;
    // Unsigned, so that a byte such as 0xc3 prints as c3; as a negative char it would widen to a
    // negative int and print as ffffffc3.
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            out << "ESC ";
        else if (c < 0x20 || c >= 0x7f)
            out << "\\x" << std::hex << static_cast<int>(c) << std::dec << ' ';
        else
            out << c;
    }
    return out.str();
}

// Asks the variant for each alternative in turn; the last branch is left for RefusedInput, which
// carries no data. The casts to int matter: a uint8_t would print as a character, and a char32_t
// cannot be streamed to a narrow stream. Key codes and characters are in hex, modifiers in
// decimal.
std::string describe(const DecodedInput& input) {
    std::ostringstream out;
    if (auto* k = std::get_if<KeyEvent>(&input))
        out << "key{vk=0x" << std::hex << k->vk << " ch=0x" << int(k->ch) << std::dec << " mods=" << int(k->mods)
            << "}";
    else if (auto* m = std::get_if<MouseEvent>(&input))
        out << "mouse{action=" << int(m->action) << " button=" << int(m->button) << " " << m->col << "," << m->row
            << " mods=" << int(m->mods) << "}";
    else if (auto* f = std::get_if<FocusEvent>(&input))
        out << (f->gained ? "focus-in" : "focus-out");
    else
        out << "refused";
    return out.str();
}

// Joins the events in order, with a space after each. An empty list gives an empty string, so a
// failure that shows nothing after "got" means the decoder returned no event.
std::string describe(const std::vector<DecodedInput>& inputs) {
    std::string text;
    for (auto& input : inputs)
        text += describe(input) + " ";
    return text;
}

// Decodes bytes that arrive in one read and then lets any wait run out, as
// the front-end does when no more bytes come.
std::vector<DecodedInput> decodeAll(std::string_view bytes) {
    // A new decoder for each call, so that a remembered press or held-back bytes from one case
    // cannot change the next.
    InputDecoder decoder;
    auto out = decoder.feed(bytes, t0);
    // One second is well past both kLoneEscapeWait and kSequenceWait, so whatever feed() held back
    // is settled here. "\xe2\x82", for example, yields its refusal from this call.
    auto rest = decoder.expire(t0 + 1s);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Shortens the tables. A vk of 0 stands for a character without a key code, a ch of 0 for a key
// without a character.
KeyEvent key(unsigned vk, char32_t ch, std::uint8_t mods = ModNone) { return {vk, ch, mods}; }

constexpr std::uint8_t S = ModShift, C = ModCtrl, A = ModAlt;

// The bytes are a std::string rather than a char pointer so that a case can hold a zero byte, as
// Ctrl+Space does with std::string(1, '\0').
struct KeyCase {
    const char* what;
    std::string bytes;
    std::vector<DecodedInput> expected;
};

// Compares whole vectors, so a missing, extra or misplaced event fails as surely as a wrong one.
// EXPECT_EQ rather than ASSERT_EQ lets the remaining cases run after a failure.
void check(const std::vector<KeyCase>& cases) {
    for (const auto& c : cases) {
        auto got = decodeAll(c.bytes);
        EXPECT_EQ(got, c.expected) << c.what << ": input \"" << visible(c.bytes) << "\"\n  got      " << describe(got)
                                   << "\n  expected " << describe(c.expected);
    }
}

// A Ctrl+letter byte is the letter's code less 0x40: 0x1a + 0x40 is 0x5a, 'Z'. The bytes 8, 9, 10
// and 13 would fit Ctrl+H, I, J and M by that rule, but are expected as Backspace, Tab, Ctrl+Enter
// and Enter, so those keys must be told apart first. DEL and BS both arrive as character 8.
TEST(InputDecoder, PlainBytesAndControls) {
    check({
        {"letter", "a", {key('A', 'a')}},
        {"capital letter is Shift", "Q", {key('Q', 'Q', S)}},
        {"digit", "7", {key('7', '7')}},
        {"punctuation has no key code", ";", {key(0, ';')}},
        {"space", " ", {key(VkSpace, ' ')}},
        {"Enter", "\r", {key(VkReturn, '\r')}},
        {"Ctrl+Enter sends a line feed", "\n", {key(VkReturn, '\n', C)}},
        {"Tab", "\t", {key(VkTab, '\t')}},
        {"Backspace as DEL", "\x7f", {key(VkBack, 8)}},
        {"Backspace as BS", "\x08", {key(VkBack, 8)}},
        {"Ctrl+A", "\x01", {key('A', 1, C)}},
        {"Ctrl+Z", "\x1a", {key('Z', 0x1a, C)}},
        {"Ctrl+Space", std::string(1, '\0'), {key(VkSpace, ' ', C)}},
        {"Ctrl+backslash", "\x1c", {key(0, 0x1c, C)}},
        {"several keys in one read", "ab\r", {key('A', 'a'), key('B', 'b'), key(VkReturn, '\r')}},
    });
}

// Some literals are split in two because a hex escape takes in all hex digits that follow: "\x1bf"
// would be a single escape too large for a char.
TEST(InputDecoder, AltForms) {
    // An Esc before another Esc is a key of its own and does not turn the following Up into
    // Alt+Up. In the last case the character is that of the control key: 'D' is 0x44, less 0x40
    // gives 4.
    check({
        {"Alt+letter",
         "\x1b"
         "f",
         {key('F', 'f', A)}},
        {"Alt+digit",
         "\x1b"
         "3",
         {key('3', '3', A)}},
        {"Alt+Space", "\x1b ", {key(VkSpace, ' ', A)}},
        {"Alt+Backspace", "\x1b\x7f", {key(VkBack, 8, A)}},
        {"Esc then a sequence", "\x1b\x1b[A", {key(VkEscape, 0x1b), key(VkUp, 0)}},
        {"Alt+accented letter", "\x1b\xc3\xa9", {key(0, 0xe9, A)}},
        // The fallbacks for terminals that cannot send the real keys.
        {"Alt+Enter stands for Shift+Enter", "\x1b\r", {key(VkReturn, '\r', S)}},
        {"Alt+Shift+letter stands for Ctrl+Shift+letter",
         "\x1b"
         "D",
         {key('D', 4, C | S)}},
    });
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is 1 + 1 +
// 4, Ctrl+Shift, and 9 is 1 + 8, Meta, which must come out as Alt.
TEST(InputDecoder, LegacyCursorEditingAndFunctionKeys) {
    // The numbers before "~" have gaps while the key codes run on: 15 is F5 but 17 is F6, and 21
    // is F10 but 23 is F11. Plain arithmetic on the number would give wrong keys. A dropped
    // sequence must be consumed up to its final byte and no further, which the "x" after 99~
    // shows.
    check({
        {"Up", "\x1b[A", {key(VkUp, 0)}},
        {"Down (application mode)", "\x1bOB", {key(VkDown, 0)}},
        {"Right", "\x1b[C", {key(VkRight, 0)}},
        {"Left", "\x1bOD", {key(VkLeft, 0)}},
        {"Shift+Up", "\x1b[1;2A", {key(VkUp, 0, S)}},
        {"Ctrl+Shift+Left", "\x1b[1;6D", {key(VkLeft, 0, S | C)}},
        {"Alt+Down", "\x1b[1;3B", {key(VkDown, 0, A)}},
        {"Meta counts as Alt", "\x1b[1;9C", {key(VkRight, 0, A)}},
        {"Home", "\x1b[H", {key(VkHome, 0)}},
        {"End", "\x1bOF", {key(VkEnd, 0)}},
        {"Home as 1~", "\x1b[1~", {key(VkHome, 0)}},
        {"End as 4~", "\x1b[4~", {key(VkEnd, 0)}},
        {"Home as 7~ (rxvt)", "\x1b[7~", {key(VkHome, 0)}},
        {"Shift+End", "\x1b[1;2F", {key(VkEnd, 0, S)}},
        {"Insert", "\x1b[2~", {key(VkInsert, 0)}},
        {"Delete", "\x1b[3~", {key(VkDelete, 0)}},
        {"Shift+Delete", "\x1b[3;2~", {key(VkDelete, 0, S)}},
        {"PgUp", "\x1b[5~", {key(VkPrior, 0)}},
        {"Ctrl+PgDn", "\x1b[6;5~", {key(VkNext, 0, C)}},
        {"F1", "\x1bOP", {key(VkF1, 0)}},
        {"F4", "\x1bOS", {key(VkF1 + 3, 0)}},
        {"Shift+F1", "\x1b[1;2P", {key(VkF1, 0, S)}},
        {"Ctrl+F3 as SS3 with a modifier", "\x1bO5R", {key(VkF1 + 2, 0, C)}},
        {"F1 as 11~", "\x1b[11~", {key(VkF1, 0)}},
        {"F5", "\x1b[15~", {key(VkF1 + 4, 0)}},
        {"F6", "\x1b[17~", {key(VkF1 + 5, 0)}},
        {"F10", "\x1b[21~", {key(VkF1 + 9, 0)}},
        {"F11", "\x1b[23~", {key(VkF1 + 10, 0)}},
        {"Shift+F12", "\x1b[24;2~", {key(VkF12, 0, S)}},
        {"Linux console F1", "\x1b[[A", {key(VkF1, 0)}},
        {"Linux console F5", "\x1b[[E", {key(VkF1 + 4, 0)}},
        {"Shift+Tab", "\x1b[Z", {key(VkTab, '\t', S)}},
        {"keypad Enter", "\x1bOM", {key(VkReturn, '\r')}},
        {"unknown sequence is dropped", "\x1b[99~x", {key('X', 'x')}},
        {"private reply is dropped", "\x1b[?1;2c", {}},
    });
}

// Both report forms must give the event the plain byte would give where there is one: Ctrl+Enter
// carries '\n', as the bare line feed does, and Alt+Enter still falls back to Shift+Enter.
// Ctrl+Shift+D is the same event whether the terminal reports code 68 or 100.
TEST(InputDecoder, ExtendedKeyReports) {
    // Two kinds of unusable code differ in result. 1071 is a typed character that Windows-1252
    // lacks, so it is refused and the user hears of it; 57399 is a private-use number for a key,
    // so it vanishes without an event. In "97:65;2:1" the parts after the colons must not disturb
    // the code 97 or the modifier 2.
    check({
        // tmux with extended-keys on sends CSI-u.
        {"Shift+Enter (CSI-u)", "\x1b[13;2u", {key(VkReturn, '\r', S)}},
        {"Ctrl+Shift+D (CSI-u)", "\x1b[68;6u", {key('D', 4, C | S)}},
        {"Ctrl+Shift+d lower-case code (CSI-u)", "\x1b[100;6u", {key('D', 4, C | S)}},
        {"Alt+letter (CSI-u)", "\x1b[120;3u", {key('X', 'x', A)}},
        {"Ctrl+Tab (CSI-u)", "\x1b[9;5u", {key(VkTab, 0, C)}},
        {"Shift+Space (CSI-u)", "\x1b[32;2u", {key(VkSpace, ' ', S)}},
        {"Esc (CSI-u)", "\x1b[27u", {key(VkEscape, 0x1b)}},
        {"Ctrl+Backspace (CSI-u)", "\x1b[127;5u", {key(VkBack, 0x7f, C)}},
        {"CSI-u with sub-parameters", "\x1b[97:65;2:1u", {key('A', 'A', S)}},
        {"CSI-u accented letter", "\x1b[233u", {key(0, 0xe9)}},
        {"CSI-u character outside the code page", "\x1b[1071u", {RefusedInput{}}},
        {"CSI-u private-use key", "\x1b[57399u", {}},
        // xterm with modifyOtherKeys sends ESC [ 27 ; m ; c ~.
        {"Shift+Enter (modifyOtherKeys)", "\x1b[27;2;13~", {key(VkReturn, '\r', S)}},
        {"Ctrl+Shift+D (modifyOtherKeys)", "\x1b[27;6;68~", {key('D', 4, C | S)}},
        {"Ctrl+Enter (modifyOtherKeys)", "\x1b[27;5;13~", {key(VkReturn, '\n', C)}},
        {"Alt+Enter (modifyOtherKeys) stands for Shift+Enter", "\x1b[27;3;13~", {key(VkReturn, '\r', S)}},
        {"Ctrl+1 (modifyOtherKeys)", "\x1b[27;5;49~", {key('1', 0, C)}},
        {"Shift+Tab (modifyOtherKeys)", "\x1b[27;2;9~", {key(VkTab, '\t', S)}},
    });
}

// The character in the event is the Windows-1252 byte, not the code point: U+20AC becomes 0x80.
// U+0085 must therefore be refused rather than passed on as 0x85, which is a printable character
// in that code page.
TEST(InputDecoder, TypedUtf8BecomesWindows1252OrIsRefused) {
    // A refusal counts for a whole character: the four bytes of the emoji give one RefusedInput. A
    // broken sequence gives up its lead byte but not the letter behind it, so "\xc3" and "a" yield
    // a refusal and then the key.
    check({
        {"e acute", "\xc3\xa9", {key(0, 0xe9)}},
        {"euro sign", "\xe2\x82\xac", {key(0, 0x80)}},
        {"left double quote", "\xe2\x80\x9c", {key(0, 0x93)}},
        {"no-break space", "\xc2\xa0", {key(0, 0xa0)}},
        {"Cyrillic letter is refused", "\xd0\xaf", {RefusedInput{}}},
        {"emoji is refused", "\xf0\x9f\x98\x80", {RefusedInput{}}},
        {"C1 control is refused", "\xc2\x85", {RefusedInput{}}},
        {"overlong form is refused", "\xc0\xa0", {RefusedInput{}}},
        {"stray continuation byte is refused",
         "\x80"
         "a",
         {RefusedInput{}, key('A', 'a')}},
        {"broken sequence then a letter",
         "\xc3"
         "a",
         {RefusedInput{}, key('A', 'a')}},
        {"cut short at the end", "\xe2\x82", {RefusedInput{}}},
    });
}

TEST(InputDecoder, TypedUtf8ArrivesAsItsCodePointInUtf8) {
    // Lives to the end of the test, so the split-read part below the table also runs in UTF-8
    // mode.
    kernel::ScopedAnsiCodePage utf8(kernel::AnsiCodePage::Utf8);
    check({
        {"e acute", "\xc3\xa9", {key(0, 0xe9)}},
        {"euro sign", "\xe2\x82\xac", {key(0, 0x20ac)}},
        {"Cyrillic letter", "\xd0\xaf", {key(0, 0x42f)}},
        {"CJK and emoji", "日🙂", {key(0, 0x65e5), key(0, 0x1f642)}},
        {"combining mark after its letter", "e\xcc\x81", {key('E', 'e'), key(0, 0x301)}},
        {"ASCII letters keep their keys", "aZ", {key('A', 'a'), key('Z', 'Z', S)}},
        {"C1 control is refused", "\xc2\x85", {RefusedInput{}}},
        {"invalid byte is refused", "\xff", {RefusedInput{}}},
        {"CSI-u character", "\x1b[1071u", {key(0, 0x42f)}},
    });
    // A character split across reads arrives once, whole.
    InputDecoder decoder;
    // The first two reads leave an unfinished character held back; the third completes U+1F600 and
    // brings an "x" in the same read. Collecting across reads shows that no part is delivered
    // early or twice.
    std::vector<DecodedInput> got;
    for (std::string_view part : {"\xf0", "\x9f\x98", "\x80x"}) {
        auto decoded = decoder.feed(part, t0);
        got.insert(got.end(), decoded.begin(), decoded.end());
    }
    EXPECT_EQ(got, (std::vector<DecodedInput>{key(0, 0x1f600), key('X', 'x')})) << describe(got);
}

// The SGR button number is a sum: the low two bits name the button, 4 is Shift, 16 Ctrl, 32 motion
// and 64 the wheel. So 22 is 16 + 4 + 2, Ctrl+Shift+right, and 81 is 64 + 16 + 1, wheel down with
// Ctrl. Positions count from 1 on the wire and from 0 in the event.
TEST(InputDecoder, MouseReports) {
    auto mouse = [](MouseAction action, MouseButton button, int col, int row, std::uint8_t mods = ModNone) {
        return MouseEvent{action, button, col, row, mods};
    };
    using MA = MouseAction;
    using MB = MouseButton;
    // In the X10 form each value is a byte with 32 added: 0x2a is 42, less 32 is column 10, thus 9
    // in the event. Its release code, 3, does not name the button, so the expected Right can come
    // only from the press before it; that is why both reports stand in one case.
    check({
        {"SGR left press at 0-based 9,4", "\x1b[<0;10;5M", {mouse(MA::Press, MB::Left, 9, 4)}},
        {"SGR left release", "\x1b[<0;10;5m", {mouse(MA::Release, MB::Left, 9, 4)}},
        {"SGR right press", "\x1b[<2;1;1M", {mouse(MA::Press, MB::Right, 0, 0)}},
        {"SGR middle press", "\x1b[<1;3;3M", {mouse(MA::Press, MB::Middle, 2, 2)}},
        {"SGR Shift+click", "\x1b[<4;5;6M", {mouse(MA::Press, MB::Left, 4, 5, S)}},
        {"SGR Ctrl+click", "\x1b[<16;5;6M", {mouse(MA::Press, MB::Left, 4, 5, C)}},
        {"SGR Ctrl+Shift+right click", "\x1b[<22;5;6M", {mouse(MA::Press, MB::Right, 4, 5, C | S)}},
        {"SGR drag", "\x1b[<32;7;2M", {mouse(MA::Move, MB::Left, 6, 1)}},
        {"SGR wheel up", "\x1b[<64;20;10M", {mouse(MA::WheelUp, MB::None, 19, 9)}},
        {"SGR wheel down with Ctrl", "\x1b[<81;20;10M", {mouse(MA::WheelDown, MB::None, 19, 9, C)}},
        {"SGR sideways wheel is dropped", "\x1b[<66;20;10M", {}},
        {"SGR beyond column 223", "\x1b[<0;300;40M", {mouse(MA::Press, MB::Left, 299, 39)}},
        {"X10 press", "\x1b[M\x20\x2a\x25", {mouse(MA::Press, MB::Left, 9, 4)}},
        {"X10 press and release",
         "\x1b[M\x22\x21\x21\x1b[M\x23\x21\x21",
         {mouse(MA::Press, MB::Right, 0, 0), mouse(MA::Release, MB::Right, 0, 0)}},
        {"X10 wheel down", "\x1b[M\x61\x21\x21", {mouse(MA::WheelDown, MB::None, 0, 0)}},
    });
}

// Focus reports (asked for with ?1004) come between keys without disturbing
// them; a CSI I or O with parameters is neither report nor key.
TEST(InputDecoder, FocusReports) {
    // ESC [ O is complete as it stands, whereas ESC O without the bracket begins a sequence that
    // needs one more byte. The last case keeps the two apart.
    check({
        {"focus in", "\x1b[I", {FocusEvent{true}}},
        {"focus out", "\x1b[O", {FocusEvent{false}}},
        {"out, then back, then a key", "\x1b[O\x1b[Ix", {FocusEvent{false}, FocusEvent{true}, key('X', 'x')}},
        {"between two keys", "a\x1b[Ib", {key('A', 'a'), FocusEvent{true}, key('B', 'b')}},
        {"with a parameter: dropped", "\x1b[1;5I\x1b[2O", {}},
        {"SS3 O is still F1's form", "\x1bOP", {key(VkF1, 0)}},
    });
}

// The time is measured from press to press, and the limit is inclusive: 500 ms still makes a
// double-click, 501 ms does not.
TEST(InputDecoder, DoubleClickByTiming) {
    const std::string press = "\x1b[<0;10;5M", release = "\x1b[<0;10;5m";
    struct Case {
        const char* what;
        std::string second;
        std::chrono::milliseconds after;
        MouseAction expected;
    };
    const Case cases[] = {
        {"quick second press on the same cell", press, 300ms, MouseAction::DoubleClick},
        {"at the limit", press, 500ms, MouseAction::DoubleClick},
        {"too slow", press, 501ms, MouseAction::Press},
        {"another cell", "\x1b[<0;11;5M", 100ms, MouseAction::Press},
        {"another button", "\x1b[<2;10;5M", 100ms, MouseAction::Press},
    };
    // The release in between must not clear the remembered press, or no second press could become
    // a double-click.
    for (const auto& c : cases) {
        InputDecoder decoder;
        decoder.feed(press, t0);
        decoder.feed(release, t0 + 50ms);
        auto got = decoder.feed(c.second, t0 + c.after);
        // ASSERT rather than EXPECT, because got[0] on an empty vector would be undefined
        // behaviour.
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(std::get<MouseEvent>(got[0]).action, c.expected)
            << c.what << ": input \"" << visible(c.second) << "\"";
    }

    // A third quick press starts a new click rather than another double-click.
    InputDecoder decoder;
    // The second press comes 100 ms after the first and is the double-click. The third is again
    // just 100 ms later on the same cell, so its plain Press shows that a double-click leaves no
    // press to pair with.
    decoder.feed(press + release, t0);
    decoder.feed(press + release, t0 + 100ms);
    auto third = decoder.feed(press, t0 + 200ms);
    EXPECT_EQ(std::get<MouseEvent>(third.at(0)).action, MouseAction::Press);
}

// Calling expire() too early must return nothing and keep the Esc held, since the call 1 ms later
// still has to deliver it. At exactly the deadline the key is due, and afterwards deadline() is
// empty, so a caller has nothing more to wait for.
TEST(InputDecoder, LoneEscapeWaitsAtMost25Milliseconds) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.feed("\x1b", t0).empty());
    ASSERT_TRUE(decoder.deadline().has_value());
    EXPECT_EQ(*decoder.deadline(), t0 + 25ms);
    EXPECT_TRUE(decoder.expire(t0 + 24ms).empty()) << "too early";
    EXPECT_EQ(decoder.expire(t0 + 25ms), std::vector<DecodedInput>{key(VkEscape, 0x1b)});
    EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(InputDecoder, SequencesSplitAcrossReads) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;  // each read 1 ms after the one before
        std::vector<DecodedInput> expected;
    };
    // The cuts fall at awkward places: after the Esc itself, inside a number ("1" and "0" must
    // join to column 10), inside a UTF-8 character and among the three raw bytes of an X10 report.
    const Case cases[] = {
        {"Esc, then the rest of a cursor key", {"\x1b", "[A"}, {key(VkUp, 0)}},
        {"CSI-u in three pieces", {"\x1b[", "13;", "2u"}, {key(VkReturn, '\r', S)}},
        {"mouse report split", {"\x1b[<0;1", "0;5M"}, {MouseEvent{MouseAction::Press, MouseButton::Left, 9, 4, 0}}},
        {"UTF-8 split", {"\xc3", "\xa9"}, {key(0, 0xe9)}},
        {"X10 report split", {"\x1b[M\x20", "\x2a\x25"}, {MouseEvent{MouseAction::Press, MouseButton::Left, 9, 4, 0}}},
    };
    for (const auto& c : cases) {
        InputDecoder decoder;
        std::vector<DecodedInput> got;
        auto when = t0;
        for (const auto& read : c.reads) {
            auto part = decoder.feed(read, when);
            got.insert(got.end(), part.begin(), part.end());
            // A step of 1 ms keeps all reads well inside the 25 ms wait, and expire() is not
            // called, so the events must come from feed() alone.
            when += 1ms;
        }
        EXPECT_EQ(got, c.expected) << c.what << "\n  got      " << describe(got) << "\n  expected "
                                   << describe(c.expected);
        // A completed sequence must leave nothing held, or the caller would set a timer for input
        // it has already received.
        EXPECT_FALSE(decoder.deadline().has_value()) << c.what;
    }
}

// What expire() makes of a cut-off sequence depends on how far it got: ESC [ can still be Alt+[,
// but once a parameter has arrived it is no key and is dropped.
TEST(InputDecoder, SequenceCutShortForGood) {
    check({
        {"ESC [ alone is Alt+[", "\x1b[", {key(0, '[', A)}},
        {"a begun sequence that never ends is dropped", "\x1b[1;", {}},
        {"a control byte inside a sequence ends it and counts as typed", "\x1b[12\x01", {key('A', 1, C)}},
    });

    // A sequence that never ends cannot hold the input back forever.
    InputDecoder decoder;
    // The 100 digits have no final byte, yet feed() itself gives them up: nothing is held
    // afterwards, without any call of expire(). The "a" that follows is then a key of its own and
    // not the end of the sequence.
    EXPECT_TRUE(decoder.feed("\x1b[" + std::string(100, '1'), t0).empty());
    EXPECT_FALSE(decoder.deadline().has_value());
    auto got = decoder.feed("a", t0 + 1ms);
    EXPECT_EQ(got, std::vector<DecodedInput>{key('A', 'a')}) << describe(got);
}

}  // namespace
}  // namespace platform::term
