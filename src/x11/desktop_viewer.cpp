// The window of `qzl view`.
#include "x11/desktop_viewer.h"

#include "raster/gdi.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdlib>
#include <memory>

namespace {

// Holds both status baselines, 14 and 30 pixels below the drawing area.
constexpr int statusHeight = 36;

// The toolkit's keys the viewer reacts to besides printable characters.
struct KeyName {
    int key;
    ViewerKey viewerKey;
};
constexpr KeyName namedKeys[] = {
    {FL_Left, viewerKeyLeft}, {FL_Right, viewerKeyRight}, {FL_Up, viewerKeyUp},
    {FL_Down, viewerKeyDown}, {FL_Home, viewerKeyHome},   {FL_Escape, viewerKeyEscape},
};

class ViewerWindow : public Fl_Double_Window {
  public:
    // The window is taller than the drawing area by the status bar: a 640 x 480 area gives a 640 x
    // 516 window.
    ViewerWindow(int w, int h, const char* title)
        : Fl_Double_Window(w, h + statusHeight, title), areaWidth(w), areaHeight(h) {}

    int areaWidth, areaHeight;
    std::vector<unsigned char> rgb; // the frame, three bytes a pixel
    std::string status, findings;
    ViewerInput input;
    int lastX = 0, lastY = 0;

    void draw() override {
        // Before the first showViewerFrame the buffer is empty, so the size test fails and the
        // area is painted black.
        if (rgb.size() == size_t(areaWidth) * size_t(areaHeight) * 3)
            fl_draw_image(rgb.data(), 0, 0, areaWidth, areaHeight, 3);
        else
            fl_rectf(0, 0, areaWidth, areaHeight, FL_BLACK);
        fl_rectf(0, areaHeight, w(), statusHeight, FL_DARK3);
        fl_color(FL_WHITE);
        fl_font(FL_HELVETICA, 11);
        fl_draw(status.c_str(), 4, areaHeight + 14);
        fl_draw(findings.c_str(), 4, areaHeight + 30);
    }

    int handle(int event) override {
        switch (event) {
        // FLTK sends keys only to a widget that accepts focus, and moves only to one that accepts
        // the enter event.
        case FL_FOCUS:
        case FL_UNFOCUS:
        case FL_ENTER:
        case FL_LEAVE:
        case FL_MOVE:
            return 1;
        case FL_PUSH:
            lastX = Fl::event_x(), lastY = Fl::event_y();
            return 1;
        case FL_DRAG:
            if (Fl::event_buttons() & FL_BUTTON1) {
                input.dragX += Fl::event_x() - lastX;
                input.dragY += Fl::event_y() - lastY;
            }
            // Updated whichever button is held, so movement made without the left button is never
            // added to a later left drag.
            lastX = Fl::event_x(), lastY = Fl::event_y();
            return 1;
        case FL_RELEASE:
            return 1;
        case FL_MOUSEWHEEL:
            input.wheel += Fl::event_dy();
            return 1;
        case FL_KEYDOWN:
        case FL_SHORTCUT:
            return takeKey(Fl::event_key());
        default:
            return Fl_Double_Window::handle(event);
        }
    }

  private:
    // Queues KEY when the viewer reacts to it; 1 when it was taken, 0 to pass it on.
    int takeKey(int key) {
        // Looked up first, as FLTK's codes for these keys lie above 127 and the range test below
        // would refuse them.
        for (const KeyName& k : namedKeys)
            if (k.key == key) {
                input.keys.push_back(k.viewerKey);
                return 1;
            }
        if (key < ' ' || key >= 127) return 0;
        input.keys.push_back(key);
        return 1;
    }
};

std::unique_ptr<ViewerWindow> window;

// Replaces FLTK's default callback, which would hide the window. Here it stays open until
// closeViewerWindow, and the next poll reports the request.
void closeRequested(Fl_Widget*, void*) {
    if (window) window->input.closed = true;
}

} // namespace

bool openViewerWindow(int width, int height, const std::string& title, std::string& error) {
    // Opened here, so that a missing display is an error to report, not the toolkit's exit.
    if (!fl_display) {
        ::Display* display = XOpenDisplay(nullptr);
        if (!display) {
            const char* name = std::getenv("DISPLAY");
            error =
                std::string("cannot open the X display") +
                (name && *name ? std::string(" ") + name : std::string(" (DISPLAY is not set)"));
            return false;
        }
        fl_open_display(display);
    }
    window = std::make_unique<ViewerWindow>(width, height, title.c_str());
    // The constructor keeps only the pointer to the title; this gives the window its own copy,
    // which outlives the caller's string.
    window->copy_label(title.c_str());
    window->callback(closeRequested);
    window->end();
    window->show();
    Fl::check();
    return true;
}

void showViewerFrame(const Surface& frame, const std::string& status, const std::string& findings) {
    if (!window) return;
    // Widened before multiplying, so the product is not computed in int.
    const size_t pixels = size_t(window->areaWidth) * size_t(window->areaHeight);
    window->rgb.resize(pixels * 3);
    // A frame of another size is not copied: the earlier picture stays, or black if there was
    // none.
    if (frame.width == window->areaWidth && frame.height == window->areaHeight) {
        for (size_t i = 0; i < pixels; ++i) {
            // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x204060 becomes the
            // bytes 0x20, 0x40, 0x60.
            const uint32_t p = frame.pixels[i];
            window->rgb[3 * i] = uint8_t(p >> 16);
            window->rgb[3 * i + 1] = uint8_t(p >> 8);
            window->rgb[3 * i + 2] = uint8_t(p);
        }
    }
    window->status = status;
    window->findings = findings;
    window->redraw();
    // Draws now, without waiting for the next poll to run the event loop.
    Fl::flush();
}

ViewerInput pollViewer(double timeout) {
    // Without a window the answer is closed, so a loop that polls until then ends.
    if (!window) {
        ViewerInput closed;
        closed.closed = true;
        return closed;
    }
    if (timeout > 0)
        Fl::wait(timeout);
    else
        Fl::check();
    ViewerInput input = std::move(window->input);
    // A move leaves the numbers as they were; without this reset the same drag and wheel steps
    // would be reported again.
    window->input = ViewerInput{};
    if (!window->shown()) input.closed = true;
    return input;
}

void closeViewerWindow() {
    if (window) window->hide();
    window.reset();
    Fl::check();
}
