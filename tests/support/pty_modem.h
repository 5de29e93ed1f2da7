// A modem for the tests: a pty pair whose slave stands for the serial
// device. A thread reads what the program writes to it and, while answering
// is on, replies "OK" to every command that a carriage return ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class PtyModem {
public:
    PtyModem() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        if (const char* name = ptsname(m_master))
            m_slave = name;
        m_thread = std::thread([this] { serve(); });
    }
    ~PtyModem() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            close(m_master);
    }
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    bool ready() const { return !m_slave.empty(); }
    const std::string& slavePath() const { return m_slave; }
    void setAnswering(bool answering) { m_answering = answering; }

    std::string received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // Polls until the program has written `text`; false at the deadline.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (received().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            poll(nullptr, 0, 5);
        }
        return true;
    }
    // Bytes as the modem would send them.
    void send(const std::string& bytes) {
        if (write(m_master, bytes.data(), bytes.size()) < 0) {
        }
    }

private:
    void serve() {
        std::string command;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
                // With no slave open the master reports a hang-up: wait for one.
                if (p.revents & (POLLHUP | POLLERR))
                    poll(nullptr, 0, 5);
                continue;
            }
            char buffer[256];
            const ssize_t got = read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            for (ssize_t i = 0; i < got; ++i) {
                m_received += buffer[i];
                if (buffer[i] != '\r')
                    continue;
                if (m_answering)
                    send("\r\nOK\r\n");
            }
        }
    }

    int m_master = -1;
    std::string m_slave;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answering{true};
    mutable std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};
