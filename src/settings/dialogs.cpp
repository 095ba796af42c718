// The dialog builder and the progress window's description.
#include "settings/dialogs.h"

#include "settings/config_dialog.h"

using namespace platform;

// Describes the progress window and turns a dialog number into a created dialog. The numbers 8 and
// 4 are known; another number gives handle 0. The caption goes into dialog 8 and is ignored for
// dialog 4.
DialogSpec progressDialogSpec(const std::string& caption) {
    int screenW, screenH;
    screenSize(screenW, screenH);
    DialogSpec layout;
    layout.number = 8;
    layout.caption = caption;
    layout.width = 300;
    layout.height = 147;
    // On a 640 x 480 screen this gives x = 170 and y = 166, the half pixel dropped.
    layout.x = (screenW - 300) / 2;
    layout.y = (screenH - 147) / 2;
    layout.style = dialogCaption | dialogModalFrame;
    layout.controls = {
        {100, ControlClass::Static, "", styleBlackFrame, 10, 10, 270, 100},
        {101, ControlClass::Static, "", styleCentre, 20, 20, 250, 80},
    };
    return layout;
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
