// The runs that need no terminal: one picture as plain text, and the gallery of drawings.
#pragma once

#include <functional>
#include <string_view>

#include "display/terminal/terminal_encoder.h"
#include "engine/scene.h"
#include "shell/common/saver_settings.h"
#include "shell/posix/posix_options.h"

namespace bw::posix {

// Runs the aquarium on this presenter without a screen: the seed if one is given, then
// options.ticks ticks of 100 ms by a hand-driven clock. show is called while the scene
// still runs, with the grid of the last render pass in place; the scene is then stopped.
void runHeadless(Presenter& presenter, const PosixOptions& options, const SaverSettings& settings,
                 const std::function<void()>& show);

// Writes text to standard output and returns the exit status: 0 when it is written, or
// when the reader went away (| head); 1 with one line on standard error naming the reason
// for any other failure (a full disk, a closed descriptor).
int writeStandardOutput(std::string_view text);

// Prints the grid of the last render pass after options.ticks ticks. Returns the exit status.
int runPrint(const PosixOptions& options, const SaverSettings& settings);

// Prints every catalogue template, frame by frame, in its colours. Returns the exit status.
int runGallery(ColorMode mode);

}  // namespace bw::posix
