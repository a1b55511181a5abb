/*
 * Checks where ONNX Runtime sits in the built bundles and which copy a loaded plug-in uses. The
 * first test looks at files on disk; the second loads a copied bundle and searches this process's
 * memory map for the library's path.
 */
#include "PluginHost.h"

#include "helpers/LogReader.h"
#include "helpers/TestHome.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
const char* const runtimeLibrary = "libonnxruntime.so.1";

juce::File binaryFolder (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
}

/** The shared objects this process has mapped (Linux's view of its loaded libraries). */
juce::String mappedFiles()
{
    return juce::File ("/proc/self/maps").loadFileAsString();
}
} // namespace

TEST (TranscriberBundle, OnlyTheMasterCarriesOnnxRuntime)
{
    EXPECT_TRUE (binaryFolder (masterBundle()).getChildFile (runtimeLibrary).existsAsFile());
    const auto resources = masterBundle().getChildFile ("Contents").getChildFile ("Resources");
    for (const char* licence : { "onnxruntime-LICENSE.txt", "transcriber-models-NOTICE.txt", "transcriber-models-LICENSE.txt" })
        EXPECT_TRUE (resources.getChildFile (licence).existsAsFile()) << licence;

    // exists() also covers a folder of that name, which existsAsFile() would let through.
    EXPECT_FALSE (binaryFolder (receiverInstrumentBundle()).getChildFile (runtimeLibrary).exists());
    EXPECT_FALSE (binaryFolder (receiverFxBundle()).getChildFile (runtimeLibrary).exists());
}

TEST (TranscriberBundle, ACopiedMasterLoadsTheRuntimeBesideItAndBuildsItsTranscriber)
{
    // A copy far from the build tree, as in ~/.vst3: only the library inside the bundle can serve.
    const auto copy = home().getChildFile (".vst3").getChildFile ("Orvantis Master Instrument.vst3");
    ASSERT_TRUE (masterBundle().copyDirectoryTo (copy));

    auto plugin = loadBundle (copy);
    ASSERT_NE (plugin, nullptr);

    const auto loadedRuntime = binaryFolder (copy).getChildFile (runtimeLibrary).getFullPathName();
    // The full path is compared, as the file name alone would also match a runtime mapped from
    // another folder.
    EXPECT_TRUE (mappedFiles().contains (loadedRuntime)) << loadedRuntime;
    // A mapped library does not show that the transcriber was built, so the log is searched for
    // the failure too.
    EXPECT_FALSE (logContains ("Transcriber unavailable"));
}
