// A stand-in for the system's screen-saver settings page: a window with a client area
// the size of a preview, whose handle it prints so a test can pass it to "/p".
// Usage: preview_host [width height [x y]]   (client size, default 320 x 240; the window's
// top-left corner on the screen, default 40, 40)
// Standard output, one line each:
//   HWND <decimal>                         at start
//   CHILD <w> <h> <style hex> <ex hex>     for each child window, when the key c is pressed
//   CHILDREN <n>                           after those lines
// The key q closes the host, as the settings page closes when the user leaves it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

BOOL CALLBACK reportChild(HWND child, LPARAM count) {
    RECT rect{};
    GetWindowRect(child, &rect);
    std::printf("CHILD %ld %ld %lx %lx\n", rect.right - rect.left, rect.bottom - rect.top,
                static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(child, GWL_EXSTYLE)));
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        if (wParam == 'q') {
            DestroyWindow(hwnd);
        } else if (wParam == 'c') {
            int count = 0;
            EnumChildWindows(hwnd, reportChild, reinterpret_cast<LPARAM>(&count));
            std::printf("CHILDREN %d\n", count);
            std::fflush(stdout);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    int width = 320;
    int height = 240;
    int left = 40;
    int top = 40;
    if (commandLine && *commandLine) {
        char* end = nullptr;
        const long w = std::strtol(commandLine, &end, 10);
        const long h = std::strtol(end, &end, 10);
        if (w > 0 && h > 0) {
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        }
        char* after = nullptr;
        const long x = std::strtol(end, &after, 10);
        const long y = std::strtol(after, &end, 10);
        if (end != after) {
            left = static_cast<int>(x);
            top = static_cast<int>(y);
        }
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"brinewhistle_preview_host";
    RegisterClassW(&windowClass);

    RECT frame{0, 0, width, height};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    AdjustWindowRect(&frame, style, FALSE);
    const HWND host = CreateWindowExW(0, windowClass.lpszClassName, L"preview host", style | WS_VISIBLE, left, top,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                      instance, nullptr);
    if (!host) return 1;
    std::printf("HWND %lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(host)));
    std::fflush(stdout);

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
