// What one character looks like in one colour in a cell over the plain background: drawn
// once by DrawTextA into a small buffer of its own, then copied wherever that look comes
// back. A frame changes a few hundred cells, and under Wine each DrawTextA costs more
// than the copy of its cell many times over.
//
// DrawTextA clips each glyph to its cell and centres it by the same arithmetic wherever
// the cell lies, so a copy equals a fresh draw over the same background. The one
// exception is a cell on the surface's left or top edge, where a glyph wider than its
// cell starts at a negative position and may round the other way; edge cells are drawn
// and kept apart.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "display/cell_looks.h"
#include "display/gdi/gdi_objects.h"
#include "display/palette.h"

namespace bw {

// One character centred in its cell and clipped to it, with DrawTextA.
void drawCellText(HDC dc, uint8_t character, RECT cell);

class GdiCellCache {
public:
    GdiCellCache() = default;
    ~GdiCellCache() { release(); }
    GdiCellCache(const GdiCellCache&) = delete;
    GdiCellCache& operator=(const GdiCellCache&) = delete;

    // Starts over for cells of this size in this font, over a background painted with
    // this brush. False when the scratch buffer cannot be made; lookAt() is then unusable.
    bool prepare(HDC model, HGDIOBJ font, HGDIOBJ backgroundBrush, int32_t cellWidth, int32_t cellHeight);
    int32_t cellWidth() const { return cellWidth_; }
    int32_t cellHeight() const { return cellHeight_; }

    // Where the look starts in store(): cellWidth() x cellHeight() pixels, rows top-down.
    // Drawn on first use; a place stays valid until the next prepare or release.
    size_t lookAt(uint8_t character, ColorValue color, bool leftEdge, bool topEdge);
    // Every look drawn so far; the pointer is valid until the next lookAt.
    const uint32_t* store() const { return looks_.pixels(); }

    // Frees the scratch buffer and every look; the font and brush are left to their owner.
    void release();

private:
    HGDIOBJ brush_ = nullptr;
    int32_t cellWidth_ = 0;
    int32_t cellHeight_ = 0;
    int32_t stride_ = 0;
    uint32_t* bits_ = nullptr;
    gdi::OwnedObject bitmap_;
    gdi::MemoryDC dc_;
    gdi::Selection bitmapSelection_;
    gdi::Selection fontSelection_;

    // Keyed by character and edge: every character, on and off each edge.
    CellLooks looks_{256 * 4, static_cast<size_t>(-1)};
};

}  // namespace bw
