// What the page's aquarium draws through: a presenter whose surface can lose its picture.
#pragma once

#include "engine/scene.h"

namespace bw::web {

class PagePresenter : public Presenter {
public:
    // The next drawGridAndPresent draws every cell, not only those that changed.
    virtual void invalidate() = 0;
};

}  // namespace bw::web
