/*
 * Keeps one process-wide flag, preset by whether NDEBUG is defined, and switches an entity off if
 * the flag is false when its component awakes.
 */
#include "ui/widgets/DeveloperOnly.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {
#ifdef NDEBUG
bool developmentBuild = false;
#else
bool developmentBuild = true;
#endif
}  // namespace

bool DeveloperOnly::IsDevelopmentBuild() {
    return developmentBuild;
}

void DeveloperOnly::SetDevelopmentBuild(bool development) {
    developmentBuild = development;
}

// The flag is read here once, so a later SetDevelopmentBuild neither hides nor revives this
// entity.
void DeveloperOnly::Awake() {
    Entity& entity = GetEntity();
    if (!developmentBuild) {
        entity.SetActive(false);
    }
    if (entity.name.find("[Dev]") == std::string::npos) {
        Log::Warning("Developer Only script applied to apparently non-developer object: " + entity.name);
    }
}

}  // namespace sixdice
