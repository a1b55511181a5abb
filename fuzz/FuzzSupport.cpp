#include "FuzzSupport.h"

#include "settings/InMemoryCredentialStore.h"
#include "settings/SettingsManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace orvantis::fuzz
{
namespace
{
juce::File fuzzHome;
pid_t fuzzHomeOwner = 0;
int inputsSinceTrim = 0;
constexpr int inputsBetweenTrims = 5000;

void point (const char* variable, const juce::File& folder)
{
    folder.createDirectory();
    setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
}

/** Run by exit(), which is how libFuzzer ends a run that found nothing; a crash ends through
    _Exit and leaves the home behind with the log of what happened. A process forked from the
    owner without exec shares the home and leaves it to the owner; the children of -fork and
    -jobs are fresh processes with homes of their own. */
void removeHome()
{
    if (getpid() != fuzzHomeOwner)
        return;

    std::error_code ignored;
    std::filesystem::remove_all (fuzzHome.getFullPathName().toStdString(), ignored);
}
} // namespace

juce::File prepareHome()
{
    if (fuzzHome != juce::File())
        return fuzzHome;

    const char* base = std::getenv ("ORVANTIS_FUZZ_TMP");
    juce::String pattern = juce::String (base != nullptr ? base : "/tmp") + "/orvantis-fuzz-XXXXXX";
    std::vector<char> name (pattern.toRawUTF8(), pattern.toRawUTF8() + pattern.getNumBytesAsUTF8() + 1);

    if (mkdtemp (name.data()) == nullptr)
        fail ("cannot create the fuzzing home");

    fuzzHome = juce::File (juce::String (name.data()));
    fuzzHomeOwner = getpid();
    std::atexit (removeHome);
    point ("HOME", fuzzHome);
    point ("XDG_CONFIG_HOME", fuzzHome.getChildFile (".config"));
    point ("XDG_CACHE_HOME", fuzzHome.getChildFile (".cache"));
    point ("TMPDIR", fuzzHome.getChildFile ("tmp"));
    SettingsManager::setCredentialStoreForTesting (std::make_shared<InMemoryCredentialStore>());
    return fuzzHome;
}

juce::File home()
{
    return fuzzHome;
}

void keepLogSmall()
{
    if (++inputsSinceTrim < inputsBetweenTrims)
        return;

    inputsSinceTrim = 0;
    const auto log = fuzzHome.getChildFile (".config/orvantis/logs/Orvantis.log");
    if (log.existsAsFile())
        std::ofstream (log.getFullPathName().toRawUTF8(), std::ios::trunc);
}

void writeFile (const juce::File& file, const void* bytes, size_t size)
{
    std::ofstream out (file.getFullPathName().toRawUTF8(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (bytes), (std::streamsize) size);
}

uint8_t InputReader::byte() noexcept
{
    if (remaining == 0)
        return 0;
    --remaining;
    return *bytes++;
}

uint16_t InputReader::word() noexcept
{
    const auto low = byte();
    return (uint16_t) (low | (byte() << 8));
}

juce::MemoryBlock InputReader::block (size_t count)
{
    count = std::min (count, remaining);
    juce::MemoryBlock result (bytes, count);
    bytes += count;
    remaining -= count;
    return result;
}

juce::MemoryBlock InputReader::rest()
{
    return block (remaining);
}

void fail (const char* why)
{
    std::fprintf (stderr, "==orvantis-fuzz== %s\n", why);
    std::abort();
}
} // namespace orvantis::fuzz
