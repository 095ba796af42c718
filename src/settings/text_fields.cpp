// The field rules of the text files.
#include "settings/text_fields.h"

namespace {

// A lone quote character ends up empty, and the second emptiness test keeps back() off an empty
// string. A missing closing quote is accepted.
void finishField(std::string& field) {
    if (!field.empty() && field.front() == '"') {
        field.erase(0, 1);
        if (!field.empty() && field.back() == '"') field.pop_back();
    }
}

} // namespace

bool readField(std::string_view contents, size_t& at, std::string& field) {
    field.clear();
    bool quoted = false;
    for (; at < contents.size(); ++at) {
        const char c = contents[at];
        // Quotes toggle anywhere in the field, not just at its start. A line feed ends the field
        // even inside open quotes, so an unclosed quote cannot swallow the next line.
        if (c == '"') quoted = !quoted;
        if (c == '\n' || (c == ',' && !quoted)) {
            if (c == '\n' && !field.empty() && field.back() == '\r') field.pop_back();
            finishField(field);
            ++at;
            return true;
        }
        field += c;
    }
    if (!field.empty() && field.back() == '\r') field.pop_back();
    finishField(field);
    return false;
}

bool readFirstField(std::string_view contents, std::string& field) {
    size_t at = 0;
    return readField(contents, at, field);
}

std::vector<std::string> splitFields(std::string_view contents) {
    std::vector<std::string> fields;
    std::string field;
    for (size_t at = 0; at < contents.size();) {
        readField(contents, at, field);
        fields.push_back(field);
    }
    return fields;
}

std::string fieldText(const std::string& field) {
    // Each form is tried by reading it back: a,b splits into two fields, so the quoted form is
    // returned, while a"b passes as it is.
    for (const std::string& text : {field, "\"" + field + "\""}) {
        const std::vector<std::string> back = splitFields(text + "\r\n");
        if (back.size() == 1 && back[0] == field) return text;
    }
    return "\"" + field + "\""; // quotes on both sides of its commas: no form reads back whole
}
