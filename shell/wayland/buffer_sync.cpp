#include "shell/wayland/buffer_sync.h"

namespace bw::wl {

const BufferSync::Copy& BufferSync::attach(size_t index, std::span<const PixelRect> changes) {
    copy_.rects.clear();
    copy_.whole = index >= buffers_.size() || buffers_[index].all;
    if (!copy_.whole) {
        copy_.rects = buffers_[index].rects;
        copy_.rects.insert(copy_.rects.end(), changes.begin(), changes.end());
    }
    for (size_t i = 0; i < buffers_.size(); ++i) {
        Lag& lag = buffers_[i];
        if (i == index) {
            lag.all = false;
            lag.rects.clear();
        } else if (!lag.all && lag.rects.size() + changes.size() > kMaxStale) {
            lag.all = true;
            lag.rects.clear();
        } else if (!lag.all) {
            lag.rects.insert(lag.rects.end(), changes.begin(), changes.end());
        }
    }
    return copy_;
}

}  // namespace bw::wl
