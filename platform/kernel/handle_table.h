// A table of objects named by 16-bit handles, handed out the way the
// modules' own tables did: the next handle counts up by `Step` from `First`,
// goes back to `First` once it has passed `Last`, and skips every handle
// still in use. The table owns its objects; a pointer from find() stays
// good until that handle is erased or the table is cleared.
#pragma once

#include <cstddef>
#include <map>
#include <utility>

#include "platform/types.h"

namespace platform {

template <typename Object, typename Handle, WORD First, WORD Last, WORD Step = 1>
class HandleTable {
public:
    Object* find(Handle handle) {
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : &it->second;
    }

    // The handle of the added object, or 0 when every handle is in use.
    Handle add(Object object) {
        for (int tries = 0; tries < 0x10000; ++tries) {
            Handle handle(m_next);
            m_next = static_cast<WORD>(m_next >= Last ? First : m_next + Step);
            if (!m_objects.count(handle)) {
                m_objects.emplace(handle, std::move(object));
                return handle;
            }
        }
        return 0;
    }

    bool erase(Handle handle) { return m_objects.erase(handle) != 0; }

    // Forgets every object and starts the handles again from `First`.
    void clear() {
        m_objects.clear();
        m_next = First;
    }

    std::size_t size() const { return m_objects.size(); }
    auto begin() { return m_objects.begin(); }
    auto end() { return m_objects.end(); }

private:
    std::map<Handle, Object> m_objects;
    WORD m_next = First;
};

}  // namespace platform
