/*
 * Packs a clip's float samples into an in-memory WAV file: a 44-byte header, then one signed
 * 16-bit value per sample. Multi-byte fields go through one helper that emits the lowest byte
 * first, as the format demands whatever the host's byte order.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sixdice {

namespace {
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
}  // namespace

std::string EncodeWav(const AudioClip& clip) {
    constexpr int BYTES_PER_SAMPLE = 2;
    const auto dataBytes = static_cast<std::uint32_t>(clip.Samples().size() * BYTES_PER_SAMPLE);
    const auto rate = static_cast<std::uint32_t>(std::max(clip.sampleRate, 1));
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The size field leaves out its own four bytes and the four of "RIFF", hence 44 - 8 = 36;
    // three samples give 36 + 6 = 42.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, 16, 4);  // format chunk size
    PutLittleEndian(out, 1, 2);   // PCM
    PutLittleEndian(out, 1, 2);   // mono
    PutLittleEndian(out, rate, 4);
    PutLittleEndian(out, rate * BYTES_PER_SAMPLE, 4);
    PutLittleEndian(out, BYTES_PER_SAMPLE, 2);
    PutLittleEndian(out, 16, 2);
    out += "data";
    PutLittleEndian(out, dataBytes, 4);
    for (const float s : clip.Samples()) {
        // NaN has to be caught first, because clamp would pass it through to lround. Full scale
        // maps to -32767..32767.
        const float clamped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
        const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
        PutLittleEndian(out, static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

}  // namespace sixdice
