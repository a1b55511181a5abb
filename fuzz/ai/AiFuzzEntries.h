#pragma once

#include "ai/JsonText.h"
#include "ai/MidiPostProcessor.h"
#include "ai/MidiProcessor.h"

#include <cstddef>
#include <cstdint>

/** The entry functions of the language-model client's fuzz targets, shared by the libFuzzer
    targets and the test that replays their seeds. Each reads one input as a model's answer and
    answers whether everything that came out of it is playable. */
namespace orvantis::fuzz
{
/** Every note-on has a pitch of 0 to 127 and a velocity of 1 to 127 and is followed by its
    note-off; nothing lies before sample 0. */
inline bool isPlayable (const juce::MidiBuffer& buffer)
{
    int open[128] = {};
    for (const auto meta : buffer)
    {
        const auto message = meta.getMessage();
        if (meta.samplePosition < 0 || message.getChannel() != 1)
            return false;
        if (message.isNoteOn())
        {
            if (message.getVelocity() < 1 || message.getVelocity() > 127)
                return false;
            ++open[message.getNoteNumber()];
        }
        else if (message.isNoteOff())
            --open[message.getNoteNumber()];
    }

    for (const auto count : open)
        if (count != 0)
            return false;
    return true;
}

/** A model's answer through the parser, the six cleaning stages and the conversion to MIDI. */
inline bool runAnswerParser (const std::uint8_t* data, std::size_t size)
{
    const auto answer = JsonText::decode (data, size);
    const auto notes = MidiPostProcessor::jsonToNoteEvents (answer);

    PostProcessConfig config;
    config.key = "A Minor";
    config.minPitch = 36;
    config.targetLengthTicks = 7680;

    for (const auto& note : MidiPostProcessor::process (notes, config))
        if (note.pitch < config.minPitch || note.pitch > config.maxPitch || note.startTick < 0 || note.startTick >= config.targetLengthTicks
            || note.durationTicks <= 0 || note.startTick + note.durationTicks > config.targetLengthTicks)
            return false;

    return isPlayable (MidiProcessor::jsonToMidiWithPostProcess (answer, 44100.0, 120.0, &config));
}

/** A note list read straight into MIDI, as an uncleaned answer is. */
inline bool runNoteListReader (const std::uint8_t* data, std::size_t size)
{
    return isPlayable (MidiProcessor::jsonToMidi (JsonText::decode (data, size), 48000.0, 97.0));
}
} // namespace orvantis::fuzz
