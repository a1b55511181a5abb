/*
 * Drives the receiver's editor without a host: names are typed into its field, clicks go straight
 * to mouseDown(), and the results are read from the receiver, the chip list and the JSON file in
 * the test home. The presets file links one editor to the next, so tests write it before opening
 * an editor or read it after an action. The last two tests add a SharedReceiverRegistry, to fill
 * the slots or to send MIDI, and check drawn pixels in snapshots.
 */
#include "helpers/ScopedVariable.h"
#include "helpers/TestHome.h"
#include "receiver/editor/ReceiverEditor.h"
#include "receiver/plugin/ReceiverNamePresets.h"
#include "receiver/plugin/ReceiverNames.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
// The order matters as well as the names, since the tests compare whole lists.
const juce::StringArray defaults { "Arp", "Bass", "Chords", "Keys", "Lead", "Pad", "Pluck", "Strings", "Synth" };

juce::File presetsFile()
{
    return home().getChildFile (".config/orvantis/receiver_config.json");
}

juce::StringArray storedPresets()
{
    juce::StringArray names;
    const auto stored = juce::JSON::parse (presetsFile().loadFileAsString());
    // getArray() gives null when the key is missing or holds something else, so a missing file and
    // a saved empty list both read as empty. Tests that care check the file's existence as well.
    if (auto* list = stored.getProperty ("presets", {}).getArray())
        for (const auto& name : *list)
            names.add (name.toString());
    return names;
}

void writePresets (const juce::String& text)
{
    presetsFile().getParentDirectory().createDirectory();
    presetsFile().replaceWithText (text);
}

juce::StringArray chipNames (const OrvantisReceiverEditor& editor)
{
    juce::StringArray names;
    for (const auto& chip : editor.getPresetChips())
        names.add (chip.name);
    return names;
}

void click (OrvantisReceiverEditor& editor, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The position is in the editor's own coordinates, the same as the chips' bounds, and the
    // event is a single left click.
    const juce::MouseEvent event (source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor,
                                  now, position, now, 1, false);
    editor.mouseDown (event);
}

void typeName (OrvantisReceiverEditor& editor, const juce::String& text)
{
    // A synchronous notification runs the field's listeners before setText() returns, so tests can
    // check the outcome on the next line.
    editor.getNameField().setText (text, juce::sendNotificationSync);
}

class ReceiverEditorTest : public ::testing::Test
{
protected:
    std::unique_ptr<OrvantisReceiverEditor> openEditor() { return std::make_unique<OrvantisReceiverEditor> (receiver); }

    // Shared by the editors a test opens; as a fixture member it outlives those held in the test's
    // body.
    OrvantisReceiverProcessor receiver { "Orvantis Receiver" };
};
} // namespace

TEST_F (ReceiverEditorTest, WithoutAPresetsFileShowsTheNineDefaultsInThreeRows)
{
    auto editor = openEditor();

    EXPECT_EQ (editor->getWidth(), 280);
    EXPECT_EQ (editor->getHeight(), 255);
    EXPECT_EQ (chipNames (*editor), defaults);

    const auto& chips = editor->getPresetChips();
    for (int i = 0; i < 9; ++i)
    {
        // Integer division gives the row: chips 0 to 2 sit at y = 118, 3 to 5 at 145 and 6 to 8 at
        // 172.
        EXPECT_EQ (chips[(size_t) i].bounds.getY(), 118.0f + 27.0f * (float) (i / 3));
        EXPECT_EQ (chips[(size_t) i].bounds.getHeight(), 22.0f);
        // The delete area is the last 20 px inside the chip, not an addition beside it.
        EXPECT_EQ (chips[(size_t) i].deleteBounds.getRight(), chips[(size_t) i].bounds.getRight());
        EXPECT_EQ (chips[(size_t) i].deleteBounds.getWidth(), 20.0f);
    }

    // Each row is centred, with 6 px between its chips.
    const auto left = chips[0].bounds.getX();
    const auto right = chips[2].bounds.getRight();
    EXPECT_NEAR (left, 280.0f - right, 0.01f);
    EXPECT_NEAR (chips[1].bounds.getX() - chips[0].bounds.getRight(), 6.0f, 0.01f);

    EXPECT_EQ (editor->getNameField().getBounds(), juce::Rectangle<int> (16, 60, 248, 20));
    // Opening an editor must not write the defaults to disk.
    EXPECT_FALSE (presetsFile().exists());
}

class UnusablePresetsFile : public ReceiverEditorTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (UnusablePresetsFile, GivesTheDefaults)
{
    writePresets (GetParam());
    auto editor = openEditor();
    EXPECT_EQ (editor->getPresetNames(), defaults);
}

// In order: an empty list, text that is not JSON, a string in place of the list, another key, a
// list without its object, an empty file and JSON cut off midway.
INSTANTIATE_TEST_SUITE_P (Contents, UnusablePresetsFile,
                          ::testing::Values ("{\"presets\": []}", "not json at all", "{\"presets\": \"Bass\"}", "{\"other\": [\"Bass\"]}",
                                             "[\"Bass\"]", "", "{\"presets\": [\"Bass\""));

TEST_F (ReceiverEditorTest, KeepsOnlyTheFirstNineOfALongerList)
{
    writePresets ("  {\"presets\": [\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\"]}");
    auto editor = openEditor();
    EXPECT_EQ (editor->getPresetNames(), juce::StringArray ("a", "b", "c", "d", "e", "f", "g", "h", "i"));

    // Saving writes the shortened list, so "j", "k" and "l" are gone from the file as well.
    editor->savePresets();
    EXPECT_EQ (storedPresets().size(), 9);
}

TEST_F (ReceiverEditorTest, PresetsGoWhereXdgConfigHomeSaysAndAnEarlierFileIsReadUntilThen)
{
    // Set before the editor opens. presetsFile() still names the folder under .config, so the text
    // written next plays the earlier file.
    const ScopedVariable moved ("XDG_CONFIG_HOME", home().getChildFile ("elsewhere/config").getFullPathName());
    const juce::String earlierText ("{\"presets\": [\"Earlier\", \"Names\"]}");
    writePresets (earlierText);

    auto editor = openEditor();
    EXPECT_EQ (editor->getPresetNames(), juce::StringArray ("Earlier", "Names"));

    typeName (*editor, "Bass");
    const auto current = home().getChildFile ("elsewhere/config/orvantis/receiver_config.json");
    EXPECT_TRUE (current.loadFileAsString().contains ("\"Bass\""));
    EXPECT_EQ (presetsFile().loadFileAsString(), earlierText) << "the earlier file is left as it was";
}

TEST_F (ReceiverEditorTest, TypingANewNameRenamesAndPutsItFirst)
{
    auto editor = openEditor();
    // "Bass" is already the second default, so once its spaces are trimmed it moves to the front
    // and the list stays at nine.
    typeName (*editor, "  Bass  ");

    EXPECT_EQ (receiver.getDisplayName(), "Bass");
    EXPECT_EQ (editor->getPresetNames(), juce::StringArray ("Bass", "Arp", "Chords", "Keys", "Lead", "Pad", "Pluck", "Strings", "Synth"));
    EXPECT_EQ (storedPresets(), editor->getPresetNames());
    EXPECT_EQ (editor->getNameField().getText(), "Bass");
    EXPECT_EQ (ReceiverNames::initialsOf (receiver.getDisplayName()), "BA");

    const auto text = presetsFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CRLF pair taken out, a line feed still left would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
}

TEST_F (ReceiverEditorTest, TypingAnExistingPresetMovesItToTheFront)
{
    auto editor = openEditor();
    typeName (*editor, "Pad");
    EXPECT_EQ (editor->getPresetNames(), juce::StringArray ("Pad", "Arp", "Bass", "Chords", "Keys", "Lead", "Pluck", "Strings", "Synth"));
}

TEST_F (ReceiverEditorTest, PresetsAreComparedWithTheirLetterCase)
{
    auto editor = openEditor();
    // "pad" does not match "Pad", so it is a tenth name: it goes first and "Synth" drops off the
    // end.
    typeName (*editor, "pad");
    EXPECT_EQ (editor->getPresetNames(), juce::StringArray ("pad", "Arp", "Bass", "Chords", "Keys", "Lead", "Pad", "Pluck", "Strings"));
}

class DefaultNameTyped : public ReceiverEditorTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (DefaultNameTyped, RenamesButLeavesThePresetsAndTheFieldEmpty)
{
    auto editor = openEditor();
    typeName (*editor, GetParam());

    EXPECT_EQ (receiver.getDisplayName(), juce::String (GetParam()));
    EXPECT_EQ (editor->getPresetNames(), defaults);
    EXPECT_EQ (editor->getNameField().getText(), "");
    EXPECT_FALSE (presetsFile().exists());
}

// One and two digits, capitals, no number at all, and the name a receiver without a slot shows.
INSTANTIATE_TEST_SUITE_P (Names, DefaultNameTyped, ::testing::Values ("Receiver 3", "receiver 12", "RECEIVER", "Disconnected"));

TEST_F (ReceiverEditorTest, AThreeDigitReceiverNumberIsTheUsersName)
{
    auto editor = openEditor();
    typeName (*editor, "Receiver 123");
    EXPECT_EQ (editor->getPresetNames()[0], "Receiver 123");
    EXPECT_EQ (editor->getNameField().getText(), "Receiver 123");
}

TEST_F (ReceiverEditorTest, ABlankNameFallsBackToTheSlotsName)
{
    auto editor = openEditor();
    typeName (*editor, "Lead");
    // The blank name resets the receiver but is not stored, so "Lead" from the line before stays
    // first.
    typeName (*editor, "    ");

    EXPECT_EQ (receiver.getDisplayName(), "Receiver 1");
    EXPECT_EQ (editor->getNameField().getText(), "");
    EXPECT_EQ (editor->getPresetNames()[0], "Lead");
}

TEST_F (ReceiverEditorTest, NamesAreCutToThirtyCharacters)
{
    auto editor = openEditor();
    typeName (*editor, "An extremely long receiver name that goes on");
    // The thirtieth character falls inside "name"; the receiver and the preset list get the same
    // shortened text.
    EXPECT_EQ (receiver.getDisplayName(), "An extremely long receiver nam");
    EXPECT_EQ (editor->getPresetNames()[0], "An extremely long receiver nam");
}

TEST_F (ReceiverEditorTest, ClickingAChipRenamesWithoutReorderingThePresets)
{
    auto editor = openEditor();
    // A copy, so it does not depend on the editor's chip list after the click.
    const auto chip = editor->getPresetChips()[4]; // "Lead"
    // A quarter of the width left of the centre keeps the click away from the delete area at the
    // right end.
    click (*editor, chip.bounds.getCentre().translated (-chip.bounds.getWidth() / 4.0f, 0.0f));

    EXPECT_EQ (receiver.getDisplayName(), "Lead");
    EXPECT_EQ (editor->getNameField().getText(), "Lead");
    EXPECT_EQ (editor->getPresetNames(), defaults);
}

TEST_F (ReceiverEditorTest, TheDeleteMarkRemovesAPresetButNotTheName)
{
    auto editor = openEditor();
    // Set on the receiver directly, so the presets keep their default order and chip 1 is still
    // "Bass".
    receiver.setDisplayName ("Bass");
    click (*editor, editor->getPresetChips()[1].deleteBounds.getCentre());

    EXPECT_EQ (receiver.getDisplayName(), "Bass");
    EXPECT_EQ (editor->getPresetNames(), juce::StringArray ("Arp", "Chords", "Keys", "Lead", "Pad", "Pluck", "Strings", "Synth"));
    EXPECT_EQ (storedPresets(), editor->getPresetNames());
    EXPECT_EQ (editor->getPresetChips().size(), 8u);
}

TEST_F (ReceiverEditorTest, RemovingEveryChipSavesAnEmptyListAndTheDefaultsReturn)
{
    {
        auto editor = openEditor();
        // The chips are fetched again on each pass because every deletion changes the list; the
        // first chip goes each time until none is left.
        while (! editor->getPresetChips().empty())
            click (*editor, editor->getPresetChips()[0].deleteBounds.getCentre());

        EXPECT_TRUE (storedPresets().isEmpty());
        EXPECT_TRUE (presetsFile().existsAsFile());
    }

    // The first editor is gone by now, so this one starts from the saved empty list, which counts
    // as having no presets.
    EXPECT_EQ (openEditor()->getPresetNames(), defaults);
}

TEST_F (ReceiverEditorTest, ClicksBesideTheChipsDoNothing)
{
    auto editor = openEditor();
    // The first point is in the bottom left corner below the chip rows, the second above the name
    // field, which starts at y = 60.
    click (*editor, { 2.0f, 250.0f });
    click (*editor, { 140.0f, 20.0f });
    EXPECT_EQ (receiver.getDisplayName(), "Receiver 1");
    EXPECT_EQ (editor->getPresetNames(), defaults);
}

TEST (ReceiverEditorNames, InitialsAreTheFirstTwoLetters)
{
    EXPECT_EQ (ReceiverNames::initialsOf ("Bass"), "BA");
    // Digits are passed over while there are letters; "42" has none, so its digits are used. In
    // "a-b" the hyphen is skipped.
    EXPECT_EQ (ReceiverNames::initialsOf ("808 kit"), "KI");
    EXPECT_EQ (ReceiverNames::initialsOf ("42"), "42");
    EXPECT_EQ (ReceiverNames::initialsOf ("  a-b"), "AB");
    EXPECT_TRUE (OrvantisReceiverEditor::isDefaultName ("  "));
    EXPECT_TRUE (OrvantisReceiverEditor::isDefaultName ("Receiver 5"));
    // "Receiver" matches in any letter case, as the "RECEIVER" case above shows, but
    // "Disconnected" has to match exactly.
    EXPECT_FALSE (OrvantisReceiverEditor::isDefaultName ("disconnected"));
}

TEST (ReceiverEditorFull, ASixthReceiverShowsTheNoticeAndIgnoresClicks)
{
    SharedReceiverRegistry main;
    // Each entry needs its own id: the counter in hex, padded with zeros to 32 characters. The
    // five take every slot, so the receiver created next gets -1.
    for (int i = 0; i < 5; ++i)
        main.registerReceiver ("Taken", juce::String::toHexString (i + 1).paddedLeft ('0', 32), false);

    OrvantisReceiverProcessor sixth ("Orvantis Receiver");
    ASSERT_EQ (sixth.getCurrentSlot(), -1);
    OrvantisReceiverEditor editor (sixth);

    EXPECT_TRUE (editor.isInFullState());
    EXPECT_FALSE (editor.getNameField().isVisible());
    // The chips still have bounds in the full state, so this click lands on one and must be
    // ignored.
    click (editor, editor.getPresetChips()[0].bounds.getCentre());
    EXPECT_EQ (sixth.getDisplayName(), "Disconnected");

    const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (2, 2), juce::Colour (0xff232323));
    EXPECT_EQ (shot.getPixelAt (23, 227), juce::Colour (0xff5a5a5a)); // the grey dot

    // Freeing slot 3 is enough: while messages run, the editor leaves the full state and the
    // waiting receiver takes that same slot.
    main.unregisterReceiver (3, {});
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getNameField().isVisible(); }));
    EXPECT_FALSE (editor.isInFullState());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return sixth.getCurrentSlot() == 3; }));
}

TEST_F (ReceiverEditorTest, DrawsTheConnectionStateAndTheActivityMeter)
{
    auto editor = openEditor();
    // A name of the user's own; the receiver holds a slot, so the dot is expected in green.
    receiver.setDisplayName ("Keys");

    auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (shot.getPixelAt (2, 2), juce::Colour (0xff232323));
    EXPECT_EQ (shot.getPixelAt (23, 227), juce::Colour (0xff4caf50));  // connected: the green dot
    EXPECT_EQ (shot.getPixelAt (140, 227), juce::Colour (0xff2a2a2a)); // an idle meter
    EXPECT_EQ (shot.getPixelAt (100, 207), juce::Colour (0xff2a2a2a)); // the separator

    SharedReceiverRegistry main;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Slot 0 is the fixture's receiver. The note waits in the registry until processBlock() below
    // picks it up, and that lights the meter.
    main.sendMidi (0, midi, 1);
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer out;
    receiver.processBlock (audio, out);

    // The level changes while messages run. The lit snapshot is taken between the two waits, as
    // the second one lasts until the level has fallen to exactly 0.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getActivityLevel() > 0.99f; }));
    shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_GT (shot.getPixelAt (140, 227).getRed(), 0xb0); // lit orange
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getActivityLevel() == 0.0f; }));
}
