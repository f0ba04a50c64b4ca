/*
 * Writes whole numbers with the digit grouping of a locale. The device's culture is looked up on
 * first use and kept in one slot shared by Device and SetDevice; a locale that fails to load or
 * does not group digits is replaced by the invariant culture.
 */
#include "progression/NumberCulture.h"

#include <locale>
#include <optional>
#include <stdexcept>

#include "platform/core/Log.h"

namespace sixdice {

namespace {
// A function-local static is built on first call, so other static initialisers may use it.
std::optional<NumberCulture>& DeviceSlot() {
    static std::optional<NumberCulture> culture;
    return culture;
}
}  // namespace

NumberCulture NumberCulture::FromLocaleName(const std::string& name) {
    try {
        const std::locale locale(name.c_str());
        const auto& punct = std::use_facet<std::numpunct<char>>(locale);
        if (punct.grouping().empty() || punct.grouping()[0] <= 0) {
            return Invariant();
        }
        return NumberCulture{punct.thousands_sep(), punct.grouping()};
    } catch (const std::runtime_error&) {
        Log::Warning("Unknown locale \"" + name + "\"; numbers are written in the invariant form");
        return Invariant();
    }
}

// The reference points into the shared slot, so a later SetDevice also changes what earlier
// callers see.
const NumberCulture& NumberCulture::Device() {
    std::optional<NumberCulture>& slot = DeviceSlot();
    if (!slot) {
        slot = FromLocaleName("");
    }
    return *slot;
}

void NumberCulture::SetDevice(const NumberCulture& culture) {
    DeviceSlot() = culture;
}

// Builds the text from the last digit backwards and reverses it at the end. Grouping must not be
// empty. With groups of 3 then 2, 1234567 becomes 12,34,567.
std::string NumberCulture::FormatWhole(long long value) const {
    // Negating as unsigned also works for the lowest long long, whose positive value does not fit
    // the signed type.
    const std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                        : static_cast<unsigned long long>(value));
    std::string reversed;
    size_t groupIndex = 0;
    int inGroup = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        const int size = groupIndex < grouping.size() ? grouping[groupIndex] : grouping.back();
        // A size of 0 or less ends the grouping: the remaining digits follow without separators.
        if (size > 0 && inGroup == size) {
            reversed += groupSeparator;
            inGroup = 0;
            if (groupIndex + 1 < grouping.size()) {
                ++groupIndex;
            }
        }
        reversed += digits[i];
        ++inGroup;
    }
    std::string out(reversed.rbegin(), reversed.rend());
    return value < 0 ? "-" + out : out;
}

}  // namespace sixdice
