#pragma once

#include "platform/core/Component.h"

namespace sixdice {

// Marks a control for developers: outside a development build its entity is switched off when the
// component is added. Developer controls carry "[Dev]" in their names.
class DeveloperOnly : public Component {
public:
    static bool IsDevelopmentBuild();
    // Tests and the developer's command line may turn the tools on in any build.
    static void SetDevelopmentBuild(bool development);

protected:
    void Awake() override;
};

}  // namespace sixdice
