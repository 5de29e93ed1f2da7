// A directory that its owner may not read stops everybody but root; for the
// length of a scope the calling thread gives up the capabilities that let
// root read and change any file, so that it meets such a directory as
// anybody else would. Capabilities belong to one thread: make and drop the
// scope on the thread that should meet the directory (a harnessed
// program's, through Harness::call).
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class WithoutRootsPowers {
public:
    WithoutRootsPowers() {
        if (geteuid() != 0) {
            m_ok = true;
            return;
        }
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_ok = syscall(SYS_capset, &m_header, lowered) == 0;
        m_lowered = m_ok;
    }
    ~WithoutRootsPowers() {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutRootsPowers(const WithoutRootsPowers&) = delete;
    WithoutRootsPowers& operator=(const WithoutRootsPowers&) = delete;

    // Whether the thread now meets permissions as an ordinary user would.
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
    bool m_lowered = false;
};
