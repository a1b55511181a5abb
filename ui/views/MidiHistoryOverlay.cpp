/*
 * Shows the recent MIDI clips as a grid of cards over a dimmed background and hands the clicked
 * one to the owner through a callback. Loading fills several arrays that run parallel to the entry
 * list, and layout computes one rectangle per entry; painting and mouse handling then use the same
 * index for all of them. After a load that changes the number of entries, the layout must run
 * again before painting. Clearing the history takes two clicks on the trash button and keeps the
 * newest clip. Closing only detaches the component from its parent.
 */
#include "ui/views/MidiHistoryOverlay.h"

#include "settings/MidiHistoryFiles.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/views/MidiFileImport.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
constexpr int columns = 5;
constexpr int cardWidth = 130;
constexpr int cardHeight = 75;
// The pitches are measured from card to card, so they leave a gap of 10 pixels between cards in
// both directions.
constexpr int columnPitch = 140;
constexpr int rowPitch = 85;
constexpr int preferredPanelTop = 130;
constexpr double fallbackTempo = 120.0;
constexpr double fallbackSampleRate = 44100.0;
// Length drawn for a note that has no note-off in the clip.
constexpr double openNoteSeconds = 0.25;

const juce::String missingText = "File missing";
const juce::String unreadableText = "Unreadable file";

/** The brightening of a hovered card's outline: each channel moves 1 / 1.3 of the way to white. */
juce::Colour brightened (juce::Colour colour)
{
    // The distance to white is divided by 1.3 and cut to a whole number: 58 becomes 255 - 151 =
    // 104, and 255 stays 255. Alpha is kept.
    const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((255 - c) / 1.3)); };
    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}

// Written as "above 0" so that a NaN takes the fallback too.
double usableOr (double value, double fallback)
{
    return value > 0.0 ? value : fallback;
}

// Start and duration are in seconds, velocity runs from 0 to 1.
struct PreviewNote
{
    double start;
    double duration;
    int pitch;
    float velocity;
};
} // namespace

MidiHistoryOverlay::MidiHistoryOverlay()
{
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);

    closeButtonLookAndFeel.setupColors();
    closeButton.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")));
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    trashIcon = juce::ImageCache::getFromMemory (BinaryData::icon_trash_png, BinaryData::icon_trash_pngSize);
}

MidiHistoryOverlay::~MidiHistoryOverlay()
{
    // The button holds only a pointer to the look-and-feel, so it is detached before that object
    // is destroyed.
    closeButton.setLookAndFeel (nullptr);
}

// Note 60 gives 60 / 12 - 1 = 4, so "C4"; the range runs from "C-1" to "G9". Clamping keeps a bad
// stored pitch from indexing outside the table.
juce::String MidiHistoryOverlay::noteName (int pitch)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto safePitch = juce::jlimit (0, 127, pitch);
    return juce::String (names[safePitch % 12]) + juce::String (safePitch / 12 - 1);
}

juce::String MidiHistoryOverlay::badgeText (const juce::String& name)
{
    if (name.length() <= 16)
        return name;
    // Fifteen characters plus the ellipsis, so a shortened name is never longer than the 16 that
    // fit uncut.
    return name.substring (0, 15) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

//==============================================================================
void MidiHistoryOverlay::loadAllMidiData()
{
    auto* settings = SettingsManager::getInstance();
    entries = settings->getMidiHistory();
    // These three arrays get exactly one element per entry below, even for a clip that fails to
    // load, so that an index means the same clip in all of them.
    midiBuffers.clearQuick();
    hasMidi.clearQuick();
    missingReasons.clearQuick();

    const auto folder = settings->getHistoryCacheDir();

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        // The position in the list selects the file, so list and files must stay in the same
        // order.
        const auto file = MidiHistoryFiles::getFile (folder, i);

        // A hand-edited entry with a tempo or rate of 0 would divide by zero: the usual values
        // stand in.
        const auto result =
            MidiFileImport::read (file, usableOr (entry.tempo, fallbackTempo), usableOr (entry.sampleRate, fallbackSampleRate));

        // Only a file that exists but can't be used is logged; for a missing one the card's own
        // text is enough.
        if (! result.ok && file.existsAsFile())
            OVLogger::getInstance()->logInfo ("MidiHistoryOverlay: " + file.getFileName() + " not shown: " + result.problem);

        midiBuffers.add (result.ok ? result.midi : juce::MidiBuffer());
        hasMidi.add (result.ok && ! result.midi.isEmpty());
        // Stored for usable clips as well, to keep the indices aligned; it is drawn only where
        // `hasMidi` is false.
        missingReasons.add (file.existsAsFile() ? unreadableText : missingText);
    }
}

void MidiHistoryOverlay::resized()
{
    const auto n = entries.size();
    if (n == 0)
    {
        // With an empty panel every click counts as outside it, so clicking anywhere closes the
        // overlay.
        panelBounds = {};
        return;
    }

    const auto cols = juce::jmin (n, columns);
    // Rounds up: 5 clips need one row, 6 need two.
    const auto rows = (n + columns - 1) / columns;
    const auto panelWidth = cols * columnPitch + 14;
    const auto panelHeight = rows * rowPitch + 40;
    // The panel is centred but stays at least 8 pixels from the left edge when the window is too
    // narrow for it.
    const auto x = juce::jmax (8, (getWidth() - panelWidth) / 2);
    // Two rows make a panel 210 high. In a window of 600 it sits at 130; in one of 300 it would
    // not fit there, so it moves up to 90 - 10 = 80 and ends 10 pixels above the bottom. The top
    // never goes above 10.
    const auto y =
        preferredPanelTop + panelHeight <= getHeight() - 10 ? preferredPanelTop : juce::jmax (20, getHeight() - panelHeight) - 10;

    panelBounds = { x, y, panelWidth, panelHeight };
    closeButton.setBounds (x + panelWidth - 28, y + 6, 22, 22);
    trashBounds = { x + panelWidth - 54, y + 6, 22, 22 };

    entryBounds.clearQuick();
    // With five columns the panel is 714 wide and the last card ends at 12 + 560 + 130 = 702,
    // which leaves the same margin of 12 on both sides.
    for (int i = 0; i < n; ++i)
        entryBounds.add ({ x + 12 + (i % columns) * columnPitch, y + 34 + (i / columns) * rowPitch, cardWidth, cardHeight });
}

//==============================================================================
void MidiHistoryOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xaa000000));

    if (entries.isEmpty())
    {
        g.setColour (juce::Colour (0xffe8e8e8));
        g.setFont (juce::Font (16.0f));
        g.drawText ("No recordings yet", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // Entries may have been loaded before the first layout; there is nothing to place them in yet.
    if (panelBounds.getWidth() <= 0 || panelBounds.getHeight() <= 0)
        return;

    const auto panel = panelBounds.toFloat();
    g.setColour (juce::Colour (0x44000000));
    g.fillRoundedRectangle (panel.expanded (4.0f), 10.0f);
    g.setColour (juce::Colour (0xff242424));
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (juce::Colour (0x80ff8c00));
    g.drawRoundedRectangle (panel, 8.0f, 1.5f);

    const juce::Font titleFont (14.0f, juce::Font::bold);
    g.setFont (titleFont);
    g.setColour (juce::Colour (0xffe8e8e8));
    g.drawText ("Recent Clips", panelBounds.getX() + 12, panelBounds.getY() + 8, 200, 20, juce::Justification::centredLeft, true);

    // The subtitle stands beside the title only where it fits whole: a one-card panel has no
    // room left of its buttons.
    const auto titleWidth = (int) std::ceil (titleFont.getStringWidthFloat ("Recent Clips"));
    const juce::Font subtitleFont (11.0f);
    const auto subtitleX = panelBounds.getX() + 20 + titleWidth;
    // The space ends 4 pixels before the leftmost button, and the trash button counts only while
    // it is active.
    const auto room = (trashActive() ? trashBounds.getX() : closeButton.getX()) - 4 - subtitleX;
    if (room >= (int) std::ceil (subtitleFont.getStringWidthFloat ("last 20")))
    {
        g.setFont (subtitleFont);
        g.setColour (juce::Colour (0x80e8e8e8));
        g.drawText ("last 20", subtitleX, panelBounds.getY() + 8, juce::jmin (80, room), 20, juce::Justification::centredLeft, true);
    }

    if (trashActive())
        paintTrashButton (g);

    // The second bound covers entries loaded since the last layout, which have no rectangle yet.
    for (int i = 0; i < entries.size() && i < entryBounds.size(); ++i)
        paintCard (g, i);
}

void MidiHistoryOverlay::paintTrashButton (juce::Graphics& g)
{
    const auto face = trashBounds.toFloat();
    // The cast picks the overload that takes alpha as a byte; as a float, the value would have to
    // lie between 0 and 1.
    const auto background =
        trashArmed ? juce::Colours::red.withAlpha ((juce::uint8) 0x99) : juce::Colour (trashHovered ? 0xff353535 : 0xff2a2a2a);
    g.setColour (background);
    g.fillRoundedRectangle (face, 4.0f);

    if (trashIcon.isValid())
    {
        g.setOpacity (trashArmed || trashHovered ? 1.0f : 0.8f);
        g.drawImageWithin (trashIcon, trashBounds.getX() + 4, trashBounds.getY() + 4, trashBounds.getWidth() - 8,
                           trashBounds.getHeight() - 8, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        // Restores full opacity, which the image drawing above had lowered for the idle state.
        g.setOpacity (1.0f);
    }

    if (! trashArmed && ! trashHovered)
        return;

    const auto hint = trashArmed ? juce::String ("Click again to clear") : juce::String ("Clear history (click twice)");
    const juce::Font hintFont (10.0f);
    const auto width = (int) std::ceil (hintFont.getStringWidthFloat (hint));
    // The box grows leftwards with the text and ends 4 pixels before the button. It may cover part
    // of the title row, which is why the button is painted after the title.
    const juce::Rectangle<int> box (trashBounds.getX() - width - 12, trashBounds.getY() + 4, width + 8, 14);

    g.setColour (juce::Colour (0xf21a1a1a));
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.setFont (hintFont);
    g.setColour (trashArmed ? juce::Colours::red : juce::Colour (0xffe8e8e8));
    g.drawText (hint, box, juce::Justification::centred, true);
}

void MidiHistoryOverlay::paintCard (juce::Graphics& g, int index)
{
    const auto card = entryBounds.getReference (index);
    const auto& entry = entries.getReference (index);
    const bool withData = hasMidi[index];
    const bool hovered = index == hoveredIndex;

    const auto face = card.toFloat();
    // A card without notes is half transparent and ignores hovering, matching `mouseDown`, which
    // doesn't accept it.
    g.setColour (juce::Colour (withData ? (hovered ? 0xff373737 : 0xff1a1a1a) : 0x801a1a1a));
    g.fillRoundedRectangle (face, 4.0f);

    auto outline = juce::Colour (index == 0 ? 0xffff8c00 : 0xff3a3a3a);
    if (withData && hovered)
        outline = brightened (outline);
    g.setColour (outline);
    g.drawRoundedRectangle (face, 4.0f, index == 0 ? 2.0f : 1.0f);

    const auto cx = card.getX();
    const auto cy = card.getY();
    const auto cw = card.getWidth();
    const auto ch = card.getHeight();
    // A card 75 high splits into 16 for the header, 40 for the preview band and 19 for the
    // summary. The limits here and below keep sizes from going negative on a smaller card.
    const auto a = juce::jmin (40, ch - 16);
    const juce::Rectangle<int> header (cx + 4, cy, juce::jmax (0, cw - 8), juce::jmin (ch, 16));
    const juce::Rectangle<int> preview (cx + 3, cy + 18, juce::jmax (0, cw - 6), juce::jmax (0, a - 4));
    const juce::Rectangle<int> summary (cx + 4, cy + 16 + a, juce::jmax (0, cw - 8), juce::jmax (0, ch - 16 - a));

    if (index == 0)
    {
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.setColour (juce::Colour (0xffff8c00));
        g.drawText ("Current", header, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setFont (juce::Font (11.0f));
        g.setColour (juce::Colour (0xcce8e8e8));
        g.drawText (juce::Time (entry.timestamp).formatted ("%H:%M"), header, juce::Justification::centredLeft, true);
    }

    // Stops before the name and summary, so an unusable clip shows just its header and the reason.
    if (! withData)
    {
        g.setFont (juce::Font (9.0f));
        g.setColour (juce::Colour (0x66e8e8e8));
        g.drawText (missingReasons[index], preview, juce::Justification::centred, true);
        return;
    }

    paintPreview (g, preview, index);

    if (entry.name.isNotEmpty())
    {
        const auto text = badgeText (entry.name);
        const juce::Font badgeFont (11.0f);
        const auto badgeWidth = (int) std::ceil (badgeFont.getStringWidthFloat (text)) + 8;
        // Centred on the preview: with a preview 36 high the badge starts at 16 + 18 - 5 = 29 and
        // its middle is at 36, the same as the preview's.
        const juce::Rectangle<int> badge (preview.getX() + preview.getWidth() / 2 - badgeWidth / 2, cy + 16 + preview.getHeight() / 2 - 5,
                                          badgeWidth, 14);
        g.setColour (juce::Colour (0x8c000000));
        g.fillRoundedRectangle (badge.toFloat(), 3.0f);
        g.setFont (badgeFont);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.drawText (text, badge, juce::Justification::centred, true);
    }

    paintSummary (g, summary, entry);
}

void MidiHistoryOverlay::paintPreview (juce::Graphics& g, juce::Rectangle<int> area, int index)
{
    const auto& buffer = midiBuffers.getReference (index);
    // Uses the same fallback as `loadAllMidiData`, so dividing by it turns the sample positions
    // back into seconds.
    const auto rate = usableOr (entries.getReference (index).sampleRate, fallbackSampleRate);

    // One open note per note number: channels are not told apart in so small a picture.
    struct Open
    {
        bool open = false;
        double start = 0.0;
        float velocity = 0.0f;
    };
    Open open[128] {};
    std::vector<PreviewNote> finished;
    // Starts inverted so that the first note sets both limits.
    int lowest = 127, highest = 0;
    double latestEnd = 0.0;

    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        const auto time = metadata.samplePosition / rate;
        if (message.isNoteOn())
        {
            const auto pitch = message.getNoteNumber();
            // A second note-on before the note-off replaces the first, so the bar starts at the
            // later one.
            open[pitch] = { true, time, message.getVelocity() / 127.0f };
            lowest = juce::jmin (lowest, pitch);
            highest = juce::jmax (highest, pitch);
        }
        else if (message.isNoteOff())
        {
            auto& note = open[message.getNoteNumber()];
            // A note-off with nothing open has no start to draw from.
            if (! note.open)
                continue;
            finished.push_back ({ note.start, time - note.start, message.getNoteNumber(), note.velocity });
            note.open = false;
            latestEnd = juce::jmax (latestEnd, time);
        }
    }

    // Notes still open at the end of the clip get a fixed length, and they extend the time axis if
    // needed so that their bars fit.
    for (int pitch = 0; pitch < 128; ++pitch)
        if (open[pitch].open)
        {
            finished.push_back ({ open[pitch].start, openNoteSeconds, pitch, open[pitch].velocity });
            latestEnd = juce::jmax (latestEnd, open[pitch].start + openNoteSeconds);
        }

    // A clip whose notes all start and end at sample 0 has no length, and the scaling below would
    // divide by zero.
    if (finished.empty() || latestEnd <= 0.0)
        return;

    // Two semitones of margin above and below, kept within 0 to 127. A clip with the single pitch
    // 60 gets 62 to 58, so its bar sits at half height instead of on an edge.
    const auto top = juce::jmin (highest, 125) + 2;
    const auto bottom = juce::jmax (lowest, 2) - 2;
    const auto span = top - bottom == 0 ? 1 : top - bottom;
    const juce::Colour blue (0xff4a9eff);

    for (const auto& note : finished)
    {
        // Time is scaled so that the latest end meets the right edge: in a clip of 4 seconds, a
        // note from 1 to 2 seconds starts at 31 of 124 pixels and is 31 wide.
        const auto x = area.getX() + note.start / latestEnd * area.getWidth();
        const auto y = area.getY() + (double) (top - note.pitch) / span * area.getHeight() - 1.5;
        // Very short notes keep a width of 2 pixels so that they stay visible.
        const auto width = juce::jmax (2.0, note.duration / latestEnd * area.getWidth());
        // The floor of 0.4 keeps soft notes readable; velocities up to 50 all look the same.
        g.setColour (blue.withMultipliedBrightness (juce::jlimit (0.4f, 1.0f, note.velocity)));
        g.fillRect (juce::Rectangle<double> (x, y, width, 3.0).toFloat());
    }
}

void MidiHistoryOverlay::paintSummary (juce::Graphics& g, juce::Rectangle<int> area, const MidiHistoryEntry& entry)
{
    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    // The figures come from the stored entry, not from the loaded buffer. Pitches 48 to 67, 4 bars
    // and 12 notes read as "C3-G4", "4.0bar" and "12 notes" with dots between.
    const auto text = noteName (entry.minPitch) + "-" + noteName (entry.maxPitch) + separator + juce::String (entry.durationBars, 1) + "bar"
        + separator + juce::String (entry.noteCount) + " notes";
    g.setFont (juce::Font (10.0f));
    g.setColour (juce::Colour (0xb2e8e8e8));
    g.drawText (text, area, juce::Justification::centred, true);
}

//==============================================================================
int MidiHistoryOverlay::cardAt (juce::Point<int> position) const
{
    for (int i = 0; i < entryBounds.size(); ++i)
        if (entryBounds.getReference (i).contains (position))
            return i;
    // Reached for the gaps between cards as well as for the panel's margins.
    return -1;
}

void MidiHistoryOverlay::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    const auto newHovered = cardAt (position);
    const auto newTrashHovered = trashBounds.contains (position) && trashActive();

    // Repaints only when a highlight changes, not on every move of the mouse.
    if (newHovered != hoveredIndex || newTrashHovered != trashHovered)
    {
        hoveredIndex = newHovered;
        trashHovered = newTrashHovered;
        repaint();
    }
}

void MidiHistoryOverlay::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (! panelBounds.contains (position))
    {
        close();
        return;
    }

    if (trashBounds.contains (position) && trashActive())
    {
        onTrashClicked();
        return;
    }

    const auto index = cardAt (position);
    // A click on a gap or on an unusable card does nothing and leaves the overlay open.
    if (index < 0 || ! hasMidi[index])
        return;

    // Copies: the owner may reopen or clear the history while handling the choice.
    const auto phrase = midiBuffers[index];
    const auto entry = entries[index];
    if (onMidiSelected)
        onMidiSelected (phrase, entry);
    close();
}

bool MidiHistoryOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape with a modifier is passed on, since returning false lets other components handle the
    // key.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }
    return false;
}

// The first click only arms the button and starts a timer that disarms it; a second click while it
// is armed clears the history, then reloads and lays out what is left.
void MidiHistoryOverlay::onTrashClicked()
{
    if (! trashArmed)
    {
        trashArmed = true;
        repaint();
        disarmTimer.onExpiry = [this]
        {
            // The second click may have disarmed the button already, and then there is nothing to
            // repaint.
            if (trashArmed)
            {
                trashArmed = false;
                repaint();
            }
        };
        disarmTimer.startTimer (disarmDelayMs);
        return;
    }

    auto* settings = SettingsManager::getInstance();
    const auto folder = settings->getHistoryCacheDir();
    int deleted = 0;
    // Starts at 1 because file 0 belongs to the current clip, which is kept.
    for (int k = 1; k < MidiHistoryFiles::maximumEntries; ++k)
    {
        const auto file = MidiHistoryFiles::getFile (folder, k);
        // Counts files that were really removed; the log line below reports this number, not the
        // number of list entries dropped.
        if (file.existsAsFile() && file.deleteFile())
            ++deleted;
    }

    {
        // The lock covers reading and replacing the list as one step; it is released before the
        // settings are saved.
        const juce::ScopedLock lock (settings->getLock());
        if (auto* root = settings->getConfigData().getDynamicObject())
        {
            const auto history = root->getProperty ("midiHistory");
            // A list of one entry or none is already as short as clearing would make it.
            if (const auto* list = history.getArray(); list != nullptr && list->size() >= 2)
            {
                juce::Array<juce::var> newest;
                newest.add (list->getFirst());
                root->setProperty ("midiHistory", newest);
            }
        }
    }

    settings->save();
    OVLogger::getInstance()->logInfo ("Cleared MIDI history: " + juce::String (deleted) + " entries removed");

    trashArmed = false;
    // The order matters: the reload shortens the entry list, the layout then rebuilds one
    // rectangle per remaining card, and the repaint uses both.
    loadAllMidiData();
    resized();
    repaint();
}

void MidiHistoryOverlay::close()
{
    // Without a parent this does nothing, so closing twice is harmless.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}
