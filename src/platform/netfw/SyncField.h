#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/netfw/Serialize.h"

namespace sixdice {

class NetComponent;

// Type-erased side of a SyncField, as its NetComponent serialises it. Reads are staged so that a
// message that turns out malformed halfway changes nothing.
class SyncFieldBase {
public:
    SyncFieldBase(const SyncFieldBase&) = delete;
    SyncFieldBase& operator=(const SyncFieldBase&) = delete;
    virtual ~SyncFieldBase() = default;

    std::uint32_t Bit() const { return bit_; }

    virtual void Write(NetWriter& writer) const = 0;
    virtual void ReadStaged(NetReader& reader) = 0;
    virtual void CommitStaged() = 0;
    virtual void DiscardStaged() = 0;

protected:
    explicit SyncFieldBase(NetComponent& owner);
    void MarkDirty();

private:
    NetComponent& owner_;
    std::uint32_t bit_ = 0;
};

// A field replicated from the host to clients. Bits follow declaration order (1, 2, 4, ...), so
// declare it as a member of its NetComponent: `SyncField<bool> isVisible{*this};`.
// Set marks the bit only when the value changes; T needs operator== and a Serialize.
template <class T>
class SyncField final : public SyncFieldBase {
public:
    explicit SyncField(NetComponent& owner, T initial = T{})
        : SyncFieldBase(owner), value_(std::move(initial)) {}

    const T& Get() const { return value_; }
    operator const T&() const { return value_; }

    void Set(const T& value) {
        if (!(value == value_)) {
            value_ = value;
            MarkDirty();
        }
    }

    void Write(NetWriter& writer) const override { sixdice::Write(writer, value_); }
    void ReadStaged(NetReader& reader) override {
        staged_.emplace();
        Serialize(reader, *staged_);
    }
    void CommitStaged() override {
        if (staged_) {
            value_ = std::move(*staged_);
            staged_.reset();
        }
    }
    void DiscardStaged() override { staged_.reset(); }

private:
    T value_;
    std::optional<T> staged_;
};

}  // namespace sixdice
