/*
 * Turns the text of an AI answer into checked MIDI and prepares post-processing settings. read
 * strips a code fence, tests the outer brackets, converts the text through MidiProcessor and
 * checks the note count. The first step that fails returns with a log line, and only a complete
 * pass sets usable. The config functions build the kind of settings that read hands to the
 * conversion.
 */
#include "ui/ai/AIAnswerReader.h"

#include "ai/MidiProcessor.h"

namespace
{
const juce::String fence ("```");
} // namespace

juce::String AIAnswerReader::stripCodeFence (const juce::String& answer)
{
    auto text = answer.trim();

    if (text.startsWith (fence))
    {
        // The whole first line goes, including a language tag after the fence. With no line break
        // the opening fence stays, and read then refuses the text because it does not start with a
        // bracket.
        const int lineEnd = text.indexOfChar ('\n');
        if (lineEnd >= 0)
            text = text.substring (lineEnd + 1);
    }

    text = text.trimEnd();
    if (text.endsWith (fence))
    {
        const int last = text.lastIndexOf (fence);
        // Position 0 means the text is nothing but the fence, which is left as it is.
        if (last > 0)
            text = text.substring (0, last);
    }

    return text.trim();
}

int AIAnswerReader::countNotes (const juce::MidiBuffer& midi)
{
    int count = 0;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOn() && message.getVelocity() > 0)
            ++count;
    }
    return count;
}

AIAnswerReader::Outcome AIAnswerReader::read (const juce::String& answer, double sampleRate, double tempo, const PostProcessConfig& config)
{
    Outcome outcome;
    const auto text = stripCodeFence (answer);

    if (! text.startsWith ("["))
    {
        outcome.logLine = "AI returned invalid format: " + text.substring (0, 100);
        return outcome;
    }
    // Catches an answer cut off before its closing bracket, so it is not passed to the conversion.
    if (! text.endsWith ("]"))
    {
        outcome.logLine = "AI returned incomplete JSON";
        return outcome;
    }

    outcome.midi = MidiProcessor::jsonToMidiWithPostProcess (text, sampleRate, tempo, &config);
    if (outcome.midi.isEmpty())
    {
        outcome.logLine = "Generated MIDI is empty";
        return outcome;
    }

    outcome.noteCount = countNotes (outcome.midi);
    if (outcome.noteCount < 1 || outcome.noteCount > maximumNotes)
    {
        outcome.logLine = "Generated MIDI has invalid note count: " + juce::String (outcome.noteCount);
        // A refused answer carries no MIDI, but noteCount keeps the number that was refused.
        outcome.midi.clear();
        return outcome;
    }

    outcome.usable = true;
    return outcome;
}

int AIAnswerReader::loopTicks (double tempo, double loopSeconds)
{
    // Counts 480 ticks per beat: 4 seconds at tempo 120 are 8 beats, or 3840 ticks. The cast drops
    // any fraction of a tick.
    return (int) (tempo / 60.0 * loopSeconds * 480.0);
}

PostProcessConfig AIAnswerReader::answerConfig (const PostProcessToggles& toggles, bool haveTake, const juce::String& takeKey, double tempo,
                                                double loopSeconds)
{
    PostProcessConfig config;
    config.withToggles (toggles);
    // Set after the toggles, so these values hold whatever withToggles does to the same fields.
    config.gridTicks = 120;
    config.minPitch = 12;
    config.maxPitch = 84;
    config.key = "C Major";
    config.maxVoices = 6;
    config.minDurationTicks = 60;
    config.targetLengthTicks = 0;

    // A take replaces the key, raises the lowest pitch from 12 to 36 and sets the target length to
    // the loop's; the other limits stay the same.
    if (haveTake)
    {
        config.key = takeKey;
        config.minPitch = 36;
        config.targetLengthTicks = loopTicks (tempo, loopSeconds);
    }
    return config;
}

PostProcessConfig AIAnswerReader::passthroughConfig (const PostProcessToggles& toggles, const juce::String& loopKey, double tempo,
                                                     double loopSeconds)
{
    // Passing true applies the loop's key and length just as for a take.
    return answerConfig (toggles, true, loopKey, tempo, loopSeconds);
}
