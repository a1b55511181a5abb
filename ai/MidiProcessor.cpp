/*
 * Carries notes between sample-timed MIDI buffers and the model's tick-timed note lists.
 * midiToJson pairs note-ons with note-offs and writes them through toNoteListText; jsonToMidi goes
 * the other way, collecting checked messages and sorting them into a buffer in one go.
 * jsonToMidiWithPostProcess has MidiPostProcessor read and clean an answer, writes the notes out
 * as text again and hands them to jsonToMidi, so both routes share its checks and its note limit.
 * Both directions use the same fallbacks for sample rate and tempo and so keep to one time scale.
 */
#include "ai/MidiProcessor.h"

#include "ai/JsonText.h"
#include "ai/MidiPostProcessor.h"
#include "ai/NumberText.h"
#include "algorithms/toolkit/MidiBufferAppender.h"
#include "settings/OVLogger.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{
constexpr double ticksPerQuarter = 480.0;

double effectiveSampleRate (double sampleRate)
{
    return sampleRate > 0.0 ? sampleRate : 44100.0;
}
// The fallback keeps the result above 0, as jsonToMidi divides by it.
double beatsPerSecond (double tempo)
{
    return (tempo > 0.0 ? tempo : 120.0) / 60.0;
}

/** Nearest integer, halves to the even neighbour, kept inside the int range. */
int roundToInt (double value)
{
    const auto rounded = std::nearbyint (value);
    // Tested before the cast, because converting NaN to int is undefined; the limits below are
    // there for the same reason, as a value outside the int range is undefined too.
    if (std::isnan (rounded))
        return 0;
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), rounded);
}

bool isNoteOff (const juce::MidiMessage& message)
{
    // The argument makes a note-on with velocity 0 count as a note-off, a common way to end notes
    // in MIDI streams.
    return message.isNoteOff (true);
}

juce::String typeName (const juce::var& parsed)
{
    if (parsed.isVoid())
        return "void";
    return parsed.getDynamicObject() != nullptr ? "object" : "other";
}

juce::String withoutWhiteSpace (const juce::String& text)
{
    return text.removeCharacters ("\n\r\t ");
}
/** A message of a note list on its way into a buffer. */
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

/** Puts `messages` into `buffer` (empty) in time order; messages at the same time keep the order
    they were made in, as one addEvent after another would leave them, but in linear time: the
    sorted messages are appended rather than each searched into place. */
void fillInTimeOrder (juce::MidiBuffer& buffer, std::vector<TimedMessage>& messages)
{
    std::stable_sort (messages.begin(), messages.end(), [] (const TimedMessage& a, const TimedMessage& b) { return a.sample < b.sample; });

    buffer.ensureSize (messages.size() * 8);
    MidiBufferAppender appender (buffer, 0);
    for (const auto& m : messages)
        appender.add (m.message, m.sample);
}
} // namespace

juce::String MidiProcessor::toNoteListText (const std::vector<NoteEvent>& notes)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) notes.size());

    // The order of the four values is the format itself: jsonToMidi and
    // MidiPostProcessor::jsonToNoteEvents read them by position.
    for (const auto& note : notes)
        list.add (juce::Array<juce::var> { note.pitch, note.startTick, note.durationTicks, note.velocity });

    return juce::JSON::toString (juce::var (list), false);
}

juce::String MidiProcessor::midiToJson (const juce::MidiBuffer& buffer, double sampleRate, double tempo, int maxNotes)
{
    const auto rate = effectiveSampleRate (sampleRate);
    // At 120 BPM this is 2 * 480 = 960 ticks per second, so 24000 samples at 48000 Hz become 480
    // ticks.
    const auto ticksPerSecond = beatsPerSecond (tempo) * ticksPerQuarter;

    // Keyed by pitch alone, so channels are not told apart and a pitch has at most one open note;
    // a second note-on before the note-off replaces the first. Notes still open at the end of the
    // buffer are not written.
    std::unordered_map<int, double> openStarts;
    std::unordered_map<int, int> openVelocities;
    std::vector<NoteEvent> notes;
    bool limitReached = false;
    bool inputHadMore = false;

    for (const auto event : buffer)
    {
        const auto message = event.getMessage();
        const auto seconds = event.samplePosition / rate;
        const auto pitch = message.getNoteNumber();

        // False for velocity 0, so such a message goes on to the note-off test.
        if (message.isNoteOn())
        {
            openStarts[pitch] = seconds;
            openVelocities[pitch] = message.getVelocity();
            continue;
        }

        if (! isNoteOff (message))
            continue;

        const auto start = openStarts.find (pitch);
        if (start == openStarts.end())
            continue;

        // Checked when a further note is complete rather than as soon as the limit is met, so the
        // log line appears only if a note was really left off: two notes with a limit of 2 log
        // nothing.
        if (limitReached)
        {
            inputHadMore = true;
            break;
        }

        const auto velocity = openVelocities.count (pitch) != 0 ? openVelocities[pitch] : 0;
        // Start and length are rounded separately. One tick is the least, so a very short note is
        // not written with length 0.
        const auto duration = std::max (1, roundToInt (std::max (0.0, seconds - start->second) * ticksPerSecond));
        notes.push_back ({ pitch, roundToInt (start->second * ticksPerSecond), duration, velocity });
        // Closes the pitch, so a repeated note-off finds no open note and does not write it twice.
        openStarts.erase (start);
        openVelocities.erase (pitch);

        limitReached = maxNotes > 0 && (int) notes.size() >= maxNotes;
    }

    if (inputHadMore)
        OVLogger::getInstance()->logInfo ("midiToJson: limited to " + juce::String (maxNotes) + " notes (input had more)");

    OVLogger::getInstance()->logDebug ("MidiProcessor::midiToJson input=" + describeBuffer (buffer)
                                       + ", sampleRate=" + NumberText::general (sampleRate) + ", tempo=" + NumberText::general (tempo));

    return toNoteListText (notes);
}

juce::MidiBuffer MidiProcessor::jsonToMidi (const juce::String& json, double sampleRate, double tempo)
{
    auto parsed = JsonText::parse (json);
    if (! parsed.isArray())
    {
        OVLogger::getInstance()->logInfo ("MidiProcessor::jsonToMidi() - Initial parse failed. Trying with compressed JSON...");
        // Second chance for lists whose numbers are broken up by line ends or blanks; the text is
        // changed only when the plain reading gave no array.
        parsed = JsonText::parse (withoutWhiteSpace (json));
    }

    juce::MidiBuffer buffer;
    if (! parsed.isArray())
    {
        OVLogger::getInstance()->logInfo ("MidiProcessor::jsonToMidi() - JSON parse failed or not an array. Parsed type: "
                                          + typeName (parsed));
        return buffer;
    }

    const auto rate = effectiveSampleRate (sampleRate);
    // At 120 BPM this is 1 / 2 / 480, about 0.00104 seconds.
    const auto secondsPerTick = 1.0 / beatsPerSecond (tempo) / ticksPerQuarter;
    int converted = 0;
    int leftOut = 0;
    int beyondLimit = 0;
    std::vector<TimedMessage> messages;
    // Two messages per note, capped so that an overlong list reserves no memory for notes that
    // will not be converted.
    messages.reserve ((size_t) juce::jmin (parsed.size(), maximumNotes) * 2);

    for (const auto& element : *parsed.getArray())
    {
        if (! element.isArray() || element.size() < 4)
            continue;

        const NoteEvent note { JsonText::toInt (element[0]), JsonText::toInt (element[1]), JsonText::toInt (element[2]),
                               JsonText::toInt (element[3]) };

        // Tested ahead of the limit, so unusable notes do not use up any of it.
        if (note.pitch < 0 || note.pitch > 127 || note.startTick < 0)
        {
            ++leftOut;
            continue;
        }

        // After the limit the loop goes on just to count the rest for the log.
        if (converted == maximumNotes)
        {
            ++beyondLimit;
            continue;
        }

        // Staying one below the int maximum leaves room for onSample + 1 further down without
        // overflow.
        const auto onSample = std::min (roundToInt (rate * note.startTick * secondsPerTick), std::numeric_limits<int>::max() - 1);
        // Start and length are added as doubles, so large ticks cannot overflow and the end does
        // not build on a rounded start. At 48000 Hz and 120 BPM, start 480 and length 240 give
        // samples 24000 and 36000.
        auto offSample = roundToInt (rate * ((double) note.startTick * secondsPerTick + (double) note.durationTicks * secondsPerTick));
        // A length of 0 or less, or one shorter than a sample, still gets its note-off after the
        // note-on.
        if (offSample <= onSample)
            offSample = onSample + 1;

        // At least 1, since a note-on with velocity 0 would be taken as a note-off.
        const auto velocity = (juce::uint8) juce::jlimit (1, 127, note.velocity);
        // Pairs are added in list order, which the stable sort keeps for equal samples. In a list
        // ordered by time, a pitch repeated without a gap thus has its first note-off ahead of the
        // second note-on.
        messages.push_back ({ onSample, juce::MidiMessage::noteOn (1, note.pitch, velocity) });
        messages.push_back ({ offSample, juce::MidiMessage::noteOff (1, note.pitch, (juce::uint8) 0) });
        ++converted;
    }
    fillInTimeOrder (buffer, messages);

    if (leftOut > 0)
        OVLogger::getInstance()->logInfo ("MidiProcessor::jsonToMidi() - left out " + juce::String (leftOut)
                                          + " notes with a pitch outside 0 to 127 or a negative start");
    if (beyondLimit > 0)
        OVLogger::getInstance()->logInfo ("MidiProcessor::jsonToMidi() - left out " + juce::String (beyondLimit)
                                          + " notes beyond the first " + juce::String (maximumNotes));

    return buffer;
}

juce::MidiBuffer MidiProcessor::jsonToMidiWithPostProcess (const juce::String& answer, double sampleRate, double tempo,
                                                           const PostProcessConfig* config)
{
    if (config == nullptr)
        return jsonToMidi (answer, sampleRate, tempo);

    auto notes = MidiPostProcessor::jsonToNoteEvents (answer);
    // An unreadable answer and an empty list both end here, before any count is logged.
    if (notes.empty())
        return {};

    // Taken now because the vector is moved into process and comes back with a different size.
    const auto readCount = notes.size();
    notes = MidiPostProcessor::process (std::move (notes), *config);

    OVLogger::getInstance()->logInfo ("Post-process: " + juce::String ((int) readCount) + " -> " + juce::String ((int) notes.size())
                                      + " notes, key=" + config->key);

    if (notes.empty())
        return {};

    return jsonToMidi (toNoteListText (notes), sampleRate, tempo);
}

juce::String MidiProcessor::describeBuffer (const juce::MidiBuffer& buffer)
{
    int events = 0, noteOns = 0, noteOffs = 0, others = 0;
    // Starts at the largest int so that the first event replaces it; the early return for an empty
    // buffer keeps this value out of the text.
    int lowest = std::numeric_limits<int>::max();
    int highest = 0;
    juce::StringArray firstNotes;

    for (const auto event : buffer)
    {
        ++events;
        lowest = std::min (lowest, event.samplePosition);
        highest = std::max (highest, event.samplePosition);
        const auto message = event.getMessage();

        if (message.isNoteOn())
        {
            ++noteOns;
            if (firstNotes.size() < 8)
                firstNotes.add ("note " + juce::String (message.getNoteNumber()) + " vel " + juce::String (message.getVelocity()) + " samp "
                                + juce::String (event.samplePosition));
        }
        else if (isNoteOff (message))
            ++noteOffs;
        else
            ++others;
    }

    if (events == 0)
        return "events=0";

    juce::String text;
    text << "events=" << events << ", noteOn=" << noteOns << ", noteOff=" << noteOffs << ", other=" << others << ", sampleRange=" << lowest
         << "-" << highest;
    if (noteOns > 0)
        text << ", firstNotes=[" << firstNotes.joinIntoString (", ") << "]";
    return text;
}
