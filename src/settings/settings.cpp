// The settings record and the parameter file "3d_ini.dat".
#include "settings/settings.h"

#include "platform/fatal.h"
#include "platform/platform.h"
#include "records/camera.h"
#include "records/model.h"
#include "settings/text_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads and writes the parameter file as a flat list of fields whose position alone gives their
// meaning. Loading splits the text, checks the count and fills the global settings and view;
// saving either rewrites the existing fields with a new flag word or builds a file from the
// defaults. Both directions must keep the same order. Damaged content ends the program through
// badField.
constexpr int valueCount = 45;

// The number counts from 1, as the value stands in the file, not from 0 like the vector index.
[[noreturn]] void badField(int number) {
    fatalError("The parameter file " + std::string(parameterFileName) + " is damaged: value " +
               std::to_string(number) + " is missing or not a number.");
}

// The caller must have checked that the field exists; the index is not tested here.
double numberField(const std::vector<std::string>& fields, int number) {
    const std::string& text = fields[number - 1];
    size_t start = text.find_first_not_of(" \t");
    // A blank field counts as 0, not as damage.
    if (start == std::string::npos) return 0;
    const char* begin = text.c_str() + start;
    // strtod would also read hexadecimal ("0x15E"), which the file format does not have.
    if (std::strpbrk(begin, "xX")) badField(number);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    // Refuses text without a number, overflow such as 1e999, and the words "inf" and "nan", which
    // strtod accepts.
    if (end == begin || errno == ERANGE || !std::isfinite(value)) badField(number);
    while (*end == ' ' || *end == '\t')
        ++end;
    // Only blanks may follow the number: "12 " passes, "12a" does not.
    if (*end != '\0') badField(number);
    return value;
}

// Cuts the fraction toward zero, so 3.9 gives 3. The range joins signed and unsigned 32 bits: a
// flag word may stand in the file as -1 or as 4294967295, and both become the same uint32_t.
long long wholeField(const std::vector<std::string>& fields, int number) {
    const double value = std::trunc(numberField(fields, number));
    if (value < -2147483648.0 || value > 4294967295.0) badField(number);
    return (long long)value;
}

Rgb colourFields(const std::vector<std::string>& fields, int first) {
    return Rgb{colourByte(wholeField(fields, first)), colourByte(wholeField(fields, first + 1)),
               colourByte(wholeField(fields, first + 2))};
}

std::string colourLines(Rgb c) {
    return std::to_string(c.r) + "\r\n" + std::to_string(c.g) + "\r\n" + std::to_string(c.b) +
           "\r\n";
}

} // namespace

void setDefaultSettings() {
    // Set aside because the reset on the next line overwrites the whole record.
    const uint32_t flags = settings.settingsFlags;
    settings = Settings{};
    settings.settingsFlags = flags;
    view.perspective = 100;
    view.nearDepth = 0;
    view.angleAlpha = view.angleBeta = view.angleGamma = 0;
    view.shiftX = 0;
    view.viewDistance = 350;
    view.shiftZ = -1;
    view.zoom = 10;
}

std::string parameterFilePath() {
    if (platform::fileExists(parameterFileName)) return parameterFileName;
    return platform::windowsDirectory() + "/" + parameterFileName;
}

void loadSettings() {
    loadSettingsFrom(parameterFilePath());
}

void loadSettingsFrom(const std::string& path) {
    if (!platform::fileExists(path)) {
        setDefaultSettings();
        return;
    }
    const auto contents = platform::readFile(path);
    if (!contents) fatalError("The parameter file " + path + " cannot be read.");
    const std::vector<std::string> fields = splitFields(*contents);
    // The layout is 1 flag word, 9 view numbers, 1 name, 11 colours of 3 parts and 1 scene text,
    // 45 in all. The first absent value is reported: 44 fields name value 45. Extra fields are
    // accepted.
    if (int(fields.size()) < valueCount) badField(int(fields.size()) + 1);

    settings.settingsFlags = uint32_t(wholeField(fields, 1));
    double* reals[9] = {&view.perspective,  &view.nearDepth,  &view.angleAlpha,
                        &view.angleBeta,    &view.angleGamma, &view.shiftX,
                        &view.viewDistance, &view.shiftZ,     &view.zoom};
    // Covers values 2 to 10, which leaves value 11 for the name.
    for (int k = 0; k < 9; ++k)
        *reals[k] = numberField(fields, 2 + k);
    // A direct index counts from 0, so fields[10] is value 11.
    settings.highlightName = fields[10];
    settings.highlight = colourFields(fields, 12);
    settings.lineColorOnDark = colourFields(fields, 15);
    settings.lineColorOnLight = colourFields(fields, 18);
    Rgb* pairs[8] = {&settings.colorPairDarkA[0],  &settings.colorPairDarkA[1],
                     &settings.colorPairDarkB[0],  &settings.colorPairDarkB[1],
                     &settings.colorPairLightA[0], &settings.colorPairLightA[1],
                     &settings.colorPairLightB[0], &settings.colorPairLightB[1]};
    // The first round reads values 21 to 23, the last one 42 to 44. Value 45 is not read into the
    // record.
    for (int k = 0; k < 8; ++k)
        *pairs[k] = colourFields(fields, 21 + 3 * k);
}

void saveSettings() {
    const std::string path = parameterFilePath();
    std::string out;
    if (platform::fileExists(path)) {
        // Configuration mode never loads the record, so the values the file holds are kept
        // as written; only the flag word is ours.
        const auto contents = platform::readFile(path);
        if (!contents) fatalError("The parameter file " + path + " cannot be read.");
        std::vector<std::string> fields = splitFields(*contents);
        if (int(fields.size()) < valueCount) badField(int(fields.size()) + 1);
        // Called for its check alone: a damaged flag value ends the program instead of being
        // silently replaced.
        wholeField(fields, 1);
        fields[0] = std::to_string(settings.settingsFlags);
        // A text that held a comma was quoted in the file; it keeps its quotes, or it would
        // split into two values and shift every later one. Values past the 45th stay too.
        for (const std::string& field : fields)
            out += (field.find(',') != std::string::npos ? "\"" + field + "\"" : field) + "\r\n";
    } else {
        // Resets the record and the view in memory too, not just the file. The flag word survives
        // and becomes value 1.
        setDefaultSettings();
        out += std::to_string(settings.settingsFlags) + "\r\n";
        const double reals[9] = {view.perspective,  view.nearDepth,  view.angleAlpha,
                                 view.angleBeta,    view.angleGamma, view.shiftX,
                                 view.viewDistance, view.shiftZ,     view.zoom};
        for (double r : reals)
            out += formatNumber(r) + "\r\n";
        out += settings.highlightName + "\r\n";
        for (Rgb c : {settings.highlight, settings.lineColorOnDark, settings.lineColorOnLight})
            out += colourLines(c);
        // Each entry points to the first of two colours, so the loop writes 4 x 2 x 3 = 24 lines.
        for (const Rgb* pair : {settings.colorPairDarkA, settings.colorPairDarkB,
                                settings.colorPairLightA, settings.colorPairLightB})
            out += colourLines(pair[0]) + colourLines(pair[1]);
        out += (scene.pointCount == 0 ? std::string("Kein Objekt") : sceneFilePath) + "\r\n";
    }
    if (!platform::writeFileAtomic(path, out))
        fatalError("The parameter file " + path + " cannot be written.");
}

// Rounds the magnitude to 15 significant digits in scientific form, then places the point by the
// exponent. The sum 0.1 + 0.2 thus comes out as 0.3.
std::string formatNumber(double value) {
    // Infinity and NaN become 0, because numberField would refuse them on the next load.
    if (value == 0 || !std::isfinite(value)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    // buffer: d.dddddddddddddde[+-]XX — 15 significant digits, correctly rounded.
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, 14);
    // The 'e' is at index 16, so the sign is read along: "e-07" gives -7.
    const int exponent = std::atoi(buffer + 17);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -6 && exponent < 12) {
        if (exponent >= 0) {
            std::string whole = digits.substr(0, std::min<size_t>(digits.size(), exponent + 1));
            // 350 has the digits "35" and exponent 2, so one zero is added.
            whole.append(size_t(exponent + 1) - whole.size(), '0');
            out += whole;
            if (digits.size() > size_t(exponent + 1)) out += "." + digits.substr(exponent + 1);
        } else {
            // 0.00125 has the digits "125" and exponent -3, so two zeros follow the point.
            out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
        }
    } else {
        // 1e12 becomes "1.0E+012" and -2.5e-7 becomes "-2.5E-007".
        out += digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0") + "E";
        out += exponent < 0 ? "-" : "+";
        char expText[16];
        std::snprintf(expText, sizeof expText, "%03d", std::abs(exponent));
        out += expText;
    }
    return out;
}
