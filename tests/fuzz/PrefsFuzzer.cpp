// The preferences file as the game reads it at start-up; what it keeps must save and read back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MemoryFileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        sixdice::Log::SetSink([](const sixdice::LogRecord&) {});
        return true;
    }();
    (void)quiet;
    sixdice::fuzz::MemoryFileSystem fs;
    const std::filesystem::path file = "/fuzz/prefs.json";
    const std::string input(reinterpret_cast<const char*>(data), size);
    fs.files[file] = input;
    sixdice::PrefsStore prefs(fs, file);
    // A caller's own text, not UTF-8 perhaps, under a key of the input.
    prefs.SetString(input.substr(0, 8), input);
    if (!prefs.Flush()) {
        std::abort();
    }
    const std::string saved = fs.files[file];
    sixdice::PrefsStore again(fs, file);
    if (!again.Flush() || fs.files[file] != saved) {
        std::abort();
    }
    return 0;
}
