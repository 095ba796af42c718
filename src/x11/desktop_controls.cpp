// FLTK widgets for static text, the multi-line help view and push buttons.
#include "x11/desktop_controls.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace platform::internal {

namespace {

// Wraps text to a pixel width, shows it in a plain label or a scrolling view, and adds Enter
// handling to push buttons. Both text widgets use wrapLines, which cuts the text at line breaks
// and passes each line to wrapLine, which asks fittingBytes how far a piece can reach. Measuring
// uses the current FLTK font, so fl_font must be set first. The label wraps anew at each draw,
// while the view keeps the lines wrapped by setText and moves over them through scrollTo.
constexpr int scrollBarWidth = 16;
constexpr int textMargin = 3;

// The length of the longest start of LINE (at a character boundary) that fits WIDTH.
size_t fittingBytes(const std::string& line, size_t from, int width) {
    // The result is an index into line, not a count from the start of the piece; it equals from
    // when not even the first character fits.
    size_t fit = from;
    for (size_t at = from; at < line.size();) {
        size_t next = at + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so C3 A9 is measured as one unit.
        while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80)
            ++next;
        if (fl_width(line.c_str() + from, int(next - from)) > width) break;
        fit = at = next;
    }
    return fit;
}

// Appends the wrapped pieces of one line (no line break in it) to LINES.
void wrapLine(const std::string& line, int width, std::vector<std::string>& lines) {
    size_t from = 0;
    do {
        size_t end = fittingBytes(line, from, width);
        if (end < line.size()) {
            // The blank may be at end itself, so a word that just fits stays whole. In "aaa bbb"
            // with room for "aaa b", end goes from 5 back to 3, giving "aaa" and then "bbb". A
            // blank at from is no break point, as it would give an empty piece.
            const size_t blank = line.rfind(' ', end);
            if (blank != std::string::npos && blank > from)
                end = blank;
            else if (end == from)
                end = from + 1; // not even one character fits
        }
        lines.push_back(line.substr(from, end - from));
        from = end;
        if (from < line.size() && line[from] == ' ' && end != 0) ++from;
    } while (from < line.size());
}

} // namespace

std::vector<std::string> wrapLines(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // start may equal the size, so an empty text still gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty())
            lines.push_back(line);
        else
            wrapLine(line, width, lines);
        if (end == text.size()) break;
        start = end + 1;
    }
    // A text ending in a line break has no further line to show.
    if (!lines.empty() && lines.back().empty() && !text.empty() && text.back() == '\n')
        lines.pop_back();
    return lines;
}

// ---- TextLabel --------------------------------------------------------------------------

TextLabel::TextLabel(int x, int y, int w, int h, bool centred)
    : Fl_Widget(x, y, w, h), centred_(centred) {
    box(FL_FLAT_BOX);
}

void TextLabel::setText(const std::string& text) {
    text_ = text;
    redraw();
}

void TextLabel::draw() {
    draw_box(box(), color());
    fl_push_clip(x(), y(), w(), h());
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    int baseline = y() + fl_height() - fl_descent();
    for (const std::string& line : wrapLines(text_, w())) {
        const int lineWidth = int(fl_width(line.c_str(), int(line.size())));
        const int left = centred_ ? x() + (w() - lineWidth) / 2 : x();
        fl_draw(line.c_str(), int(line.size()), left, baseline);
        baseline += fl_height();
    }
    fl_pop_clip();
}

// ---- TextView ---------------------------------------------------------------------------

TextView::TextView(int x, int y, int w, int h, bool centred)
    : Fl_Group(x, y, w, h), centred_(centred) {
    box(FL_DOWN_BOX);
    color(FL_WHITE);
    const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    // Fl_Group's constructor has made this the current group, so the bar becomes its child and is
    // deleted with it.
    bar_ = new Fl_Scrollbar(x + w - dx - scrollBarWidth, y + dy, scrollBarWidth, h - 2 * dy);
    bar_->type(FL_VERTICAL);
    bar_->visible_focus(0);
    bar_->callback(scrolled, this);
    end();
    visible_focus(0);
}

int TextView::textX() const {
    return x() + Fl::box_dx(box()) + textMargin;
}
int TextView::textWidth() const {
    // The margin counts on both sides: a width of 200 with a 2-pixel border leaves 200 - 4 - 16 -
    // 6 = 174.
    return w() - Fl::box_dw(box()) - scrollBarWidth - 2 * textMargin;
}

int TextView::visibleLines() const {
    fl_font(labelfont(), labelsize());
    return std::max(1, (h() - Fl::box_dh(box())) / fl_height());
}

void TextView::setText(const std::string& text) {
    text_ = text;
    fl_font(labelfont(), labelsize());
    // Wrapped once for the present font and width, so the font has to be set before the text.
    lines_ = wrapLines(text_, textWidth());
    scrollTo(0);
}

void TextView::scrollTo(int line) {
    const int shown = visibleLines();
    // With 30 lines and 10 shown the top stops at 20; with 4 lines it stays at 0, and the bar's
    // total is raised to 10 so that its slider fills it.
    top_ = std::clamp(line, 0, std::max(0, int(lines_.size()) - shown));
    // Setting the value does not run the bar's callback, so scrolled and scrollTo do not call each
    // other endlessly.
    bar_->value(top_, shown, 0, std::max(int(lines_.size()), shown));
    bar_->linesize(1);
    redraw();
}

void TextView::scrolled(Fl_Widget* bar, void* view) {
    static_cast<TextView*>(view)->scrollTo(static_cast<Fl_Scrollbar*>(bar)->value());
}

int TextView::handle(int event) {
    if (event == FL_MOUSEWHEEL && Fl::event_inside(this)) {
        scrollTo(top_ + 3 * Fl::event_dy());
        return 1;
    }
    if (event == FL_KEYBOARD && Fl::focus() == this) {
        switch (Fl::event_key()) {
        case FL_Up:
            scrollTo(top_ - 1);
            return 1;
        case FL_Down:
            scrollTo(top_ + 1);
            return 1;
        case FL_Page_Up:
            scrollTo(top_ - visibleLines());
            return 1;
        case FL_Page_Down:
            scrollTo(top_ + visibleLines());
            return 1;
        default:
            break;
        }
    }
    return Fl_Group::handle(event);
}

void TextView::draw() {
    // When only the bar is damaged, the text is left alone and just the bar is updated.
    if (damage() & ~FL_DAMAGE_CHILD) {
        draw_box(box(), color());
        const int top = y() + Fl::box_dy(box());
        fl_push_clip(textX(), top, textWidth(), h() - Fl::box_dh(box()));
        fl_font(labelfont(), labelsize());
        fl_color(FL_BLACK);
        int baseline = top + fl_height() - fl_descent();
        // A partly visible last line is drawn and clipped, though visibleLines, which rounds down,
        // does not count it.
        for (size_t i = size_t(top_); i < lines_.size() && baseline - fl_height() < y() + h();
             ++i) {
            const std::string& line = lines_[i];
            const int lineWidth = int(fl_width(line.c_str(), int(line.size())));
            const int left = centred_ ? textX() + (textWidth() - lineWidth) / 2 : textX();
            fl_draw(line.c_str(), int(line.size()), left, baseline);
            baseline += fl_height();
        }
        fl_pop_clip();
        draw_child(*bar_);
    } else {
        update_child(*bar_);
    }
}

// ---- PushButton -------------------------------------------------------------------------

PushButton::PushButton(int x, int y, int w, int h, bool isDefault)
    : Fl_Button(x, y, w, h), isDefault_(isDefault) {}

int PushButton::handle(int event) {
    // The key outlives its event, so the kind of event is tested too. FLTK sends FL_SHORTCUT when
    // no widget took the key press, so a focused button gets Enter before the default one.
    const int key = Fl::event_key();
    const bool enterKey = key == FL_Enter || key == FL_KP_Enter;
    if (enterKey &&
        ((event == FL_KEYBOARD && Fl::focus() == this) || (event == FL_SHORTCUT && isDefault_))) {
        do_callback();
        return 1;
    }
    return Fl_Button::handle(event);
}

void PushButton::draw() {
    Fl_Button::draw();
    if (isDefault_) {
        fl_color(FL_BLACK);
        fl_rect(x(), y(), w(), h());
    }
}

} // namespace platform::internal
