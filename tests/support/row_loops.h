// The rasterizer's row-store loops and its monotone fill, for tests that draw with each.
#pragma once

#include "raster/gdi_paint.h"

// Every row-store loop there is; a test takes those canRunRowStores allows here.
inline constexpr gdi::RowStores everyRowStores[] = {gdi::RowStores::plain, gdi::RowStores::avx2,
                                                    gdi::RowStores::avx512};

// Keeps the row-store loop and the monotone fill's switch a test changes, and restores them.
struct RowLoopsRestore {
    gdi::RowStores stores = gdi::rowStores;
    bool monotone = gdi::monotonePath;
    ~RowLoopsRestore() { gdi::rowStores = stores, gdi::monotonePath = monotone; }
};
