/*
 * Constructs the shared presenter on first call, not at program load.
 */
#include "display/gdi/gdi_presenter.h"

namespace bw {

GdiPresenter& gdiPresenter() {
    static GdiPresenter presenter;
    return presenter;
}

}  // namespace bw
