// Block header annotation: counts the data lines of blocks whose headers carry no count.
#pragma once

#include "scene/textstore.h"

#include <string_view>

// Rewrites, in the text store, every "BEGINPLOT", "BEGINPLOT,STANDARD", "BEGINPLOT,ASTRO",
// "BEGINPLOT,SPHERE", "BEGINLINE" and "BEGINPLANE" header that carries no count into the
// form with the number of non-empty lines before the block's end line (a bare BEGINPLOT
// also gets ",STANDARD"). One sweep per header form, each from the start of the text.
void annotateBlockHeaders(int lastChunk);

// Annotates the block whose header starts at CURSOR: keywordLength bytes of keyword, end
// line recognised by its first bytes equal to END. Leaves CURSOR after the end line, or
// past the end of the text when there is none (the unterminated rest is then not counted).
void annotateBlock(std::string_view end, std::string_view suffix, int keywordLength, int lastChunk,
                   Cursor& cursor);
