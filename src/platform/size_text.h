// Sizes written as text: "WxH", as QZSAVER_SCREEN and the tools' --size options take them.
#pragma once

// Reads "WxH" (or "WXH"): two whole numbers, each in 1..MAXSIDE, and nothing after them.
// False otherwise, and WIDTH and HEIGHT are left as they were.
bool parseSize(const char* text, int maxSide, int& width, int& height);
