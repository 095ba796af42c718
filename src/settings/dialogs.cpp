// The dialog builder and the progress window's description.
#include "settings/dialogs.h"

#include "settings/config_dialog.h"

using namespace platform;

DialogSpec progressDialogSpec(const std::string& caption) {
    int screenW, screenH;
    screenSize(screenW, screenH);
    DialogSpec spec;
    spec.number = 8;
    spec.caption = caption;
    spec.width = 300;
    spec.height = 147;
    spec.x = (screenW - 300) / 2;
    spec.y = (screenH - 147) / 2;
    spec.style = dialogCaption | dialogModalFrame;
    spec.controls = {
        {100, ControlClass::Static, "", styleBlackFrame, 10, 10, 270, 100},
        {101, ControlClass::Static, "", styleCentre, 20, 20, 250, 80},
    };
    return spec;
}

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
