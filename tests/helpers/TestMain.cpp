#include "helpers/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if ORVANTIS_KEEP_LIBRARIES_LOADED
#include <dlfcn.h>
#endif

namespace
{
juce::File testHome;

bool keepHome()
{
    const auto* keep = std::getenv ("KEEP_TEST_HOME");
    return keep != nullptr && std::string (keep) == "1";
}

/** Removes the home once more at the very end of the process, after every other static object
    is gone: the logger's writer, which one of them stops, writes its last queued lines first, and
    would leave their folder behind. Constructed before, so destroyed after, the objects of every
    other file (and plain standard-library code, since JUCE's own objects may be gone by then). */
struct LastSweep
{
    ~LastSweep()
    {
        std::error_code ignored;
        if (! path.empty() && ! keepHome())
            std::filesystem::remove_all (path, ignored);
    }

    std::string path;
};

__attribute__ ((init_priority (101))) LastSweep lastSweep;

void setVariable (const char* name, const juce::File& folder)
{
    folder.createDirectory();
#if JUCE_WINDOWS
    _putenv_s (name, folder.getFullPathName().toRawUTF8());
#else
    ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
#endif
}

/** Every test process gets its own home, so tests never touch a real user's files and can run
    in parallel. KEEP_TEST_HOME=1 leaves it behind for inspection. */
void makeFreshHome()
{
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    testHome = base.getNonexistentChildFile ("orvantis-test-" + juce::String::toHexString (juce::Random().nextInt64()), {}, false);
    testHome.createDirectory();
    lastSweep.path = testHome.getFullPathName().toStdString();

    setVariable ("HOME", testHome);
    setVariable ("XDG_CONFIG_HOME", testHome.getChildFile (".config"));
    setVariable ("XDG_CACHE_HOME", testHome.getChildFile (".cache"));
    setVariable ("XDG_DOWNLOAD_DIR", testHome.getChildFile ("Downloads"));
    setVariable ("XDG_MUSIC_DIR", testHome.getChildFile ("Music"));
    setVariable ("TMPDIR", testHome.getChildFile ("tmp"));

    // No test may reach the user's session bus either, and through it the user's keyring.
    setVariable ("XDG_RUNTIME_DIR", testHome.getChildFile ("run"));
#if ! JUCE_WINDOWS
    ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");

    // Nor the network: a window left open long enough asks the update server, which here is a
    // closed port on this machine (tests of the check point it at their own server).
    ::setenv ("ORVANTIS_UPDATE_SERVER", "http://127.0.0.1:9", 1);
#endif
}

void removeHome()
{
    if (testHome.isDirectory() && ! keepHome())
        testHome.deleteRecursively();
}
} // namespace

/** In sanitizer builds the X cursor library, which JUCE opens when a window first shows a custom
    cursor and closes again at shutdown, stays loaded until the process ends: once closed, its
    blocks would read as lost to LeakSanitizer's check at exit, from a module it cannot name. */
static void keepCursorLibraryLoaded()
{
#if ORVANTIS_KEEP_LIBRARIES_LOADED
    dlopen ("libXcursor.so.1", RTLD_LAZY | RTLD_NODELETE);
#endif
}

int main (int argc, char** argv)
{
    keepCursorLibraryLoaded();
    makeFreshHome();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    removeHome();
    return result;
}
