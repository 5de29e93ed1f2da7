#include "platform/printer/print_libraries.h"

#include <dlfcn.h>

namespace platform::printer {

namespace {

// The sonames of the run-time packages, never a path: the system's loader
// finds them where it finds every other library of the program.
constexpr const char* kCairo = "libcairo.so.2";
constexpr const char* kFontconfig = "libfontconfig.so.1";
constexpr const char* kCups = "libcups.so.2";

struct Opened {
    PrintLibraries calls;
    bool open = false;
    std::string failure;
};

template <typename Pointer>
bool bind(void* library, const char* soname, const char* name, Pointer& pointer, std::string& failure) {
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    if (!pointer && failure.empty())
        failure = std::string(soname) + " has no " + name;
    return pointer != nullptr;
}

void* openLibrary(const char* soname, std::string& failure) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library && failure.empty()) {
        const char* why = dlerror();
        failure = why ? why : std::string(soname) + " cannot be opened";
    }
    return library;
}

Opened openAll() {
    Opened opened;
    void* cairo = openLibrary(kCairo, opened.failure);
    void* fontconfig = openLibrary(kFontconfig, opened.failure);
    void* cups = openLibrary(kCups, opened.failure);
    if (!cairo || !fontconfig || !cups)
        return opened;
    bool all = true;
    PrintLibraries& c = opened.calls;
#define PALVERN_BIND(library, soname, name) all = bind(library, soname, #name, c.name, opened.failure) && all;
#define PALVERN_BIND_CAIRO(name) PALVERN_BIND(cairo, kCairo, name)
#define PALVERN_BIND_FONTCONFIG(name) PALVERN_BIND(fontconfig, kFontconfig, name)
#define PALVERN_BIND_CUPS(name) PALVERN_BIND(cups, kCups, name)
    PALVERN_CAIRO_CALLS(PALVERN_BIND_CAIRO)
    PALVERN_FONTCONFIG_CALLS(PALVERN_BIND_FONTCONFIG)
    PALVERN_CUPS_CALLS(PALVERN_BIND_CUPS)
#undef PALVERN_BIND_CAIRO
#undef PALVERN_BIND_FONTCONFIG
#undef PALVERN_BIND_CUPS
#undef PALVERN_BIND
    opened.open = all;
    return opened;
}

const Opened& opened() {
    static const Opened libraries = openAll();
    return libraries;
}

}  // namespace

bool printLibrariesOpen() { return opened().open; }

const std::string& printLibrariesFailure() { return opened().failure; }

const PrintLibraries& libraries() { return opened().calls; }

}  // namespace platform::printer
