// The small application framework the Windows shell is built on: an application object
// with start, message loop and exit, and a window object whose window procedure can be
// overridden. Only what the saver and its dialog need.
#pragma once

#include <windows.h>

#include <string>

namespace bw::windows {

class Window {
public:
    Window() = default;
    // Destroys the window if it still exists.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Registers a window class with these class styles, cursor, background and icon (once
    // for each distinct combination) and returns its name.
    static const wchar_t* registerClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon);

    // Creates the window and attaches it to this object before its first creation message.
    bool createEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu);

protected:
    // Every message of the window comes here; the default passes it to defaultProc.
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The system's standard processing.
    LRESULT defaultProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void detach();

    HWND hwnd_ = nullptr;
};

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object of the process.
    static Application* current();

    // Start: true runs the message loop, false ends the program at once.
    virtual bool initInstance() { return true; }
    // End, also after a false start; the result is the process exit code.
    virtual int exitInstance() { return exitCode_; }

    // The program's flow around the two: the entry point calls it.
    int runProgram(HINSTANCE instance, const char* commandLine);

    HINSTANCE instance() const { return instance_; }
    // The arguments as the system passed them, without the program path.
    const std::string& commandLine() const { return commandLine_; }

    // Destroying the main window ends the message loop.
    Window* mainWindow() const { return mainWindow_; }
    void setMainWindow(Window* window) { mainWindow_ = window; }
    void onWindowGone(Window* window);

private:
    int messageLoop();

    HINSTANCE instance_ = nullptr;
    std::string commandLine_;
    Window* mainWindow_ = nullptr;
    int exitCode_ = 0;
};

}  // namespace bw::windows
