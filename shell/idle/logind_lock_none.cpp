// Built without libsystemd's headers: the lock plan refuses --idle --lock beforehand.
#include "shell/idle/logind_lock.h"

namespace bw::idle {

bool lockSessionThroughLogind(std::string& error) {
    error = "brinewhistle: this build has no D-Bus support to ask logind to lock the session";
    return false;
}

}  // namespace bw::idle
