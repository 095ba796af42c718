// Fonts: fontconfig finds the face file, FreeType sizes it the way the Windows graphics
// interface sizes a TrueType font for a cell height and renders monochrome glyphs.
#include "raster/gdi_font.h"

#include "raster/codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace gdi {

namespace {

const int systemFontCell = 16;  // the stock system font: the default sans face, 16 pixels
const int maxCellHeight = 1024; // larger heights are served at this one

// A face file found for a requested name.
struct FaceFile {
    std::string request; // the name asked for, as given
    std::string file;    // empty when no face could be found at all
    int index = 0;
};

// A created font: its face file and requested cell height, and the sized font.
struct FontEntry {
    std::string file;
    int index = 0;
    int cellHeight = 0;
    std::unique_ptr<Font> font;
};

// Written by the first use of the font layer, then by every new face name and size. Fonts
// live until the program ends; a handle is an index into `fonts` plus one.
FT_Library library = nullptr;
std::vector<FaceFile> faceFiles;
std::vector<FontEntry> fonts;

bool isGeneric(const char* family) {
    for (const char* g :
         {"sans-serif", "sans", "serif", "monospace", "mono", "system-ui", "cursive", "fantasy"})
        if (!strcasecmp(family, g)) return true;
    return false;
}

// True when the match's family is one the substituted request binds strongly: the family
// asked for or a face the configuration puts in its place (such as a metric-compatible
// one), not one of the weak defaults appended for any request.
bool servesRequest(FcPattern* request, FcPattern* match) {
    FcPatternIter it;
    FcPatternIterStart(request, &it);
    do {
        if (!FcPatternIterIsValid(request, &it) ||
            std::strcmp(FcPatternIterGetObject(request, &it), FC_FAMILY) != 0)
            continue;
        for (int i = 0, n = FcPatternIterValueCount(request, &it); i < n; ++i) {
            FcValue value;
            FcValueBinding binding;
            if (FcPatternIterGetValue(request, &it, i, &value, &binding) != FcResultMatch ||
                value.type != FcTypeString || binding == FcValueBindingWeak)
                continue;
            FcChar8* have = nullptr;
            for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &have) == FcResultMatch; ++j)
                if (!strcasecmp(reinterpret_cast<const char*>(value.u.s),
                                reinterpret_cast<const char*>(have)))
                    return true;
        }
    } while (FcPatternIterNext(request, &it));
    return false;
}

// Matches FAMILY (regular weight, upright) through fontconfig. FOUND tells whether the match
// serves the family (see servesRequest) rather than being a default; a generic family
// ("sans-serif") is served by any match.
bool matchFamily(const std::string& family, std::string& file, int& index, bool& found) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        ok = true;
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found = isGeneric(family.c_str()) || servesRequest(pattern, match);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return ok;
}

// Initialises fontconfig once; its configuration is released again when the program ends.
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// The face file for a name (its index in faceFiles), resolved once per name; a name that no
// face serves falls back on the default sans face with one warning.
size_t faceFileFor(const std::string& name) {
    for (size_t i = 0; i < faceFiles.size(); ++i)
        if (!strcasecmp(faceFiles[i].request.c_str(), name.c_str())) return i;
    FaceFile f{name, "", 0};
    bool found = false;
    if (!fontconfigReady() || !matchFamily(name, f.file, f.index, found) || !found) {
        bool ignored;
        if (!matchFamily("sans-serif", f.file, f.index, ignored)) f.file.clear();
        std::fprintf(stderr, "qzsaver: font \"%s\" not found, using %s\n", name.c_str(),
                     f.file.empty() ? "no font (text is not drawn)" : f.file.c_str());
    }
    faceFiles.push_back(f);
    return faceFiles.size() - 1;
}

long long roundedScale(long long value, long long numerator, long long denominator) {
    return ((2 * value * numerator + denominator) / (2 * denominator));
}

// Glyphs are hinted by the font's own instructions for a monochrome target, which is what
// the 16-bit display drivers drew.
const FT_Int32 loadFlags = FT_LOAD_TARGET_MONO;

// Sizes a face for a height as the graphics interface does. For a cell height (> 0) the em
// size is first estimated as the cell height scaled by units per em / (Windows ascent +
// descent), rounded; where the estimate's own full height, rounded, lands above the cell
// height, the next smaller size is taken (13 pixels keep an em of 12 and a cell of 14, 14
// pixels drop from 13 to 12). A negative height is the em size itself. Ascent and descent
// are the Windows ascent and descent at that em size, rounded.
void sizeFace(FT_Face face, int cellHeight, Font& font) {
    long long winAscent = face->ascender, winDescent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    const long long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const long long total = std::max(winAscent + winDescent, 1LL);
    int ppem = -cellHeight;
    if (cellHeight > 0) {
        ppem = int(roundedScale(cellHeight, upem, total));
        if (roundedScale(ppem, total, upem) > cellHeight) --ppem;
        ppem = std::max(1, ppem);
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    font.ascent = int(roundedScale(winAscent, ppem, upem));
    font.descent = int(roundedScale(winDescent, ppem, upem));
}

// The FreeType library, created on first use with the TrueType interpreter fixed, so that
// no environment setting changes the glyph shapes.
FT_Library freetype() {
    if (library) return library;
    if (FT_Init_FreeType(&library) != 0) return library = nullptr;
    FT_UInt version = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(library, "truetype", "interpreter-version", &version);
    return library;
}

// The font entry for a face file and cell height, created on first use. Null when the face
// cannot be loaded.
FontEntry* entryFor(const FaceFile& file, int cellHeight) {
    for (FontEntry& e : fonts)
        if (e.cellHeight == cellHeight && e.index == file.index && e.file == file.file) return &e;
    if (file.file.empty() || !freetype()) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.file.c_str(), file.index, &face) != 0) {
        std::fprintf(stderr, "qzsaver: cannot load font %s\n", file.file.c_str());
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->face = face;
    sizeFace(face, cellHeight, *font);
    fonts.push_back(FontEntry{file.file, file.index, cellHeight, std::move(font)});
    return &fonts.back();
}

// A glyph's bitmap box in 26.6 pixels, y up: LEFT and RIGHT, BOTTOM and TOP on pixel edges.
struct InkBox {
    FT_Pos left, bottom, right, top;
};

FT_Pos pixelFloor(FT_Pos v) {
    return v & ~FT_Pos(63);
}
FT_Pos pixelCeil(FT_Pos v) {
    return pixelFloor(v + 63);
}

// The box the graphics interface draws a hinted outline into, from the outline's control
// box CBOX: every column the control box touches, every row it touches from the top down,
// but at the bottom only rows whose centre lies on or above its lowest point. The box
// matters beyond cropping: the monochrome rasterizer puts a drop-out pixel that would fall
// outside the box on the pixel inside it instead, so a glyph's edge pixels move with the
// box. (The renderer's own box, which keeps the pixel centres inside the control box on
// every side, has the same bottom row but drops edge columns and top rows drawn here.) A box
// that collapses keeps one pixel: the column right of the left edge, the row below the top.
InkBox inkBox(const FT_BBox& cbox) {
    InkBox box{pixelFloor(cbox.xMin), pixelFloor(cbox.yMin + 31), pixelCeil(cbox.xMax),
               pixelCeil(cbox.yMax)};
    if (box.right <= box.left) box.right = box.left + 64;
    if (box.bottom >= box.top) box.bottom = box.top - 64;
    return box;
}

// Draws the glyph slot's hinted outline into its ink box as G's bitmap. Nothing for an
// empty outline (a blank).
void renderInk(FT_GlyphSlot slot, Glyph& g) {
    FT_Outline& outline = slot->outline;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || outline.n_points == 0) return;
    FT_BBox cbox;
    FT_Outline_Get_CBox(&outline, &cbox);
    const InkBox box = inkBox(cbox);
    const int width = int((box.right - box.left) >> 6), rows = int((box.top - box.bottom) >> 6);
    const int pitch = (width + 7) / 8;
    std::vector<unsigned char> bits(size_t(pitch) * size_t(rows), 0);
    FT_Bitmap bitmap{};
    bitmap.width = unsigned(width);
    bitmap.rows = unsigned(rows);
    bitmap.pitch = pitch; // positive: the first row is the top one
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    bitmap.buffer = bits.data();
    FT_Outline_Translate(&outline, -box.left, -box.bottom);
    const FT_Error error = FT_Outline_Get_Bitmap(library, &outline, &bitmap);
    FT_Outline_Translate(&outline, box.left, box.bottom);
    if (error != 0) return;
    g.left = int(box.left >> 6);
    g.top = int(box.top >> 6);
    g.width = width;
    g.rows = rows;
    g.ink.assign(size_t(width) * size_t(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = bits.data() + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x)
            g.ink[size_t(y) * width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

} // namespace

FontHandle openFont(const std::string& face, int height) {
    if (height == 0) height = systemFontCell;
    height = std::clamp(height, -maxCellHeight, maxCellHeight);
    const size_t file = faceFileFor(face);
    FontEntry* entry = entryFor(faceFiles[file], height);
    return entry ? FontHandle(entry - fonts.data() + 1) : 0;
}

Font* fontOf(FontHandle handle) {
    if (handle > 0 && size_t(handle) <= fonts.size()) return fonts[size_t(handle) - 1].font.get();
    const FontHandle system = openFont("sans-serif", systemFontCell);
    return system > 0 ? fonts[size_t(system) - 1].font.get() : nullptr;
}

const Glyph& glyphOf(Font& font, unsigned char byte) {
    Glyph& g = font.glyphs[byte];
    if (g.ready) return g;
    g.ready = true;
    FT_Face face = static_cast<FT_Face>(font.face);
    if (FT_Load_Char(face, raster::codePoint1252(byte), loadFlags) != 0) return g;
    g.advance = int((face->glyph->advance.x + 32) >> 6);
    // The box advance is the design advance scaled to 26.6 pixels, as the rasterizer's
    // phantom points carry it, then rounded to whole pixels: two roundings, so an advance of
    // 6.4995 pixels (26.6: 6.5) counts 7.
    FT_Fixed design = 0;
    FT_Get_Advance(face, face->glyph->glyph_index, FT_LOAD_NO_SCALE, &design);
    const long long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const long long advance26 = roundedScale(design, 64LL * face->size->metrics.x_ppem, upem);
    g.boxAdvance = int((advance26 + 32) >> 6);
    renderInk(face->glyph, g);
    return g;
}
} // namespace gdi
