// The canvas as the text renderer in the module sees it: its backend (canvas_backend.cpp)
// calls these methods. page.js makes the one view and hands it to the module.
'use strict';

const cssColor = (value) => `rgb(${value & 255},${(value >>> 8) & 255},${(value >>> 16) & 255})`;

// The canvas as the renderer sees it: cells in CSS pixels, drawn in device pixels.
// Cell edges are rounded to device pixels, so neighbouring cells share their edge and
// a cell drawn alone matches the whole picture.
class CanvasView {
  constructor(canvas, font, family) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.font = font;
    this.family = family;
    this.scaleX = 1;
    this.scaleY = 1;
    this.cellW = 8;
    this.cellH = 16;
    this.backgroundCss = 'rgb(0,0,0)';
    this.ink = 0xffffff;
    this.fullRedraw = false;
    this.resetAtlas();
  }

  // The width of "O" in a font whose line is this many CSS pixels high.
  cellWidth(height) {
    return Math.max(1, Math.round((height * this.font.advance) / (this.font.ascent + this.font.descent)));
  }

  prepare(width, height, fontHeight) {
    this.cellW = this.cellWidth(fontHeight);
    this.cellH = fontHeight;
    this.resetAtlas();
  }

  setScale(scaleX, scaleY) {
    if (scaleX === this.scaleX && scaleY === this.scaleY) return;
    this.scaleX = scaleX;
    this.scaleY = scaleY;
    this.resetAtlas();
  }

  background(color) {
    this.backgroundCss = cssColor(color);
    this.resetAtlas();
  }

  clear() {
    this.context.fillStyle = this.backgroundCss;
    this.context.fillRect(0, 0, this.canvas.width, this.canvas.height);
  }

  color(value) {
    this.ink = value;
  }

  cell(character, left, top, right, bottom) {
    const x = Math.round(left * this.scaleX);
    const y = Math.round(top * this.scaleY);
    const width = Math.round(right * this.scaleX) - x;
    const height = Math.round(bottom * this.scaleY) - y;
    if (this.fullRedraw) {
      // The plain way, kept to measure against: every glyph shaped and drawn anew.
      this.drawGlyph(this.context, character, this.ink, x, y, width, height);
      return;
    }
    const slot = this.slot(character, this.ink);
    this.context.drawImage(this.atlas, slot.x, slot.y, width, height, x, y, width, height);
  }

  restore(left, top, right, bottom) {
    const x = Math.round(left * this.scaleX);
    const y = Math.round(top * this.scaleY);
    this.context.fillStyle = this.backgroundCss;
    this.context.fillRect(x, y, Math.round(right * this.scaleX) - x, Math.round(bottom * this.scaleY) - y);
  }

  release() {
    this.resetAtlas();
  }

  resetAtlas() {
    this.atlas = null;
    this.slots = new Map();
  }

  // One glyph in one colour, its cell's background included, drawn on first use into
  // the atlas: a slot as large as the largest device-pixel cell.
  slot(character, ink) {
    const key = ink * 256 + character;
    let slot = this.slots.get(key);
    if (slot) return slot;
    const slotW = Math.ceil(this.cellW * this.scaleX);
    const slotH = Math.ceil(this.cellH * this.scaleY);
    const perRow = 32;
    const index = this.slots.size;
    const rowsNeeded = Math.floor(index / perRow) + 1;
    if (!this.atlas || this.atlas.height < rowsNeeded * slotH) {
      const grown = document.createElement('canvas');
      grown.width = perRow * slotW;
      grown.height = Math.max(1, rowsNeeded * 2) * slotH;
      const grownContext = grown.getContext('2d', { alpha: false });
      if (this.atlas) grownContext.drawImage(this.atlas, 0, 0);
      this.atlas = grown;
      this.atlasContext = grownContext;
    }
    slot = { x: (index % perRow) * slotW, y: Math.floor(index / perRow) * slotH };
    const target = this.atlasContext;
    target.save();
    target.beginPath();
    target.rect(slot.x, slot.y, slotW, slotH);
    target.clip();
    target.fillStyle = this.backgroundCss;
    target.fillRect(slot.x, slot.y, slotW, slotH);
    this.drawGlyph(target, character, ink, slot.x, slot.y, slotW, slotH);
    target.restore();
    this.slots.set(key, slot);
    return slot;
  }

  // Centred in a box of whole device pixels whose height the font's line fills and
  // whose width its advance fills (stretched or squeezed by a fraction of a pixel), so
  // that the line characters, drawn out to their edges in the font, cover every
  // pixel of the box to its edges at any ratio.
  drawGlyph(target, character, ink, x, y, width, height) {
    const em = (height * this.font.unitsPerEm) / (this.font.ascent + this.font.descent);
    const advance = (em * this.font.advance) / this.font.unitsPerEm;
    target.font = `${em}px "${this.family}", monospace`;
    target.textAlign = 'center';
    target.textBaseline = 'alphabetic';
    target.fillStyle = cssColor(ink);
    const shown = character >= 0x20 && character < 0x7f ? String.fromCharCode(character) : '?';
    target.setTransform(width / advance, 0, 0, 1, x + width / 2, y + (height * this.font.ascent) / (this.font.ascent + this.font.descent));
    target.fillText(shown, 0, 0);
    target.setTransform(1, 0, 0, 1, 0, 0);
  }
}
