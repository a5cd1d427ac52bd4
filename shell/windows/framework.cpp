/*
 * Ties window handles to C++ objects and runs the program from start to exit code. createEx names
 * the object being created in gCreating, dispatch stores its pointer in the window's user data,
 * and later messages find it there and go to its windowProc. After a window's last message
 * dispatch detaches the object and tells the application, which posts the quit message if that was
 * the main window, and so ends messageLoop.
 */
#include "shell/windows/framework.h"

#include <cstdio>
#include <map>
#include <tuple>

namespace bw::windows {
namespace {

Application* gApplication = nullptr;

// The object being created: attached at the first message of its window, which
// may come before the creation parameters are seen.
Window* gCreating = nullptr;

}  // namespace

Window::~Window() {
    if (hwnd_) {
        const HWND hwnd = hwnd_;
        // Detached first: the messages of this destruction must not reach a half-destroyed object.
        detach();
        DestroyWindow(hwnd);
    }
}

const wchar_t* Window::registerClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    using Key = std::tuple<UINT, HCURSOR, HBRUSH, HICON>;
    // Map entries do not move when others are added, so the name pointers handed out stay valid.
    static std::map<Key, std::wstring> registered;
    const Key key{classStyle, cursor, background, icon};
    const auto found = registered.find(key);
    if (found != registered.end()) return found->second.c_str();

    // The name spells out the whole combination, which keeps distinct ones apart: style 3 gives a
    // name beginning with brinewhistle:3: and the three handles follow.
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"brinewhistle:%x:%p:%p:%p", classStyle,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    WNDCLASSW windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &Window::dispatch;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = icon;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
    return registered.emplace(key, name).first->second.c_str();
}

bool Window::createEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                      int width, int height, HWND parent, HMENU menu) {
    gCreating = this;
    const HWND created = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu,
                                         GetModuleHandleW(nullptr), nullptr);
    gCreating = nullptr;
    // The second test fails when the class does not use dispatch, as nothing then sets hwnd_ to
    // the new window.
    return created != nullptr && hwnd_ == created;
}

LRESULT Window::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultProc(message, wParam, lParam);
}

LRESULT Window::defaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Window::detach() {
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
}

LRESULT CALLBACK Window::dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Once the object has its handle it claims no other window, so one created inside its
    // WM_CREATE handler is not mistaken for it.
    if (!window && gCreating && !gCreating->hwnd_) {
        window = gCreating;
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);

    const LRESULT result = window->windowProc(message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets. Detaching waits until windowProc has
    // returned, because defaultProc still needs hwnd_ to pass this message on.
    if (message == WM_NCDESTROY) {
        window->detach();
        if (gApplication) gApplication->onWindowGone(window);
    }
    return result;
}

Application::Application() { gApplication = this; }

Application::~Application() {
    if (gApplication == this) gApplication = nullptr;
}

Application* Application::current() { return gApplication; }

void Application::onWindowGone(Window* window) {
    if (window != mainWindow_) return;
    mainWindow_ = nullptr;
    PostQuitMessage(0);
}

int Application::runProgram(HINSTANCE instance, const char* commandLine) {
    instance_ = instance;
    commandLine_ = commandLine ? commandLine : "";
    // When initInstance returns false the loop is skipped and exitCode_ keeps its initial 0, but
    // exitInstance still runs.
    if (initInstance()) exitCode_ = messageLoop();
    return exitInstance();
}

int Application::messageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // Zero means WM_QUIT, whose wParam is the code given to PostQuitMessage: 0 when
        // onWindowGone posted it.
        if (got == 0) return static_cast<int>(message.wParam);
        if (got < 0) return -1;  // an invalid loop state: end rather than spin
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace bw::windows
