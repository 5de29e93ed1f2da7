// Control ids of the installer's dialog "PVINSTAL".
#pragma once

constexpr int IDC_HOMETEXT = 100;
constexpr int IDC_RECOMMEND1 = 102;
constexpr int IDC_RECOMMEND2 = 103;
constexpr int IDC_RECOMMEND3 = 104;
constexpr int IDC_RECOMMEND4 = 105;
constexpr int IDC_RECOMMEND5 = 106;
constexpr int IDC_CANCEL = 109;
constexpr int IDC_PROCEED = 110;
constexpr int IDC_DESTDIR = 111;
constexpr int IDC_SHELLTEXT1 = 112;
constexpr int IDC_SHELLBOX = 113;
constexpr int IDC_SHELLTEXT2 = 114;
constexpr int IDC_SHELLTEXT3 = 115;
constexpr int IDC_SHELLTEXT4 = 116;
constexpr int IDC_DIVIDER = 117;

// The longest destination directory the edit field takes.
constexpr int MaxDestDir = 66;
