#include "shell/wayland/buffer_sync.h"

namespace bw::wayland {

const BufferSync::Copy& BufferSync::catchUp(size_t index) {
    copy_.rects.clear();
    copy_.whole = index >= buffers_.size() || buffers_[index].all;
    if (index < buffers_.size()) {
        Lag& lag = buffers_[index];
        if (!copy_.whole) copy_.rects.swap(lag.rects);
        lag.all = false;
        lag.rects.clear();
    }
    return copy_;
}

void BufferSync::drawn(size_t index, std::span<const PixelRect> changes) {
    for (size_t i = 0; i < buffers_.size(); ++i) {
        Lag& lag = buffers_[i];
        if (i == index || lag.all) continue;
        if (lag.rects.size() + changes.size() > kMaxStale) {
            lag.all = true;
            lag.rects.clear();
        } else {
            lag.rects.insert(lag.rects.end(), changes.begin(), changes.end());
        }
    }
}

}  // namespace bw::wayland
