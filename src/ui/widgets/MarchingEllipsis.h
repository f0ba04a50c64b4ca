#pragma once

#include <string>

#include "platform/core/Component.h"

namespace sixdice {

namespace ui2d {
class TextLabel;
}

// "Waiting" . / .. / ... on the label of its entity, one step every `delay` seconds of real time.
class MarchingEllipsis : public Component {
public:
    const std::string& Ellipsis() const { return ellipsis; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    ui2d::TextLabel* text = nullptr;
    std::string defaultText;
    std::string ellipsis;
    float timer = 0.0f;
    float delay = 0.4f;
};

}  // namespace sixdice
