#include "platform/comm/comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/comm/port_lock.h"
#include "platform/dos/ini_text.h"
#include "platform/text_case.h"

namespace {

using platform::comm::PortLock;
using platform::dos::system_ini_value;

struct Port {
    int fd = -1;
    termios saved{};
    std::string device;  // the device as its real path
    PortLock lock;
};

std::vector<std::optional<Port>>& ports() {
    static std::vector<std::optional<Port>> table;
    return table;
}

Port* portOf(int id) {
    auto& table = ports();
    if (id < 0 || static_cast<std::size_t>(id) >= table.size() || !table[static_cast<std::size_t>(id)])
        return nullptr;
    return &*table[static_cast<std::size_t>(id)];
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// "COM3" (any case, a colon allowed after it) gives 3; 0 for anything else.
int portNumber(std::string_view name) {
    std::string text = platform::text::upperAscii(trimmed(name));
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    if (text.size() < 4 || text.compare(0, 3, "COM") != 0)
        return 0;
    int number = 0;
    for (std::size_t i = 3; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || number > 99)
            return 0;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

std::string deviceFor(int number) {
    if (auto mapped = system_ini_value("Ports", "COM" + std::to_string(number))) {
        std::string device = trimmed(*mapped);
        if (!device.empty())
            return device;
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}

std::string lockDirectory() {
    if (auto configured = system_ini_value("Ports", "LockDirectory")) {
        std::string dir = trimmed(*configured);
        if (!dir.empty())
            return access(dir.c_str(), W_OK) == 0 ? dir : std::string();
    }
    for (const char* dir : {"/run/lock", "/var/lock"})
        if (access(dir, W_OK) == 0)
            return dir;
    return {};
}

// LCK..ttyS0 for /dev/ttyS0, LCK..pts_3 for /dev/pts/3.
std::string lockName(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    for (char& c : name)
        if (c == '/')
            c = '_';
    return "LCK.." + name;
}

// The lock file of `device`; nothing when the port cannot be locked. Where no
// lock directory can be written, flock alone guards the port.
std::optional<PortLock> lockPort(const std::string& device) {
    const std::string dir = lockDirectory();
    if (dir.empty())
        return PortLock();
    return PortLock::take(dir, lockName(device));
}

std::optional<speed_t> speedFor(UINT baud) {
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return std::nullopt;
    }
}

// Waits up to two seconds for what was written to leave, so that a last
// command (a modem's hang-up) is not cut off, and never longer.
void drainBriefly(int fd) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int pending = 0;
    while (ioctl(fd, TIOCOUTQ, &pending) == 0 && pending > 0 && std::chrono::steady_clock::now() < until)
        poll(nullptr, 0, 10);
}

std::vector<std::string> definitionFields(std::string_view text) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == '\t' || c == ':') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

bool allDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

int BuildCommDCB(LPCSTR definition, DCB* dcb) {
    if (!definition || !dcb)
        return -1;
    const std::vector<std::string> fields = definitionFields(definition);
    // COMn, the speed, then parity, data bits and stop bits, each optional.
    if (fields.size() < 2 || portNumber(fields[0]) == 0 || !allDigits(fields[1]) || fields[1].size() > 6)
        return -1;
    DCB result;
    result.Id = portNumber(fields[0]);
    result.BaudRate = static_cast<UINT>(std::atoi(fields[1].c_str()));
    if (!speedFor(result.BaudRate))
        return -1;
    if (fields.size() > 2) {
        const std::string parity = platform::text::upperAscii(fields[2]);
        switch (parity.size() == 1 ? parity[0] : '?') {
        case 'N': result.Parity = NOPARITY; break;
        case 'O': result.Parity = ODDPARITY; break;
        case 'E': result.Parity = EVENPARITY; break;
        case 'M': result.Parity = MARKPARITY; break;
        case 'S': result.Parity = SPACEPARITY; break;
        default: return -1;
        }
    }
    if (fields.size() > 3) {
        if (!allDigits(fields[3]) || fields[3].size() != 1 || fields[3][0] < '5' || fields[3][0] > '8')
            return -1;
        result.ByteSize = static_cast<BYTE>(fields[3][0] - '0');
    }
    if (fields.size() > 4) {
        if (fields[4] == "1")
            result.StopBits = ONESTOPBIT;
        else if (fields[4] == "1.5")
            result.StopBits = ONE5STOPBITS;
        else if (fields[4] == "2")
            result.StopBits = TWOSTOPBITS;
        else
            return -1;
    }
    if (fields.size() > 5)
        return -1;
    *dcb = result;
    return 0;
}

int OpenComm(LPCSTR port, UINT, UINT) {
    const int number = port ? portNumber(port) : 0;
    if (number == 0)
        return IE_BADID;
    std::string device = deviceFor(number);
    if (char* real = realpath(device.c_str(), nullptr)) {
        device = real;
        std::free(real);
    } else {
        return IE_BADID;
    }
    for (const auto& open : ports())
        if (open && open->device == device)
            return IE_OPEN;
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENXIO ? IE_BADID : IE_HARDWARE;
    Port opened;
    opened.fd = fd;
    opened.device = device;
    if (!isatty(fd) || tcgetattr(fd, &opened.saved) != 0) {
        close(fd);
        return IE_HARDWARE;
    }
    std::optional<PortLock> lock;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !(lock = lockPort(device))) {
        close(fd);
        return IE_OPEN;
    }
    opened.lock = std::move(*lock);
    auto& table = ports();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i] = std::move(opened);
            return static_cast<int>(i);
        }
    table.push_back(std::move(opened));
    return static_cast<int>(table.size() - 1);
}

int SetCommState(const DCB* dcb) {
    Port* port = dcb ? portOf(dcb->Id) : nullptr;
    if (!port)
        return IE_NOPEN;
    const std::optional<speed_t> speed = speedFor(dcb->BaudRate);
    if (!speed)
        return IE_BAUDRATE;
    if (dcb->ByteSize < 5 || dcb->ByteSize > 8)
        return IE_BYTESIZE;
    termios t = port->saved;
    cfmakeraw(&t);
    cfsetispeed(&t, *speed);
    cfsetospeed(&t, *speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    t.c_cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[dcb->ByteSize - 5] | CLOCAL | CREAD;
    switch (dcb->Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
#ifdef CMSPAR
    case MARKPARITY: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
#endif
    default: break;
    }
    if (dcb->StopBits != ONESTOPBIT)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (dcb->fOutX)
        t.c_iflag |= IXON;
    if (dcb->fInX)
        t.c_iflag |= IXOFF;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(port->fd, TCSANOW, &t) != 0)
        return IE_HARDWARE;
    // A pty has no modem lines; a real port raises or drops DTR as asked.
    int dtr = TIOCM_DTR;
    ioctl(port->fd, dcb->fDtrDisable ? TIOCMBIC : TIOCMBIS, &dtr);
    return 0;
}

int WriteComm(int id, LPCSTR bytes, int count) {
    Port* port = portOf(id);
    if (!port || !bytes || count < 0)
        return -1;
    int written = 0;
    while (written < count) {
        const ssize_t put = write(port->fd, bytes + written, static_cast<std::size_t>(count - written));
        if (put > 0) {
            written += static_cast<int>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && errno == EAGAIN) {
            // A line held back by flow control gets two seconds to move.
            pollfd p{port->fd, POLLOUT, 0};
            if (poll(&p, 1, 2000) > 0 && (p.revents & POLLOUT))
                continue;
        }
        return -written;
    }
    return written;
}

int ReadComm(int id, LPSTR buffer, int count) {
    Port* port = portOf(id);
    if (!port || !buffer || count < 0)
        return -1;
    for (;;) {
        const ssize_t got = read(port->fd, buffer, static_cast<std::size_t>(count));
        if (got >= 0)
            return static_cast<int>(got);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN ? 0 : -1;
    }
}

int CloseComm(int id) {
    Port* port = portOf(id);
    if (!port)
        return IE_NOPEN;
    drainBriefly(port->fd);
    tcsetattr(port->fd, TCSANOW, &port->saved);
    port->lock.release();
    close(port->fd);
    ports()[static_cast<std::size_t>(id)].reset();
    return 0;
}

BOOL WaitCommInput(int id, DWORD milliseconds) {
    Port* port = portOf(id);
    if (!port)
        return FALSE;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{port->fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready > 0)
            return (p.revents & POLLIN) ? TRUE : FALSE;
        if (ready == 0 || errno != EINTR)
            return FALSE;
    }
}

UINT GetCommDialTimeout() {
    if (auto value = system_ini_value("Ports", "DialTimeout")) {
        const int seconds = std::atoi(trimmed(*value).c_str());
        if (seconds > 0)
            return static_cast<UINT>(seconds);
    }
    return 30;
}
