#include "platform/user/controls/button.h"
#include "platform/user/controls/combo_box.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/list_box.h"
#include "platform/user/controls/static.h"
#include "platform/user/window_support.h"

namespace platform {

void registerControlClasses() {
    controls::registerStaticClass();
    controls::registerButtonClass();
    controls::registerEditClass();
    controls::registerListBoxClass();
    controls::registerComboBoxClass();
}

}  // namespace platform
