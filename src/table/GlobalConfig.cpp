/*
 * Claims the singleton slot for the shared curves in Awake and releases it in OnDestroy.
 */
#include "table/GlobalConfig.h"

#include "platform/core/Singleton.h"

namespace sixdice {

GlobalConfig* GlobalConfig::singleton = nullptr;

void GlobalConfig::Awake() {
    ClaimSingleton(singleton, this);
}

void GlobalConfig::OnDestroy() {
    ReleaseSingleton(singleton, this);
}

}  // namespace sixdice
