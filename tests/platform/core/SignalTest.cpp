/*
 * Tests a listener list that may be changed while it is being invoked, and the scoped subscription
 * that removes its listener when it is destroyed. Additions made during a call wait for the next
 * one, while removals count at once.
 */
#include "platform/core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace sixdice {
namespace {

TEST(SignalTest, ListenersRunInOrderWithTheirArguments) {
    Signal<int, std::string> signal;
    std::vector<std::string> calls;
    signal.AddListener([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
    signal.AddListener([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
    signal.Invoke(7, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x"}));
}

TEST(SignalTest, ZeroArgumentsAndObjectSignal) {
    Signal<> plain;
    int count = 0;
    plain.AddListener([&] { ++count; });
    plain.Invoke();
    plain.Invoke();
    EXPECT_EQ(count, 2);

    ObjectSignal object;
    std::any seen;
    object.AddListener([&](const std::any& v) { seen = v; });
    object.Invoke(std::string("die"));
    EXPECT_EQ(std::any_cast<std::string>(seen), "die");
    // One ObjectSignal carries values of different types from call to call; the listener has to
    // ask for the type that was sent.
    object.Invoke(3.5f);
    EXPECT_FLOAT_EQ(std::any_cast<float>(seen), 3.5f);
}

TEST(SignalTest, AddingDuringInvokeTakesEffectNextTime) {
    Signal<> signal;
    int late = 0;
    signal.AddListener([&] { signal.AddListener([&] { ++late; }); });
    signal.Invoke();
    EXPECT_EQ(late, 0);
    // This call runs the listener added by the first and adds another, which must wait in turn, so
    // late is 1 and not 2.
    signal.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(SignalTest, RemovingDuringInvokeSkipsTheRemovedListener) {
    Signal<> signal;
    std::vector<int> calls;
    // Declared before the first listener, which captures it by reference; the real id is filled in
    // below, before Invoke.
    ListenerId second = 0;
    signal.AddListener([&] {
        calls.push_back(1);
        signal.RemoveListener(second);
    });
    second = signal.AddListener([&] { calls.push_back(2); });
    signal.AddListener([&] { calls.push_back(3); });
    signal.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(signal.ListenerCount(), 2u);
}

TEST(SignalTest, ListenerMayRemoveItselfAndClearAll) {
    Signal<> signal;
    int calls = 0;
    ListenerId self = 0;
    self = signal.AddListener([&] {
        ++calls;
        signal.RemoveListener(self);
    });
    signal.AddListener([&] {
        ++calls;
        signal.RemoveAllListeners();
    });
    signal.AddListener([&] { ++calls; });
    signal.Invoke();
    // The first two listeners ran. The second cleared the list, so the third was skipped within
    // the same call.
    EXPECT_EQ(calls, 2);
    signal.Invoke();
    EXPECT_EQ(calls, 2);
}

TEST(SignalTest, ScopedListenerRemovesItselfWhenGone) {
    Signal<int> signal;
    int sum = 0;
    {
        ScopedListener scoped(signal, [&](int n) { sum += n; });
        signal.Invoke(2);
        // The subscription passes to the new holder. It still works, giving 2 + 3 = 5, and ends
        // with the block, so the 100 is not added.
        ScopedListener moved = std::move(scoped);
        signal.Invoke(3);
    }
    signal.Invoke(100);
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(signal.ListenerCount(), 0u);
}

// An entity the session destroyed takes its signals along while a subscription to them is still held;
// a new signal may then sit where the old one was.
TEST(SignalTest, ScopedListenerThatOutlivesItsSignalLeavesANewSignalInItsPlaceAlone) {
    // Raw storage lets the test build two signals in turn at exactly the same address, which is
    // why their destructors are called by hand.
    alignas(Signal<>) unsigned char storage[sizeof(Signal<>)];
    Signal<>* first = new (storage) Signal<>();
    auto scoped = std::make_unique<ScopedListener>(*first, [] {});
    first->~Signal();
    Signal<>* second = new (storage) Signal<>();
    int calls = 0;
    second->AddListener([&] { ++calls; });
    // Its signal is already gone. Removing by address alone would reach the second signal and
    // could take away the listener just added there.
    scoped.reset();
    second->Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second->ListenerCount(), 1u);
    second->~Signal();
}

}  // namespace
}  // namespace sixdice
