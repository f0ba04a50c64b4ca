#pragma once

#include "ui/pages/CanvasShowable.h"

namespace sixdice {

// A sliding menu page: it also raises the click blocker behind it and rustles like paper. The blocker
// message and the sound go out even when the page was already where it was asked to be.
class CanvasPage : public CanvasShowable {
public:
    static constexpr float PAPER_VOLUME = 0.5f;

    using CanvasShowable::CanvasShowable;
    using CanvasShowable::Hide;

    void Show() override;
    void Hide() override { Hide(nullptr); }
    void Hide(Callback callback) override;
};

}  // namespace sixdice
