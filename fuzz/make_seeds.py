#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/NAME/) from the cases
the unit tests use and the default files. The corpora are committed; run this
again only to start them afresh (the inputs of found faults are added by hand,
as crash-*.bin)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
A0, AD = b"\xa0", b"\xad"


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


SMALL_INI = b"[Drives]\r\nD = /tmp\r\n; a comment\r\n[Palvern]\nLeft=  \"quoted\"  \nNumber=-12x\n  [ spaced ]  \nk=v\n"
SEEDS = {
    "ini_text": [read("resources/defaults/WIN.INI"), SMALL_INI + b"\0Palvern\0Left\0new value",
                 b"[a]\nx=1\n[A]\nx=2\0a\0x\0"],
    "profile": [read("resources/defaults/PALVERN.INI"), read("resources/defaults/WIN.INI"),
                SMALL_INI + b"\0Palvern\0Number\0 42 ", b"no section\nkey=value\0new\0k\0v"],
    "brace_fields": [b"{&Notepad}{C:\\WINDOWS}{NOTEPAD.EXE}{}{MAXIMIZE}\n", b"{   }{ a b }", b"{one}\r{two}",
                     b"{abc{def}", b"{abc", b"{" + b"x" * 300 + b"}{next}", b"{Edit}{C:\\}{EDIT.EXE}{-x !}{MAXIMIZE}",
                     b"{About}{}{}{}{ABOUT}", b"-+$Name", b"{ }{a{b}{c"],
    "autoexec": [b"[AUTOEXEC]\n{Clock}{}{CLOCK.EXE}{}{ICON}\n{Just a name}\n{Calc}{}{CALC.EXE}",
                 b"  [autoexec]\n  {Edit} {} {NOTEPAD.EXE} {X.TXT} {fullscreen}\r\n{Reload}{}{}{}{RELOAD}",
                 b"{Only switches}{}{}{-x}{}\n[AutoExec] ; more\n ;A.EXE\t;;B.EXE  C.EXE;"],
    "list_line": [A0 + b"readme       " + b"       0  01/01/90  12:15.58a  RHS.A",
                  b" A.B             <Dir>  04/07/93  09:05.30a  ...D.",
                  b"  <Volume> MY_DISK      ", AD + b"[-A-] Floppy" + AD + b"[=C=] Fixed    12.34",
                  A0 + b"big.iso      5242880K  01/02/20  03:04.06a  ....A" + A0 + b"abcdefgh.txt      12  01/01/90  12:15.58a  ....A"],
    "wildcard": [b"readme.txt\0*.TXT", b"ABC.DOC\0A*.D*", b"AB.C\0AB?C", b"A.B\0A.B.", b"\xe9T\xc9\0\xc9T\xe9",
                 b"A\0A.."],
    "setdate": [b"12/31/99\00023:59", b"2/29/00\0000:00", b"13-1-80\0001", b"4/31/93\00024:00", b"1.2.3\0x:y"],
    "command_split": [b"copy a.txt  b:, c:\\x ;;d", b"find \"two words\" rest of it", b"find \"no end",
                      b"where \"a b\"c", b"md x ,; ", b"   cd   ..  "],
    # The first byte sets the pieces: 0x40 lets the time run out between them.
    "input_decoder": [b"\x3f\x1b[1;5A\x1b[27;5;9~\x1b[97;6u\x1b[<0;10;5M\x1b[<0;10;5m\x1b[I\x1b[O",
                      b"\x40\x1b\x1b[A\x1b\xc3\xa9\x1b\r\x1bOP\x1b[1;2P\x1b[M !!abc\xe2\x82\xac\xf0\x9f\x98\x80",
                      b"\x00\x1b[3;2~\x1b[6;5~\x1b[<64;1;1M\x1b[200~x\x1b[201~\x7f\x08\t\x01"],
    "help_file": [b"@help Tiny\n@; a comment\n@topic index Index\nSee [[keys]] and [[keys|the keys]].\n"
                  b"@topic keys Keys and mouse\n@@ at the start\n\\[[ not a link\n\ttab\there   \n",
                  b"@help Bad\ntext before\n@topic a A\n[[missing]]\n", b"@help X\r\n@topic a A\r\n[[a|unclosed\r\n"],
    # The queue stored before, then name, instance, flags and options of
    # each destination, all separated by NUL bytes.
    "queue_choices": [b"beta\0alpha\0\0\x01\0media=iso_a4_210x297mm\nprinter-info=Office\0alpha\0duplex\0\0sides=two-sided"
                      b"\0beta\0\0\0printer-is-accepting-jobs=false",
                      b"q" * 300 + b"\0" + b"q" * 300 + b"\0\0\x01\0media=" + b"m" * 300 + b"\0\0\0\x01\0",
                      b"  blank ends \0'quoted'\0\0\0\0\"x\"\0\0\x01\0media\0two\nlines\0\0\0=no key",
                      b"gone\0a&b (default)\0\0\0\0a&b\0\0\x01\0\0a&b\0\0\0"],
    "dos_paths": [b"C:\\WORK\\README.TXT\0readme.txt\0README.TXT\0a very long name.text",
                  b"\\PROGRA~1\\..\\..\\WORK\\SUB\0..\\..\0D:\\X\0C:WORK",
                  b"CON\0clock$.txt\0~abc\0-dash\0\xc3\x84\xc3\x96\xc3\x9c.dir\0.hidden\0a.b.c.d"],
}


def main():
    for name, seeds in SEEDS.items():
        folder = os.path.join(HERE, "corpus", name)
        os.makedirs(folder, exist_ok=True)
        for number, seed in enumerate(seeds, 1):
            with open(os.path.join(folder, f"seed-{number}.bin"), "wb") as f:
                f.write(seed)


if __name__ == "__main__":
    main()
