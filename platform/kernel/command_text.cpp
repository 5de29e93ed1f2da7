#include "platform/kernel/command_text.h"

#include <algorithm>

void CommandText::insert(std::string_view text, CommandSpanKind kind) {
    if (text.empty())
        return;
    m_spans.push_back({kind, m_text.size(), m_text.size() + text.size()});
    m_text.append(text);
}

void CommandText::append(const CommandText& other) {
    std::size_t offset = m_text.size();
    m_text += other.m_text;
    for (CommandSpan span : other.m_spans) {
        span.begin += offset;
        span.end += offset;
        m_spans.push_back(span);
    }
}

void CommandText::prepend(std::string_view text) {
    m_text.insert(0, text);
    for (CommandSpan& span : m_spans) {
        span.begin += text.size();
        span.end += text.size();
    }
}

void CommandText::truncate(std::size_t length) {
    if (length >= m_text.size())
        return;
    m_text.resize(length);
    std::erase_if(m_spans, [&](const CommandSpan& span) { return span.begin >= length; });
    for (CommandSpan& span : m_spans)
        span.end = std::min(span.end, length);
}

void CommandText::clear() {
    m_text.clear();
    m_spans.clear();
}
