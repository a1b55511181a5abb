#pragma once

#include <juce_core/juce_core.h>

namespace orvantis::platform
{
/** The operating system's exclusive file locks: flock() here. Each open gives a fresh open file
    description, so two holders in one process exclude each other as two processes do, and a
    process that ends gives its locks back with its descriptors. */
namespace FileLocking
{
/** Opens (creating it, private to the user) the file to be locked; -1 when it cannot. */
int open (const juce::File& file);
void close (int descriptor);

enum class Attempt
{
    locked,
    busy,
    failed
};

/** One try for the exclusive lock, without waiting. */
Attempt tryLock (int descriptor);
} // namespace FileLocking

/** An exclusive claim on a file, held from a successful `tryClaim` until `release`, the
    object's end or the process's end. Never waits. */
class FileClaim
{
public:
    FileClaim() = default;
    ~FileClaim() { release(); }

    /** True when the claim is held now (also when it already was); false when another holder
        has it or the file cannot be opened. The file's folder must exist. */
    bool tryClaim (const juce::File& file);

    void release();

    bool isHeld() const noexcept { return descriptor >= 0; }

    /** True when nobody holds a claim on `file` at this moment (it is claimed for an instant to
        find out); false also when the file cannot be opened. */
    static bool isFree (const juce::File& file);

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (FileClaim)
};
} // namespace orvantis::platform
