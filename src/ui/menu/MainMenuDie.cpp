/*
 * Makes a menu die jump with a slightly random lean and spin, and plays a random sound from its
 * list. Movement and sound are independent: a die without a body can still sound, and one without
 * sounds still hops.
 */
#include "ui/menu/MainMenuDie.h"

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "table/GameAudioController.h"

namespace sixdice {

namespace {
// Draws points in the cube from -1 to 1 until one lies within the unit sphere, which keeps
// directions even where cube corners would favour the diagonals. About half the draws pass, so two
// tries are usual.
Vec3 InsideUnitSphere(Random& random) {
    for (;;) {
        const Vec3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}
}  // namespace

void MainMenuDie::Start() {
    rb = GetEntity().GetComponent<RigidBody>();
}

void MainMenuDie::Hop() {
    // Hop may be called before Start has looked up the body.
    if (rb == nullptr) {
        rb = GetEntity().GetComponent<RigidBody>();
    }
    Random& random = GetScene().GetRandom();
    const float r = random.Range(-1.0f, 1.0f);
    // One r leans both axes, so hops tilt along a single diagonal: r = 1 gives 5 up and 2.5 each
    // to the right and forward after scaling by HOP_SPEED.
    const Vec3 direction = VEC_UP + VEC_RIGHT * (0.5f * r) + VEC_FORWARD * (0.5f * r);
    if (rb != nullptr) {
        rb->WakeUp();
        rb->AddVelocityChange(direction * HOP_SPEED);
        rb->AddAngularVelocityChange(InsideUnitSphere(random) * HOP_SPIN);
    }
    if (!sounds.empty() && GameAudioController::singleton != nullptr) {
        const int index = random.Range(0, static_cast<int>(sounds.size()));
        GameAudioController::singleton->PlayClip(sounds[static_cast<size_t>(index)], 1.0f);
    }
}

}  // namespace sixdice
