#include "platform/user/front_end.h"

namespace platform {

namespace {
FrontEnd* g_frontEnd = nullptr;
}  // namespace

FrontEnd* currentFrontEnd() { return g_frontEnd; }
void setCurrentFrontEnd(FrontEnd* frontEnd) { g_frontEnd = frontEnd; }

}  // namespace platform
