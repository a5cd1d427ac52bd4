#include "shell/wayland/wayland_saver.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "display/raster/raster_font.h"
#include "engine/random.h"
#include "shell/common/saver_start.h"
#include "shell/idle/gnome_idle_monitor.h"
#include "shell/lock/lock_plan.h"
#include "shell/lock/pam_checker.h"
#include "shell/posix/event_loop.h"
#include "shell/posix/font.h"
#include "shell/posix/signal_flags.h"
#include "shell/wayland/wayland_client.h"
#include "shell/wayland/wayland_layer.h"
#include "shell/wayland/wayland_lock_input.h"
#include "shell/wayland/wayland_session_lock.h"
#include "shell/wayland/wayland_showings.h"
#include "shell/wayland/wayland_surface.h"

namespace bw::wayland {
namespace {

// The exit status when the font cannot be found.
constexpr int kNoFont = 2;
constexpr int32_t kDefaultWindowWidth = 1024;
constexpr int32_t kDefaultWindowHeight = 640;

using Mode = ShowMode;

// Whole milliseconds until a deadline, rounded up.
int millisecondsUntil(double deadlineMs) {
    const double left = std::ceil(deadlineMs - posix::monotonicMs());
    return left <= 0 ? 0 : static_cast<int>(std::min(left, 60'000.0));
}

// SaverSink holds just a reference to it, so its pointerAt is defined further down, where the list
// can be read.
class Surfaces;

// The saver's exit rules over seat input.
class SaverSink : public InputSink {
public:
    SaverSink(const Surfaces& surfaces, bool onlyEscape) : surfaces_(surfaces), rules_(onlyEscape) {}
    void pointerAt(wl_surface* surface, double x, double y) override;
    void buttonPressed(uint32_t button) override { ended_ = ended_ || rules_.buttonPressed(button); }
    void keyPressed(uint32_t keysym, uint32_t keycode) override {
        const bool escape = keysym == XKB_KEY_Escape || (keysym == 0 && keycode == KEY_ESC);
        ended_ = ended_ || rules_.keyPressed(escape);
    }
    bool ended() const { return ended_; }

private:
    const Surfaces& surfaces_;
    SaverInput rules_;
    bool ended_ = false;
};

// A window's own keys: Escape or q close it, as the X11 window does.
class WindowSink : public InputSink {
public:
    void pointerAt(wl_surface*, double, double) override {}
    void buttonPressed(uint32_t) override {}
    void keyPressed(uint32_t keysym, uint32_t keycode) override {
        if (keysym == XKB_KEY_Escape || keysym == XKB_KEY_q || keysym == XKB_KEY_Q ||
            (keysym == 0 && (keycode == KEY_ESC || keycode == KEY_Q))) {
            ended_ = true;
        }
    }
    bool ended() const { return ended_; }

private:
    bool ended_ = false;
};

class Surfaces {
public:
    // seed: each surface's aquarium draws from this seed when there is one. lock and
    // prompt: the session lock whose surfaces these are, and the prompt drawn over them
    // (the Lock mode's only).
    Surfaces(Client& client, RasterFont& font, const StartOptions& start, int32_t dpi, Mode mode,
             std::optional<uint64_t> seed, SessionLock* lock = nullptr, const lock::PasswordPrompt* prompt = nullptr)
        : client_(client), font_(font), start_(start), dpi_(dpi), mode_(mode), seed_(seed), lock_(lock),
          prompt_(prompt) {}
    ~Surfaces() {
        for (const auto& remake : remakes_) wl_callback_destroy(remake->callback);
    }
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;

    // A surface for this output, or for the window when output is null. An output whose
    // surface cannot be made is left bare.
    bool add(Output* output, LogicalSize windowSize, std::string& error) {
        auto made = std::make_unique<OutputSurface>(client_, font_, start_, dpi_, output, windowSize, budget_,
                                                    seed_ ? seededRandomSource(*seed_) : secureRandomSource(), prompt_);
        std::unique_ptr<SurfaceRole> role;
        wl_output* where = output ? output->output : nullptr;
        switch (mode_) {
            case Mode::FullScreen:
                role = makeLayerRole(client_, made->surface(), where, LayerKind::Overlay, *made);
                if (!role) role = makeFullScreenToplevel(client_, made->surface(), where, *made);
                if (!role) error = "brinewhistle: the Wayland compositor offers neither layer-shell nor xdg_wm_base";
                break;
            case Mode::Wallpaper:
                made->passInputThrough();
                role = makeLayerRole(client_, made->surface(), where, LayerKind::Background, *made);
                break;
            case Mode::Window:
                role = makeWindow(client_, made->surface(), windowSize.width, windowSize.height, *made, error);
                break;
            case Mode::Lock:
                // Once the lock is over (refused, or unlocked) no output gets a lock surface.
                role = lock_ ? lock_->surfaceFor(made->surface(), where, *made) : nullptr;
                break;
        }
        if (!role) {
            if (output) refused_.push_back(output);
            return false;
        }
        made->setRole(std::move(role));
        made->commitRole();
        list_.push_back(std::move(made));
        return true;
    }

    // The output went: its surface, and anything waiting to be made for it, go too.
    void removeFor(const Output& output) {
        std::erase_if(list_, [&output](const std::unique_ptr<OutputSurface>& s) { return s->output() == &output; });
        std::erase(refused_, &output);
        closesInARow_.erase(&output);
        std::erase_if(remakes_, [&output](const std::unique_ptr<Remake>& remake) {
            if (remake->output != &output) return false;
            wl_callback_destroy(remake->callback);
            return true;
        });
    }

    // Deals with the surfaces that closed: one with no usable size leaves its output bare;
    // one the compositor took away is made again while its output lasts (a layer surface
    // may be closed at any time). True when the user closed one (the window, or a
    // full-screen toplevel), which ends the program.
    bool dropClosed() {
        bool userClosed = false;
        for (auto it = list_.begin(); it != list_.end();) {
            if (!(*it)->closed()) {
                ++it;
                continue;
            }
            userClosed = userClosed || (*it)->closedByUser();
            Output* output = (*it)->output();
            const bool unusable = (*it)->unusable();
            const bool configured = (*it)->wasConfigured();
            it = list_.erase(it);
            if (!output || userClosed) continue;
            if (unusable) {
                refused_.push_back(output);
                continue;
            }
            // A compositor that closes every new surface before it gets a size will not
            // show one: after a few such, the output stays bare.
            int& closes = closesInARow_[output];
            closes = configured ? 1 : closes + 1;
            if (closes > kMostClosesInARow) {
                std::fprintf(stderr, "brinewhistle: the compositor keeps closing the surface on output %s; nothing is "
                                     "drawn there\n", output->name.c_str());
                refused_.push_back(output);
                continue;
            }
            remakeAfterRoundTrip(output);
        }
        return userClosed;
    }

    // Nothing is shown and nothing will be: the window is gone, or every output there is
    // has been described and refused. With no output at all it waits for one.
    // A locked session stays locked however few outputs show it.
    bool nothingCanShow() const {
        if (mode_ == Mode::Lock || !list_.empty() || !remakes_.empty()) return false;
        if (mode_ == Mode::Window) return true;
        const auto& outputs = client_.outputs();
        return !outputs.empty() && std::all_of(outputs.begin(), outputs.end(), [this](const std::unique_ptr<Output>& o) {
                   return o->described && std::find(refused_.begin(), refused_.end(), o.get()) != refused_.end();
               });
    }

    const std::vector<std::unique_ptr<OutputSurface>>& list() const { return list_; }

private:
    static constexpr int kMostClosesInARow = 3;
    struct Remake {
        Surfaces* owner;
        Output* output;
        wl_callback* callback;
    };
    static const wl_callback_listener kRemakeListener;

    // The close may come before the news that its output went: a round trip later that
    // news is in, and an output still there gets its surface again.
    void remakeAfterRoundTrip(Output* output) {
        auto remake = std::make_unique<Remake>(Remake{this, output, wl_display_sync(client_.display())});
        wl_callback_add_listener(remake->callback, &kRemakeListener, remake.get());
        remakes_.push_back(std::move(remake));
    }
    void remakeDone(Remake* done) {
        Output* output = done->output;
        wl_callback_destroy(done->callback);
        std::erase_if(remakes_, [done](const std::unique_ptr<Remake>& remake) { return remake.get() == done; });
        std::string error;
        if (!add(output, {}, error)) std::fprintf(stderr, "%s\n", error.c_str());
    }

    Client& client_;
    RasterFont& font_;
    StartOptions start_;
    int32_t dpi_;
    Mode mode_;
    std::optional<uint64_t> seed_;
    SessionLock* lock_;
    const lock::PasswordPrompt* prompt_;
    BufferBudget budget_;
    std::vector<std::unique_ptr<OutputSurface>> list_;
    std::vector<const Output*> refused_;
    std::vector<std::unique_ptr<Remake>> remakes_;
    std::map<const Output*, int> closesInARow_;
};

const wl_callback_listener Surfaces::kRemakeListener = {
    .done = [](void* data, wl_callback*, uint32_t) {
        auto* remake = static_cast<Remake*>(data);
        remake->owner->remakeDone(remake);
    },
};

void SaverSink::pointerAt(wl_surface* surface, double x, double y) {
    for (const auto& known : surfaces_.list()) {
        if (known->surface() != surface) continue;
        const common::ScreenPoint origin = known->origin();
        const common::ScreenPoint where{static_cast<int32_t>(std::floor(x)) + origin.x,
                                        static_cast<int32_t>(std::floor(y)) + origin.y};
        ended_ = ended_ || rules_.pointerAt(where);
        return;
    }
}

bool refuseWallpaper(const Client& client) {
    if (client.layerShell()) return false;
    std::fprintf(stderr, layerShellBuilt()
                             ? "brinewhistle: this Wayland compositor has no layer-shell, so no wallpaper layer "
                               "(--wallpaper needs zwlr_layer_shell_v1)\n"
                             : "brinewhistle: this build has no layer-shell support, so --wallpaper cannot run on "
                               "Wayland\n");
    return true;
}

// What the locked saver's loop does each turn beside the surfaces: the compositor's
// answers to the lock, the prompt's keyboard and time, a password to check or its
// verdict. Set once the saver is to end: status then holds its exit status.
struct LockTurn {
    bool over = false;
    int status = 0;
};
LockTurn turnLock(const Client& client, SessionLock& lock, lock::PasswordPrompt& prompt, lock::Unlocker& unlocker,
                  bool& problemSaid) {
    switch (lock.takeAction()) {
        case lock::LockAction::Refused:
            std::fprintf(stderr, "brinewhistle: the compositor would not lock the session (another lock screen "
                                 "holds it)\n");
            return {true, 1};
        case lock::LockAction::Ended:
            std::fprintf(stderr, "brinewhistle: the compositor ended the session lock\n");
            return {true, 0};
        default: break;
    }
    const double now = posix::monotonicMs();
    prompt.setKeyboard(client.layoutName(), client.capsLockOn());
    prompt.tick(now);
    const std::optional<lock::CheckResult> result = unlocker.turn(prompt, lock.state().takesPasswords(), now);
    if (!result) return {};
    if (result->verdict == lock::CheckVerdict::Accepted && lock.passwordAccepted()) return {true, 0};
    if (result->verdict == lock::CheckVerdict::Unavailable && !problemSaid) {
        std::fprintf(stderr, "brinewhistle: the password cannot be checked: %s\n", result->problem.c_str());
        problemSaid = true;
    }
    return {};
}

}  // namespace

Showings::Showings(Client& client, RasterFont& font, const WaylandConfig& config, lock::Unlocker* unlocker)
    : client_(client), font_(font), config_(config), unlocker_(unlocker), loop_(signals_), connection_(client, loop_) {
    // A verdict wakes the loop; the locked saver's turn takes it.
    if (unlocker_) loop_.watch(unlocker_->readyFd(), POLLIN, {});
}

int Showings::show(Mode mode) {
    std::unique_ptr<SessionLock> sessionLock;
    std::optional<lock::PasswordPrompt> prompt;
    if (mode == Mode::Lock) {
        sessionLock = SessionLock::request(client_.sessionLockManager());
        if (!sessionLock || !unlocker_) return 1;
        prompt.emplace(unlocker_->secret(), unlocker_->user());
    }
    const int32_t dpi = config_.dpi.value_or(TextRenderer::kBaseDpi);
    Surfaces surfaces(client_, font_, common::saverStart(config_.settings), dpi, mode, config_.seed, sessionLock.get(),
                      prompt ? &*prompt : nullptr);
    std::string error;
    if (mode == Mode::Window) {
        const LogicalSize size{config_.width.value_or(kDefaultWindowWidth), config_.height.value_or(kDefaultWindowHeight)};
        if (!surfaces.add(nullptr, size, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } else {
        // With no output yet (a laptop's lid closed), it waits for one.
        for (const auto& output : client_.outputs()) {
            if (output->described && !surfaces.add(output.get(), {}, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
        // Outputs plugged in later get a surface of their own; those unplugged free theirs.
        client_.onOutputReady = [&surfaces, &error](Output& output) {
            if (!surfaces.add(&output, {}, error)) std::fprintf(stderr, "%s\n", error.c_str());
        };
        client_.onOutputGone = [&surfaces](Output& output) { surfaces.removeFor(output); };
    }
    SaverSink saverInput(surfaces, config_.settings.exitOnlyOnESC != 0);
    WindowSink windowInput;
    std::optional<LockSink> lockInput;
    switch (mode) {
        case Mode::FullScreen: client_.setInput(&saverInput, true); break;
        case Mode::Lock: client_.setInput(&lockInput.emplace(client_, *prompt), true); break;
        case Mode::Window: client_.setInput(&windowInput, false); break;
        case Mode::Wallpaper: client_.setInput(nullptr, false); break;
    }
    const posix::EventLoop::StopHooks stops{
        .continued = [&surfaces] {
            for (const auto& surface : surfaces.list()) surface->resume();
        },
    };

    int status = 0;
    bool unlocked = false;
    while (!posix::SignalScope::quitRequested()) {
        loop_.followStops(stops);
        if (saverInput.ended() || windowInput.ended()) break;
        if (sessionLock) {
            const LockTurn turn = turnLock(client_, *sessionLock, *prompt, *unlocker_, problemSaid_);
            if (turn.over) {
                status = turn.status;
                unlocked = !sessionLock->state().holding() && status == 0;
                break;
            }
        }
        for (const auto& surface : surfaces.list()) surface->role()->dispatch();
        if (surfaces.dropClosed()) break;
        for (const auto& surface : surfaces.list()) surface->followBudget();
        if (surfaces.nothingCanShow()) {
            std::fprintf(stderr, "brinewhistle: no output can show the aquarium\n");
            status = 1;
            break;
        }

        const double now = posix::monotonicMs();
        int timeout = -1;
        bool failed = false;
        for (const auto& surface : surfaces.list()) {
            if (!surface->ready()) continue;
            if (surface->nextTick() <= now && !surface->tick(now, error)) {
                failed = true;
                break;
            }
            if (surface->ready()) {
                const int wait = millisecondsUntil(surface->nextTick());
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        }
        if (failed) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            break;
        }
        // A window under the pointer answers its frames at once; a lock takes every key as
        // it comes, so a password typed fast (or pasted in bulk) never piles up unread.
        const bool inUse = (mode == Mode::Window && client_.pointerOverUs()) || mode == Mode::Lock;
        if (!connection_.pump(timeout, timeout < 0 || inUse)) {
            sayConnectionLost(client_);
            status = 1;
            break;
        }
    }
    client_.setInput(nullptr, false);
    client_.onOutputReady = nullptr;
    client_.onOutputGone = nullptr;
    if (unlocker_) unlocker_->settle();
    // The protocol's own advice: the unlock must have reached the compositor before the
    // program may go on to end.
    if (unlocked && wl_display_roundtrip(client_.display()) < 0) status = 1;
    return status;
}

lock::LockPlan lockPlanFor(const Client& client, const WaylandConfig& config) {
    const lock::LockPlan plan = lock::planLock(lock::LockOffer{
        .asked = config.lock,
        .idle = config.idleSeconds.has_value(),
        .onWayland = true,
        .sessionLock = client.sessionLockManager() != nullptr,
        .pamBuilt = lock::pamBuilt(),
        .busBuilt = idle::busBuilt(),
    });
    if (!plan.message.empty()) std::fprintf(stderr, "%s\n", plan.message.c_str());
    return plan;
}

std::unique_ptr<lock::Unlocker> unlockerFor(const lock::LockPlan& plan, int& status) {
    status = 0;
    if (plan.method != lock::LockMethod::SessionLock) return nullptr;
    // Before the first key can come.
    lock::closeToDebuggers();
    std::unique_ptr<lock::Unlocker> unlocker = lock::pamUnlocker();
    if (!unlocker->usable()) {
        std::fprintf(stderr, "brinewhistle: --lock cannot keep a password in memory locked against swapping "
                             "(see ulimit -l)\n");
        status = 1;
        return nullptr;
    }
    return unlocker;
}

std::shared_ptr<Client> connect(std::string& error) { return Client::connect(error); }

int runFullScreen(Client& client, const WaylandConfig& config) {
    const lock::LockPlan plan = lockPlanFor(client, config);
    if (plan.errorStatus != 0) return plan.errorStatus;
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return kNoFont;
    int status = 0;
    const std::unique_ptr<lock::Unlocker> unlocker = unlockerFor(plan, status);
    if (status != 0) return status;
    Showings showings(client, *font, config, unlocker.get());
    return showings.show(unlocker ? Mode::Lock : Mode::FullScreen);
}

int runWallpaper(Client& client, const WaylandConfig& config) {
    if (refuseWallpaper(client)) return 1;
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return kNoFont;
    Showings showings(client, *font, config, nullptr);
    return showings.show(Mode::Wallpaper);
}

int runWindow(Client& client, const WaylandConfig& config) {
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return kNoFont;
    Showings showings(client, *font, config, nullptr);
    return showings.show(Mode::Window);
}

}  // namespace bw::wayland
