// Global and local memory blocks, as 16-bit programs allocate them.
//
// A block is a handle; GlobalLock gives its address and counts the lock,
// GlobalUnlock counts it down. Blocks never move here, so a moveable block
// keeps its address while it is unlocked, but programs still lock before use.
// A handle of 0 or one already freed is refused by every call (NULL, 0 or
// FALSE), never a crash. The clipboard takes ownership of the blocks given to
// SetClipboardData.
#pragma once

#include "platform/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_NOCOMPACT = 0x0010;
constexpr UINT LMEM_NODISCARD = 0x0020;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LMEM_MODIFY = 0x0080;
constexpr UINT LMEM_DISCARDABLE = 0x0F00;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);  // 0 when the size cannot be had
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);   // TRUE while it is still locked
HGLOBAL GlobalFree(HGLOBAL block);  // 0 on success, the handle when it cannot be freed
DWORD GlobalSize(HGLOBAL block);
UINT GlobalFlags(HGLOBAL block);
HGLOBAL GlobalHandle(LPCSTR address);
// Blocks never move here, so there is nothing to compact: the result is the
// largest block GlobalAlloc would hand out, whatever `minFree` asks.
DWORD GlobalCompact(DWORD minFree);

HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL block, UINT bytes, UINT flags);
LPSTR LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);
UINT LocalSize(HLOCAL block);
