// The dialog builder.
#include "config/dialogs.h"

#include "config/config_layout.h"
#include "platform/progress.h"

using namespace platform;

// Picks the layout description that belongs to a dialog number and hands it to createDialog,
// keeping layout apart from creation.
DialogHandle buildDialog(int number, const std::string& caption) {
    switch (number) {
    case 8:
        return createDialog(progressDialogSpec(caption));
    case 4:
        return createDialog(configDialogSpec());
    default:
        return 0;
    }
}
