#include "platform/kernel/global_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/kernel/handle_table.h"

namespace {

// A block larger than this is refused, as a real heap would refuse it,
// rather than letting a wrong size take all the host's memory.
constexpr DWORD kLargestBlock = 64u * 1024u * 1024u;

struct Block {
    std::unique_ptr<char[]> data;
    DWORD size = 0;
    UINT flags = 0;
    int locks = 0;
};

using Heap = platform::HandleTable<Block, HGLOBAL, 0x1000, 0xFFF0>;

Heap& heap() {
    static Heap h;
    return h;
}

Block* find(HGLOBAL handle) { return heap().find(handle); }

HGLOBAL allocate(UINT flags, DWORD bytes) {
    if (bytes > kLargestBlock)
        return 0;
    auto& h = heap();
    if (h.size() >= 0xE000)
        return 0;
    Block block;
    block.data.reset(new (std::nothrow) char[bytes ? bytes : 1]);
    if (!block.data)
        return 0;
    if (flags & GMEM_ZEROINIT)
        std::memset(block.data.get(), 0, bytes ? bytes : 1);
    block.size = bytes;
    block.flags = flags;
    return h.add(std::move(block));
}

HGLOBAL reallocate(HGLOBAL handle, DWORD bytes, UINT flags) {
    Block* block = find(handle);
    if (!block)
        return 0;
    if (flags & GMEM_MODIFY) {
        block->flags =
            (block->flags & ~(GMEM_MOVEABLE | GMEM_DISCARDABLE)) | (flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE));
        return handle;
    }
    if (bytes > kLargestBlock)
        return 0;
    std::unique_ptr<char[]> data(new (std::nothrow) char[bytes ? bytes : 1]);
    if (!data)
        return 0;
    std::memcpy(data.get(), block->data.get(), std::min(bytes, block->size));
    if (bytes > block->size && (flags & GMEM_ZEROINIT))
        std::memset(data.get() + block->size, 0, bytes - block->size);
    block->data = std::move(data);
    block->size = bytes;
    return handle;
}

// Local blocks live in the same heap, under the same numbers.
HGLOBAL asGlobal(HLOCAL block) { return HGLOBAL(block.value()); }
HLOCAL asLocal(HGLOBAL block) { return HLOCAL(block.value()); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return allocate(flags, bytes); }

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags) { return reallocate(block, bytes, flags); }

LPVOID GlobalLock(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block)
        return FALSE;
    if (block->locks > 0)
        --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

DWORD GlobalCompact(DWORD /*minFree*/) { return kLargestBlock; }

HGLOBAL GlobalFree(HGLOBAL handle) { return heap().erase(handle) ? 0 : handle; }

DWORD GlobalSize(HGLOBAL handle) {
    Block* block = find(handle);
    return block ? block->size : 0;
}

UINT GlobalFlags(HGLOBAL handle) {
    Block* block = find(handle);
    if (!block)
        return 0;
    return (block->flags & (GMEM_DISCARDABLE | GMEM_SHARE)) | static_cast<UINT>(std::min(block->locks, 0xFF));
}

HGLOBAL GlobalHandle(LPCSTR address) {
    for (auto& [handle, block] : heap())
        if (block.data.get() == address)
            return handle;
    return 0;
}

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    if (bytes > 0xFFFF)
        return 0;
    return asLocal(allocate(flags, bytes));
}

HLOCAL LocalReAlloc(HLOCAL block, UINT bytes, UINT flags) {
    if (bytes > 0xFFFF)
        return 0;
    return asLocal(reallocate(asGlobal(block), bytes, flags));
}

LPSTR LocalLock(HLOCAL block) { return static_cast<LPSTR>(GlobalLock(asGlobal(block))); }
BOOL LocalUnlock(HLOCAL block) { return GlobalUnlock(asGlobal(block)); }
HLOCAL LocalFree(HLOCAL block) { return asLocal(GlobalFree(asGlobal(block))); }
UINT LocalSize(HLOCAL block) { return GlobalSize(asGlobal(block)); }
