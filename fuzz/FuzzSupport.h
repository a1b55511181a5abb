#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace orvantis::fuzz
{
/** Gives this fuzzing process a home of its own under the temporary folder: HOME, the XDG
    folders and TMPDIR point inside it, so no target touches a real user's settings, registry
    or log. Settings keys go to an in-memory credential store. The home is removed when the
    process exits normally. Call once, before anything else. */
juce::File prepareHome();

/** The home prepareHome() made. */
juce::File home();

/** Empties the shared log now and then: a long run would otherwise fill the disk with
    "Restored ..." lines. Cheap; call once per input. */
void keepLogSmall();

/** Writes `bytes` as the whole content of `file` (truncating first). */
void writeFile (const juce::File& file, const void* bytes, size_t size);

/** Reads the fuzzer's bytes piece by piece; what is missing reads as zero or empty. */
class InputReader
{
public:
    InputReader (const uint8_t* data, size_t size) : bytes (data), remaining (size) {}

    uint8_t byte() noexcept;
    uint16_t word() noexcept;

    /** The next `count` bytes at most, as a block. */
    juce::MemoryBlock block (size_t count);

    /** Everything that is left. */
    juce::MemoryBlock rest();

    size_t size() const noexcept { return remaining; }

private:
    const uint8_t* bytes;
    size_t remaining;
};

/** Stops the process the way libFuzzer reports a crash, with `why` on stderr: for properties a
    target checks itself (a state that does not read back as it was written). */
[[noreturn]] void fail (const char* why);
} // namespace orvantis::fuzz
