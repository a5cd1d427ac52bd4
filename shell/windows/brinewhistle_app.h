// The application object: reads the settings, picks the mode from the command line and
// either runs the configuration dialog or the saver window. It owns the process's one
// aquarium and the one GDI renderer that shows it, which the dialog's preview and the saver
// window draw through, so what the aquarium keeps across restarts lasts the whole run.
#pragma once

#include <memory>

#include "aquarium/aquarium.h"
#include "display/gdi/gdi_backend.h"
#include "display/text_renderer.h"
#include "shell/windows/framework.h"
#include "shell/windows/saver_window.h"
#include "shell/windows/shared_aquarium.h"

namespace bw::windows {

class CbrinewhistleApp : public Application {
public:
    CbrinewhistleApp();
    ~CbrinewhistleApp() override;

    bool initInstance() override;
    int exitInstance() override;

private:
    SharedAquarium shared() { return SharedAquarium{aquarium_, backend_, renderer_}; }

    GdiBackend backend_;
    Aquarium aquarium_;
    // After the backend and the aquarium: it draws through the one and shows the other.
    TextRenderer renderer_;
    std::unique_ptr<CSaverWindow> saverWindow_;
};

}  // namespace bw::windows
