// The runs that need no terminal: one picture as plain text, and the gallery of drawings.
#pragma once

#include "display/terminal_encoder.h"
#include "shell/posix_options.h"
#include "shell/saver_settings.h"

namespace bw::posix {

// Prints the grid of the last render pass after options.ticks ticks. Returns the exit status.
int runPrint(const PosixOptions& options, const SaverSettings& settings);

// Prints every catalogue template, frame by frame, in its colours. Returns the exit status.
int runGallery(ColorMode mode);

}  // namespace bw::posix
