// The text input box, built from the dialog calls so that both backends share it.
#include "platform/platform.h"

#include "platform/internal.h"

namespace platform {

namespace {

// Describes the box as a dialog layout, then creates, shows and polls it, blocking the caller
// until Ok or a close ends the loop. The ids tie the two halves together: the loop recognises the
// button and reads the field by the ids the layout gave them.
constexpr int promptId = 100;
constexpr int fieldId = 101;
constexpr int okId = 1;
constexpr size_t answerLimit = 249;

// Dialog units to pixels.
int unitsX(int units) {
    return units * internal::dialogBaseWidth / 4;
}
int unitsY(int units) {
    return units * internal::dialogBaseHeight / 8;
}

DialogSpec inputBoxSpec(const std::string& caption, const std::string& prompt,
                        const std::string& initial, DialogHandle owner) {
    using namespace internal;
    int screenW, screenH;
    screenSize(screenW, screenH);
    DialogSpec layout;
    layout.caption = caption;
    // The outer size is the client area plus caption and frame: 160 by 72 units is 320 by 144
    // pixels, so the box is 324 by 168.
    layout.width = unitsX(160) + 2 * frameWidth;
    layout.height = unitsY(72) + captionHeight + 2 * frameWidth;
    layout.x = (screenW - layout.width) / 2;
    layout.y = (screenH - layout.height) / 2;
    layout.style = dialogCaption | dialogModalFrame | dialogSystemMenu | dialogModal;
    layout.owner = owner;
    layout.controls = {
        {promptId, ControlClass::Static, prompt, styleCentre, 0, unitsY(8), unitsX(160),
         unitsY(24)},
        {fieldId, ControlClass::Edit, initial, styleBorder | styleAutoHScroll | styleTabStop,
         unitsX(4), unitsY(36), unitsX(152), unitsY(12), int(answerLimit)},
        {okId, ControlClass::Button, "&Ok", stylePushButton | styleDefaultButton | styleTabStop,
         unitsX(60), unitsY(52), unitsX(40), unitsY(14)},
    };
    return layout;
}

} // namespace

std::string inputBox(const std::string& caption, const std::string& prompt,
                     const std::string& initial, DialogHandle owner) {
    const DialogHandle box = createDialog(inputBoxSpec(caption, prompt, initial, owner));
    showDialog(box);
    focusControl(box, fieldId);
    std::string answer;
    for (;;) {
        const DialogEvent event = pollDialog(box);
        // Leaves the answer empty, so a caller cannot tell closing from Ok on an empty field.
        if (event.closed) break;
        if (event.controlId == okId) {
            // Read before destroyDialog gives up the handle. The cut also covers an INITIAL longer
            // than the limit, since maxLength is about typed characters.
            answer = internal::firstCharacters(controlText(box, fieldId), answerLimit);
            break;
        }
    }
    destroyDialog(box);
    return answer;
}

} // namespace platform
