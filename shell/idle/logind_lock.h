// Asks logind to lock this session, as loginctl lock-session does: the desktop's own lock
// screen (GNOME's, KDE's, an X11 locker that xss-lock runs) then locks, under the saver.
#pragma once

#include <string>

namespace bw::idle {

// False, with one line in error, when logind cannot be asked or refuses.
bool lockSessionThroughLogind(std::string& error);

}  // namespace bw::idle
