// Owners of GDI objects: each releases what it holds when it goes, so no renderer start
// can leak a font, a bitmap or a device context.
#pragma once

#include <windows.h>

#include <cstdint>

namespace bw {

namespace gdi {

// A created font, brush, pen or bitmap; deleted when the owner goes.
class OwnedObject {
public:
    OwnedObject() = default;
    explicit OwnedObject(HGDIOBJ object) : object_(object) {}
    ~OwnedObject() { reset(); }
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;

    HGDIOBJ get() const { return object_; }
    void reset(HGDIOBJ object = nullptr);

private:
    HGDIOBJ object_ = nullptr;
};

// A memory device context from CreateCompatibleDC; deleted when the owner goes.
class MemoryDC {
public:
    MemoryDC() = default;
    explicit MemoryDC(HDC model) : dc_(CreateCompatibleDC(model)) {}
    ~MemoryDC() { reset(); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC get() const { return dc_; }
    void reset(HDC dc = nullptr);

private:
    HDC dc_ = nullptr;
};

// A window's client context (GetDC) or whole-window context (GetWindowDC), released
// with ReleaseDC when the owner goes.
class WindowDC {
public:
    enum class Area { client, whole };
    WindowDC(HWND window, Area area);
    ~WindowDC();
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// One SelectObject whose previous object is put back by restore() or by the owner's end.
class Selection {
public:
    Selection() = default;
    ~Selection() { restore(); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    void select(HDC dc, HGDIOBJ object);
    // Puts the previous object back, only if one was saved.
    void restore();

private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// A 32-bit top-down bitmap for the model context whose pixels this process can reach:
// each pixel is 0x00RRGGBB, rows follow each other without padding. Null on failure,
// with *bits null too.
HBITMAP createPixelBitmap(HDC model, int32_t width, int32_t height, uint32_t** bits);

}  // namespace gdi

}  // namespace bw
