// The application object: reads the settings, picks the mode from the command line and
// either runs the configuration dialog or the saver window.
#pragma once

#include <memory>

#include "shell/common/saver_settings.h"
#include "shell/windows/framework.h"
#include "shell/windows/saver_window.h"

namespace bw {

class CbrinewhistleApp : public win::Application {
public:
    CbrinewhistleApp() = default;
    ~CbrinewhistleApp() override;

    bool initInstance() override;
    int exitInstance() override;

private:
    std::unique_ptr<CSaverWindow> saverWindow_;
};

}  // namespace bw
