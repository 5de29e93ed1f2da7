// The result of an OS call inside the layer: a value, or the error that the
// flat API reports.
//
// Every part of the layer (DOS file services, KERNEL, USER) returns a Result
// from the functions that can fail and passes a failure up unchanged; only
// the flat Windows-style entry points turn it into the Windows answer (-1
// with an error code, NULL, FALSE, a WinExec code below 32). The code is a
// DOS error code, the numbers DOS and WinExec report (2 file not found,
// 5 access denied and so on); `host` keeps the errno behind it for the log.
#pragma once

#include <utility>
#include <variant>

namespace platform {

struct Error {
    int code = 0;  // a DOS_ERROR_* code
    int host = 0;  // the errno behind it, 0 when there is none
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(error) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    Error error() const { return ok() ? Error{} : std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

struct Ok {};
using Status = Result<Ok>;

inline Status ok_status() { return Status(Ok{}); }

}  // namespace platform
