#include "ui/views/LoopMidiExport.h"

#include "algorithms/toolkit/OutputFileName.h"
#include "platform/PrivateFolder.h"
#include "settings/MidiHistoryFiles.h"
#include "settings/OVLogger.h"

namespace
{
constexpr int outputBufferBytes = 16384;

/** The plain name first; once the numbered variants are used up, a name nobody had before. */
std::function<juce::String()> stemSequence()
{
    return [round = 0]() mutable
    {
        if (round++ == 0)
            return juce::String (LoopMidiExport::fileStem);

        return juce::String (LoopMidiExport::fileStem) + "_" + juce::String (juce::Time::currentTimeMillis()) + "_"
               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
    };
}

bool writeInto (const juce::File& file, const juce::MidiFile& midiFile)
{
    juce::FileOutputStream out (file, outputBufferBytes);
    if (! out.openedOk())
        return false;

    // The file was created empty for this drag; truncating makes that certain.
    out.setPosition (0);
    out.truncate();

    if (! midiFile.writeTo (out, 1))
        return false;

    out.flush();
    return ! out.getStatus().failed();
}
} // namespace

juce::File LoopMidiExport::writeFreshFile (const juce::MidiBuffer& loop, double sampleRate, double tempo)
{
    const auto folder = orvantis::platform::getPrivateTemporaryFolder (folderName);
    if (folder == juce::File())
    {
        OVLogger::getInstance()->logInfo ("PianoRoll: no private folder for the dragged loop");
        return {};
    }

    const auto file = OutputFileName::claimUnusedName (folder, stemSequence(), ".mid");

    // Only a file created just now, empty, is ours to fill.
    if (! file.existsAsFile() || file.getSize() != 0)
    {
        OVLogger::getInstance()->logInfo ("PianoRoll: could not create a file for the dragged loop in " + folder.getFullPathName());
        return {};
    }

    const auto midiFile = MidiHistoryFiles::makeFile (loop, sampleRate, tempo > 0.0 ? tempo : 120.0);
    if (! writeInto (file, midiFile) || ! file.existsAsFile())
    {
        OVLogger::getInstance()->logInfo ("PianoRoll: could not write the dragged loop to " + file.getFullPathName());
        file.deleteFile();  // never handed out, so nobody else holds it
        return {};
    }

    return file;
}
