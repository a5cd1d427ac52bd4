#include "shell/posix/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "shell/common/ini_settings.h"

namespace bw::posix {
namespace {

// What a path that is not a regular file turned out to be, for the warning.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

common::SaverSettings loadSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    if (path.empty()) return {};
    const std::string shownPath = common::escapeForMessage(path, 4096);
    const auto refuse = [&](const std::string& why) {
        warnings.push_back("brinewhistle: cannot read " + shownPath + ": " + why + "; using the default settings");
        return common::SaverSettings{};
    };
    const auto tooLarge = [&] {
        return refuse("larger than " + std::to_string(kMaxSettingsFileBytes / 1024) + " KiB");
    };

    // Looked at before it is opened, so a device or a FIFO is never opened at all; the
    // open below checks again what it actually got.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return refuse(std::strerror(errno));
    }
    if (!S_ISREG(before.st_mode)) return refuse(std::string("it is ") + kindOf(before.st_mode));
    if (before.st_size > static_cast<off_t>(kMaxSettingsFileBytes)) return tooLarge();

    // Non-blocking: should it have been swapped for a FIFO meanwhile, the open still returns.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return {};
        return refuse(std::strerror(errno));
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(opened.st_mode)) return refuse(std::string("it is ") + kindOf(opened.st_mode));
    if (opened.st_size > static_cast<off_t>(kMaxSettingsFileBytes)) return tooLarge();

    // One byte more than the limit tells a file that grew since fstat.
    std::string bytes(kMaxSettingsFileBytes + 1, '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            return refuse(std::strerror(errno));
        }
        filled += static_cast<size_t>(count);
    }
    if (filled > kMaxSettingsFileBytes) return tooLarge();
    bytes.resize(filled);
    return common::parseSettingsText(bytes, path, warnings);
}

}  // namespace bw::posix
