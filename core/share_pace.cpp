/*
 * Adapts the step size to measured times and counts a walk's entries against it.
 */
#include "core/share_pace.h"

#include <algorithm>

#include "platform/api.h"

void SharePace::took(DWORD milliseconds) {
    if (milliseconds <= kQuickMs)
        m_step = std::min(m_step * 2, m_most);
    else if (milliseconds > kSlowMs)
        m_step = std::max(m_step / 2, m_least);
}

bool WalkPace::entryDone() {
    if (++m_entries < m_pace.step())
        return false;
    // Without an earlier round there is no time to judge, so the step stays 1.
    if (m_servedAt)
        m_pace.took(GetTickCount() - *m_servedAt);
    m_entries = 0;
    return true;
}

void WalkPace::served() { m_servedAt = GetTickCount(); }
