// The program entry: the one application object and the hand-over to it.
#include <windows.h>

#include "shell/windows/brinewhistle_app.h"

namespace {

bw::windows::CbrinewhistleApp theApp;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return theApp.runProgram(instance, commandLine);
}
