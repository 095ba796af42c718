// FLTK widgets for dialog controls that FLTK has no close match for.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

namespace platform::internal {

// The lines of TEXT as drawn WIDTH pixels wide in the current fl_font: broken at each line
// break (CR LF or LF) and wrapped at blanks; a word wider than WIDTH is broken inside.
std::vector<std::string> wrapLines(const std::string& text, int width);

// Static text: top-aligned lines, centred or left-aligned, wrapped at blanks. Its text is
// drawn as it is ("&" and "@" have no meaning), over a flat box in the dialog's colour.
class TextLabel : public Fl_Widget {
  public:
    TextLabel(int x, int y, int w, int h, bool centred);
    void setText(const std::string& text);
    const std::string& text() const { return text_; }

  protected:
    void draw() override;

  private:
    std::string text_;
    bool centred_;
};

// A multi-line edit control shown read-only: lines (centred or left-aligned) in a sunken
// white box with a vertical scroll bar, scrolled by the bar, the mouse wheel and, with the
// focus, the arrow and page keys.
class TextView : public Fl_Group {
  public:
    TextView(int x, int y, int w, int h, bool centred);
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    int handle(int event) override;

  protected:
    void draw() override;

  private:
    static void scrolled(Fl_Widget* bar, void* view);
    int visibleLines() const;
    void scrollTo(int line);
    int textX() const;
    int textWidth() const;

    Fl_Scrollbar* bar_;
    std::string text_;
    std::vector<std::string> lines_;
    int top_ = 0;
    bool centred_;
};

// A push button; a default one also answers Enter anywhere in its window and is drawn with
// a dark outline. Enter also presses a push button that has the keyboard focus.
class PushButton : public Fl_Button {
  public:
    PushButton(int x, int y, int w, int h, bool isDefault);
    int handle(int event) override;

  protected:
    void draw() override;

  private:
    bool isDefault_;
};

} // namespace platform::internal
