#pragma once

namespace sixdice {

// Static `singleton`/`main` registration: the first instance created wins; later ones leave it alone.
// The owner releases the slot when it is destroyed so a later scene can claim it again.
template <class T>
bool ClaimSingleton(T*& slot, T* self) {
    if (slot == nullptr) {
        slot = self;
        return true;
    }
    return false;
}

template <class T>
void ReleaseSingleton(T*& slot, T* self) {
    if (slot == self) {
        slot = nullptr;
    }
}

}  // namespace sixdice
