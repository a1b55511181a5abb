/*
 * Adds MIDI phrases through SettingsManager::addMidiHistoryEntry and checks the two places where
 * they end up: the "midiHistory" array in the settings and the numbered files in the history cache
 * folder. Both run from newest to oldest, so a new phrase takes index 0 and moves the others up by
 * one, with at most 20 kept. The tests cover which phrases are refused, when a phrase counts as a
 * repeat of the newest one, and how hand-written or damaged settings are read. Where stored data
 * matters, the settings file is written before the first getInstance() call, which loads it.
 */
#include "SettingsTestSupport.h"

#include "helpers/MidiFixtures.h"
#include "settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace orvantis::test;

namespace
{
constexpr double sampleRate = 44100.0;

// Index 0 is the newest phrase, so the file for a given phrase changes its number with each later
// add.
juce::File historyFile (int index)
{
    return SettingsManager::getInstance()->getHistoryCacheDir().getChildFile ("history_" + juce::String (index) + ".mid");
}

// Counts plain files only, so a folder with a matching name is left out.
int countHistoryFiles()
{
    return SettingsManager::getInstance()->getHistoryCacheDir().findChildFiles (juce::File::findFiles, false, "history_*.mid").size();
}

/** A phrase of `notes` notes from `lowest` up, one beat each, at 120 BPM. */
juce::MidiBuffer phrase (int notes, int lowest = 60)
{
    // At 120 BPM a beat lasts 0.5 s, or 22050 samples, and a bar of four beats 2 s. phrase (4)
    // therefore fills one bar with pitches 60 to 63.
    std::vector<FixtureNote> list;
    for (int i = 0; i < notes; ++i)
        list.push_back ({ lowest + i, (double) i, 1.0, 100, 1 });
    return makeBuffer (list, 120.0, sampleRate);
}

/** One note-on at sample 0 and its note-off at `lastEventSeconds`. */
juce::MidiBuffer noteEndingAt (double lastEventSeconds, int pitch = 64)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), 0);
    // Sets the phrase's length exactly: 4.0 s puts the last event at sample 176400 and 4.1 s at
    // 180810.
    midi.addEvent (juce::MidiMessage::noteOff (1, pitch), juce::roundToInt (lastEventSeconds * sampleRate));
    return midi;
}

// Sample rate, source and loop points are fixed here, so tests that use this vary only the notes,
// the name or the tempo.
void add (const juce::MidiBuffer& midi, const juce::String& name = "phrase", double tempo = 120.0)
{
    SettingsManager::getInstance()->addMidiHistoryEntry (midi, sampleRate, tempo, "recording", name, 0.0, 0.0);
}

juce::String historyText()
{
    auto* settings = SettingsManager::getInstance();
    const juce::ScopedLock sl (settings->getLock());
    const auto* root = settings->getConfigData().getDynamicObject();
    // A missing property gives empty text while an empty array gives "[]", so a test can tell that
    // nothing was ever stored.
    return root->hasProperty ("midiHistory") ? juce::JSON::toString (root->getProperty ("midiHistory"), true) : juce::String();
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

// Holds a function instead of a finished buffer, so the phrase is built when its test runs.
struct SilentCase
{
    const char* name;
    std::function<juce::MidiBuffer()> make;
};

void PrintTo (const SilentCase& silent, std::ostream* out)
{
    *out << silent.name;
}

class MidiHistorySilentPhrase : public ::testing::TestWithParam<SilentCase>
{
};

TEST_P (MidiHistorySilentPhrase, ChangesNothingOnDisk)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    // Read after getInstance(), because loading the settings may itself write the file. A later
    // difference can then come only from the add.
    const auto before = settingsFile().loadFileAsString();

    add (GetParam().make());

    EXPECT_EQ (countHistoryFiles(), 0);
    // Unchanged text shows that a refused phrase leaves the stored settings as they were.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_TRUE (settings->getMidiHistory().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Phrases, MidiHistorySilentPhrase,
                          ::testing::Values (SilentCase { "empty", [] { return juce::MidiBuffer(); } },
                                             SilentCase { "noteOffsAndControllers",
                                                          []
                                                          {
                                                              juce::MidiBuffer midi;
                                                              // Controllers and a note-off with no note before it
                                                              // are real events, so a check for an empty buffer
                                                              // alone would let this phrase through.
                                                              midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
                                                              midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
                                                              return midi;
                                                          } },
                                             SilentCase { "velocityZeroNoteOns",
                                                          []
                                                          {
                                                              juce::MidiBuffer midi;
                                                              // Built from raw bytes to get a note-on status with
                                                              // velocity 0, which MIDI treats as a note-off. The
                                                              // second one uses another channel, so the rule is
                                                              // not tied to channel 1.
                                                              midi.addEvent (juce::MidiMessage (0x90, 60, 0), 0);
                                                              midi.addEvent (juce::MidiMessage (0x95, 62, 0), 50);
                                                              return midi;
                                                          } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (MidiHistory, AnEntryRecordsThePhraseAndTheCallersFieldsInOrder)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    const auto before = juce::Time::currentTimeMillis();

    // Gives pitches 62, 63 and 64, which are the limits expected below.
    auto midi = phrase (3, 62);
    // If this event were counted, the note count would be 4 and the lowest pitch 40.
    midi.addEvent (juce::MidiMessage (0x90, 40, 0), 10); // a note-off in disguise: not counted
    settings->addMidiHistoryEntry (midi, sampleRate, 120.0, "import", "My riff", 0.5, 1.5);

    const auto history = settings->getMidiHistory();
    ASSERT_EQ (history.size(), 1);
    const auto& entry = history.getReference (0);
    // The clock is read before and after the add, so the time stamp can be bounded without knowing
    // its exact value.
    EXPECT_GE (entry.timestamp, before);
    EXPECT_LE (entry.timestamp, juce::Time::currentTimeMillis());
    EXPECT_EQ (entry.noteCount, 3);
    EXPECT_EQ (entry.minPitch, 62);
    EXPECT_EQ (entry.maxPitch, 64);
    // Three beats last 1.5 s, which is 0.75 of a two-second bar and is rounded up to 1.
    EXPECT_EQ (entry.durationBars, 1.0);
    EXPECT_EQ (entry.source, "import");
    EXPECT_EQ (entry.name, "My riff");
    EXPECT_EQ (entry.tempo, 120.0);
    EXPECT_EQ (entry.sampleRate, sampleRate);
    EXPECT_EQ (entry.loopStart, 0.5);
    EXPECT_EQ (entry.loopEnd, 1.5);

    // Adding saves the settings file itself.
    const auto stored = readSettingsFile()["midiHistory"][0];
    juce::StringArray keys;
    for (const auto& property : stored.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    // Comparing the lists in order also catches an extra, missing or moved key, which reading
    // single values would not.
    EXPECT_EQ (keys,
               juce::StringArray ({ "timestamp", "noteCount", "minPitch", "maxPitch", "durationBars", "source", "name", "tempo",
                                    "sampleRate", "loopStart", "loopEnd" }));
    // Milliseconds since 1970 do not fit in 32 bits, so the value must survive the trip through
    // JSON as a 64-bit integer.
    EXPECT_TRUE (stored["timestamp"].isInt64());
    EXPECT_TRUE (historyFile (0).existsAsFile());
}

TEST (MidiHistory, TheSamePhraseTwiceGivesOneEntryAndABAGivesThree)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    add (phrase (4), "A");
    // Only the name differs from the entry before, and the name does not make a phrase new.
    add (phrase (4), "A again");
    EXPECT_EQ (settings->getMidiHistory().size(), 1);
    EXPECT_EQ (countHistoryFiles(), 1);

    add (phrase (5), "B");
    // This equals the first phrase but not the newest one. Only the newest entry is compared, so
    // it is added again.
    add (phrase (4), "A");

    const auto history = settings->getMidiHistory();
    ASSERT_EQ (history.size(), 3);
    EXPECT_EQ (history[0].name, "A");
    EXPECT_EQ (history[1].name, "B");
    EXPECT_EQ (history[2].name, "A");
    EXPECT_EQ (countHistoryFiles(), 3);
}

TEST (MidiHistory, DurationIsRoundedUpToWholeBarsAndADifferentLengthIsANewEntry)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    add (noteEndingAt (4.0), "four seconds");
    // Pitch and note count match the phrase before, so the length alone has to make this a new
    // entry.
    add (noteEndingAt (4.1), "a little longer");

    const auto history = settings->getMidiHistory();
    ASSERT_EQ (history.size(), 2);
    // Index 0 is the later phrase: 4.1 s / 2 s per bar = 2.05, rounded up to 3. The earlier 4.0 s
    // is exactly 2 bars and must not be rounded up to 3.
    EXPECT_EQ (history[0].durationBars, 3.0);
    EXPECT_EQ (history[1].durationBars, 2.0);
}

TEST (MidiHistory, TheFileHasATempoTrackAndTheNotesAtTicksOfTheirTime)
{
    useInMemoryCredentials();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    // Sample 22050 is 0.5 s, one beat at 120 BPM, and so tick 480. The note-off at sample 44100
    // falls on tick 960.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 22050);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 44100);
    add (midi);

    const auto bytes = fileBytes (historyFile (0));
    const juce::uint8 tempoEvent[] = { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 };
    // std::search returns the end of the range when it finds nothing, so a different result means
    // the bytes are in the file.
    EXPECT_NE (std::search (static_cast<const juce::uint8*> (bytes.getData()),
                            static_cast<const juce::uint8*> (bytes.getData()) + bytes.getSize(), std::begin (tempoEvent),
                            std::end (tempoEvent)),
               static_cast<const juce::uint8*> (bytes.getData()) + bytes.getSize());

    const auto file = readMidiFile (historyFile (0));
    EXPECT_EQ (file.getTimeFormat(), 480);
    ASSERT_EQ (file.getNumTracks(), 2);

    // The track belongs to the MidiFile, so this reference is valid only while `file` exists.
    const auto& notes = *file.getTrack (1);
    // At least three, since the track may close with further events such as an end marker.
    ASSERT_GE (notes.getNumEvents(), 3);
    // Controllers are written along with the notes, although they do not count as notes when the
    // entry is described.
    EXPECT_TRUE (notes.getEventPointer (0)->message.isController());
    EXPECT_EQ (notes.getEventPointer (1)->message.getTimeStamp(), 480.0);
    EXPECT_TRUE (notes.getEventPointer (1)->message.isNoteOn());
    EXPECT_EQ (notes.getEventPointer (2)->message.getTimeStamp(), 960.0);
    EXPECT_TRUE (file.getTrack (0)->getEventPointer (0)->message.isTempoMetaEvent());
}

TEST (MidiHistory, EachFileIsWrittenWholeNeverAppendedTo)
{
    useInMemoryCredentials();

    add (phrase (8), "long");
    // Kept in memory because the next add moves this file from index 0 to index 1.
    const auto longFile = fileBytes (historyFile (0));
    add (phrase (2), "short");

    const auto shortFile = fileBytes (historyFile (0));
    // Appending to the eight-note file, or overwriting only its beginning, would leave the new
    // file at least as long as the old one.
    EXPECT_LT (shortFile.getSize(), longFile.getSize());
    EXPECT_EQ (countNoteOns (*readMidiFile (historyFile (0)).getTrack (1)), 2);
    // The older phrase must arrive at its new number byte for byte.
    EXPECT_EQ (fileBytes (historyFile (1)), longFile);
}

TEST (MidiHistory, TheTwentyFirstPhrasePushesOutTheFirstFileAndEntry)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    // Neighbouring phrases differ in note count and lowest pitch, so none is dropped as a repeat.
    // Phrase 1 has two notes from 41 and phrase 20 one note at 60.
    for (int i = 0; i < 21; ++i)
        add (phrase (1 + i % 4, 40 + i), "phrase " + juce::String (i));

    const auto history = settings->getMidiHistory();
    ASSERT_EQ (history.size(), 20);
    EXPECT_EQ (history[0].name, "phrase 20");
    // Twenty entries hold phrases 20 down to 1, so only phrase 0 has gone.
    EXPECT_EQ (history[19].name, "phrase 1");
    EXPECT_EQ (readSettingsFile()["midiHistory"].size(), 20);

    EXPECT_EQ (countHistoryFiles(), 20);
    // Moving the files up must not leave a twenty-first one behind at index 20.
    EXPECT_FALSE (historyFile (20).exists());
    // Files and entries stay in step by position: file 19 holds phrase 1 (two notes from 41).
    const auto oldestFile = readMidiFile (historyFile (19));
    ASSERT_EQ (oldestFile.getNumTracks(), 2);
    const auto& oldest = *oldestFile.getTrack (1);
    EXPECT_EQ (countNoteOns (oldest), 2);
    EXPECT_EQ (oldest.getEventPointer (0)->message.getNoteNumber(), 41);
}

TEST (MidiHistory, AHistoryStoredAsTextIsReplacedByTheNewEntry)
{
    useInMemoryCredentials();
    // The stored value is text where an array belongs. Adding must put a new array in its place
    // and not fail or lose the phrase.
    writeSettingsFile (R"({"midiHistory": "lost"})");
    auto* settings = SettingsManager::getInstance();

    add (phrase (2));

    ASSERT_TRUE (readSettingsFile()["midiHistory"].isArray());
    EXPECT_EQ (settings->getMidiHistory().size(), 1);
}

TEST (MidiHistory, TwentyFiveHandWrittenEntriesListAsTwentyAndTheNextAddKeepsNineteen)
{
    useInMemoryCredentials();
    juce::StringArray elements;
    // The note counts start at 100, so no stored entry can be taken for the three-note phrase
    // added later.
    for (int i = 0; i < 25; ++i)
        elements.add ("{\"noteCount\": " + juce::String (100 + i) + ", \"name\": \"old " + juce::String (i) + "\"}");
    writeSettingsFile ("{\"midiHistory\": [" + elements.joinIntoString (", ") + "]}");
    auto* settings = SettingsManager::getInstance();

    const auto listed = settings->getMidiHistory();
    // Listing stops after 20 entries, "old 0" to "old 19", although the file still holds 25.
    ASSERT_EQ (listed.size(), 20);
    EXPECT_EQ (listed[19].name, "old 19");

    add (phrase (3), "new");

    const auto history = settings->getMidiHistory();
    ASSERT_EQ (history.size(), 20);
    EXPECT_EQ (history[0].name, "new");
    // The new entry and the 19 newest old ones, "old 0" to "old 18", make 20. The file is cut to
    // the same length, so the others are gone for good.
    EXPECT_EQ (history[19].name, "old 18");
    EXPECT_EQ (readSettingsFile()["midiHistory"].size(), 20);
}

TEST (MidiHistory, MalformedElementsAreSkippedAndMissingKeysReadAsZeroOrEmpty)
{
    useInMemoryCredentials();
    // The number, the text and the inner array are skipped, leaving the two objects. The note
    // count given as text is converted to 4, and the empty object is kept with zeros and empty
    // strings.
    writeSettingsFile (R"({"midiHistory": [7, "text", {"noteCount": "4", "source": "drop"}, [1], {}]})");
    auto* settings = SettingsManager::getInstance();

    const auto history = settings->getMidiHistory();
    ASSERT_EQ (history.size(), 2);
    EXPECT_EQ (history[0].noteCount, 4);
    EXPECT_EQ (history[0].source, "drop");
    EXPECT_EQ (history[0].name, "");
    EXPECT_EQ (history[0].tempo, 0.0);
    EXPECT_EQ (history[1].timestamp, 0);
}

TEST (MidiHistory, ANewestEntryOfAnotherShapeIsNoDuplicate)
{
    useInMemoryCredentials();
    writeSettingsFile (R"({"midiHistory": ["not an object"]})");
    auto* settings = SettingsManager::getInstance();

    add (phrase (1));

    EXPECT_EQ (settings->getMidiHistory().size(), 1);
    // The stray element stays in the file behind the new entry but is not listed, hence two stored
    // and one returned.
    EXPECT_EQ (readSettingsFile()["midiHistory"].size(), 2);
}

struct RateCase
{
    const char* name;
    double sampleRate, tempo;
};

void PrintTo (const RateCase& rate, std::ostream* out)
{
    *out << rate.name;
}

class MidiHistoryBadRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (MidiHistoryBadRate, APhraseWithoutAUsableRateOrTempoIsNotKept)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    const auto before = settingsFile().loadFileAsString();

    // The phrase itself has three audible notes, so only the rate or the tempo can be the reason
    // for refusing it.
    settings->addMidiHistoryEntry (phrase (3), GetParam().sampleRate, GetParam().tempo, "recording", "x", 0.0, 0.0);

    EXPECT_EQ (countHistoryFiles(), 0);
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_EQ (historyText(), "");
}

// NaN fails each ordinary comparison, so a test for "zero or less" would not catch it, and
// infinity is above zero. Both need a check for finite values.
INSTANTIATE_TEST_SUITE_P (Rates, MidiHistoryBadRate,
                          ::testing::Values (RateCase { "zeroRate", 0.0, 120.0 }, RateCase { "negativeTempo", 44100.0, -1.0 },
                                             RateCase { "zeroTempo", 44100.0, 0.0 }, RateCase { "nanRate", std::nan (""), 120.0 },
                                             RateCase { "infiniteTempo", 44100.0, HUGE_VAL }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (MidiHistory, ANonFiniteLoopNeverReachesTheFile)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();

    settings->addMidiHistoryEntry (phrase (2), sampleRate, 120.0, "recording", "x", std::nan (""), HUGE_VAL);

    const auto stored = readSettingsFile()["midiHistory"][0];
    // Each loop point that is not finite is stored as 0, while the phrase itself is still kept.
    EXPECT_EQ ((double) stored["loopStart"], 0.0);
    EXPECT_EQ ((double) stored["loopEnd"], 0.0);
    // JSON has no number for NaN, so writing one could make the whole settings file unreadable.
    // The raw text is searched for that reason.
    EXPECT_FALSE (settingsFile().loadFileAsString().containsIgnoreCase ("nan"));
}

TEST (MidiHistory, AFolderInTheWayOfAHistoryFileIsLeftAloneAndTheEntryStillAdded)
{
    useInMemoryCredentials();
    auto* settings = SettingsManager::getInstance();
    // The folder takes the name that the newest phrase's file needs, so that file cannot be
    // written.
    historyFile (0).createDirectory();

    add (phrase (2));

    EXPECT_TRUE (historyFile (0).isDirectory());
    // The settings entry does not depend on the file, so an entry can exist without a MIDI file
    // behind it.
    EXPECT_EQ (settings->getMidiHistory().size(), 1);
}
