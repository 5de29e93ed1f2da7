// The result of an OS call inside the layer: a value, or the DOS error code
// that the flat API reports, with the host errno behind it where there was
// one.
#pragma once

#include <utility>
#include <variant>

namespace platform::dos {

struct Error {
    int code = 0;   // a DOS_ERROR_* code
    int host = 0;   // the errno behind it, 0 when there is none
};

// A DOS error code for a host errno, as the given operation meets it.
int error_from_errno(int host);

inline Error host_error(int host) { return Error{error_from_errno(host), host}; }

template<typename T>
class Result {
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

}  // namespace platform::dos
