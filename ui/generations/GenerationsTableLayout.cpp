// The table's grouping: group keys, the layout of rows and group headers, the headers'
// painting and their clicks (collapse, route a whole group).

#include "ui/generations/GenerationsTable.h"

#include "core/processor/PluginProcessor.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/generations/ReceiverChips.h"
#include "ui/generations/ReceiverNaming.h"
#include "ui/widgets/FittedText.h"
#include "ui/widgets/HouseIcon.h"

namespace
{
constexpr auto masterGroupKey = "Master (track)";
constexpr auto disconnectedGroupKey = "Disconnected";

// Compares trimmed uuids and returns the first match, or null. The result points into `receivers`,
// so it may be used only while that array lives unchanged; callers therefore keep the array in a
// local variable.
const SharedReceiverRegistry::ReceiverInfo* findReceiver (const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers,
                                                          const juce::String& uuid)
{
    const auto wanted = uuid.trim();
    for (const auto& receiver : receivers)
        if (receiver.uuid.trim() == wanted)
            return &receiver;
    return nullptr;
}

/** Where a group header's texts go: the label in its box, shortened so that it ends before the
    "Receiver Plugin:" caption where the chips have moved that far left, and the caption no
    further left than the label's start. */
struct HeaderTexts
{
    juce::String label;
    juce::Rectangle<float> labelBox, captionBox;
    bool hasCaption = false;
};

constexpr auto receiverCaption = "Receiver Plugin:";
// Made when asked for, never at load: a font made while a library loads would set up the
// framework's typeface cache before the framework itself.
juce::Font headerLabelFont()
{
    return juce::Font (12.0f);
}

juce::Font headerCaptionFont()
{
    return juce::Font (11.0f);
}

// Shared by paint and mouseMove, so that the tooltip is decided on the same box the label is drawn
// in. Example: with the first chip at x = 269 the caption ends at 264; if its text is 90 wide it
// starts at 174, and the label box, normally 50 to 300, is cut to end at 166.
HeaderTexts headerTextsOf (const GenerationsTable::GroupInfo& group, const juce::String& label, bool showsChips)
{
    const auto y = (float) group.headerBounds.getY();
    const auto h = (float) group.headerBounds.getHeight();
    HeaderTexts texts;
    texts.label = label + " (generations: " + juce::String (group.count) + ")";
    texts.labelBox = { 50.0f, y, 250.0f, h };
    if (! showsChips || group.chips.empty())
        return texts;

    texts.hasCaption = true;
    // Puts the caption's right edge 5 pixels before the first chip, on a whole pixel because the
    // cast drops any fraction.
    const auto captionRight = (float) (int) (group.chips.front().bounds.getX() - 100.0f) + 95.0f;
    const auto captionLeft = juce::jmax (texts.labelBox.getX(), captionRight - headerCaptionFont().getStringWidthFloat (receiverCaption));
    texts.captionBox = { captionLeft, y, juce::jmax (0.0f, captionRight - captionLeft), h };
    // The outer jmax keeps the right edge from passing the left one. With the caption pushed back
    // to x = 50 the box becomes empty at 50, whereas a right edge of 42 would drag the box's left
    // edge along with it.
    texts.labelBox.setRight (juce::jmax (texts.labelBox.getX(), juce::jmin (texts.labelBox.getRight(), captionLeft - 8.0f)));
    return texts;
}

// The left and top edges count as inside, the right and bottom ones do not, so a point on the
// border between two stacked headers belongs to the lower one alone.
bool hits (juce::Rectangle<float> r, juce::Point<int> p)
{
    return (float) p.x >= r.getX() && (float) p.y >= r.getY() && (float) p.x < r.getRight() && (float) p.y < r.getBottom();
}
} // namespace

// The key decides which rows share a group and is also what collapsedGroups remembers. In mode 2
// it depends on the generation's target and on the registry at this moment: a target found at slot
// 2 gives "Receiver 3", and targets that are not registered share one group. The same generation
// can therefore change its key between two calls.
juce::String GenerationsTable::getGroupKey (const Generation* generation) const
{
    if (generation == nullptr)
        return "Unknown";

    switch (groupingMode)
    {
    case 1:
        return generation->algorithmName.isNotEmpty() ? generation->algorithmName : juce::String ("LLM");
    case 2:
    {
        if (generation->targetReceiverUuid.isEmpty())
            return masterGroupKey;
        const auto receivers = registry.getReceivers();
        if (const auto* receiver = findReceiver (receivers, generation->targetReceiverUuid))
            return "Receiver " + juce::String (receiver->slot + 1);
        return disconnectedGroupKey;
    }
    default:
        return {};
    }
}

// Only translates a key for display; grouping and collapsing keep using the key itself. A key that
// is not in the table is shown unchanged.
juce::String GenerationsTable::sourceGroupLabel (const juce::String& key)
{
    static const std::map<juce::String, juce::String> labels {
        { "LLM", "LLM/AI" },
        { "chordmelodyshuffle", "Shuffle" },
        { "melodyvariationmarkov", "Variation Markov" },
        { "melodyvariationy", "Variation Y" },
        { "acidbass", "Acid Bass" },
        { "chordgen", "Chord Generator" },
        { "bassfromchord", "Bass From Chord" },
        { "motifextractor", "Motif Extractor" },
        { "shrinkexpand", "Time Stretch" },
        { "chordfit", "ChordFit" },
        { "chord2melody", "Chord2Melody" },
    };

    const auto it = labels.find (key);
    return it != labels.end() ? it->second : key;
}

//==============================================================================
void GenerationsTable::layoutRows()
{
    // Cleared in both modes, so no headers from an earlier grouping survive a switch to the
    // ungrouped list.
    groups.clear();
    const auto width = viewport.getWidth();

    if (groupingMode == 0)
        layoutUngrouped (width);
    else
        layoutGrouped (width);

    // The content's new height may just have shown or hidden the vertical scroll bar: the rows
    // end where it begins, so what they cut at their right edge is cut where it can be seen.
    const auto visibleWidth = viewport.getMaximumVisibleWidth();
    for (auto* row : rows)
        if (row->getWidth() != visibleWidth)
            row->setSize (visibleWidth, row->getHeight());
}

void GenerationsTable::layoutUngrouped (int width)
{
    int y = 0;
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto h = isRowExpanded (i) ? expandedRowHeight : collapsedRowHeight;
        auto* row = rows.getUnchecked (i);
        // A grouped layout may have hidden this row in a collapsed group, so it has to be shown
        // again here.
        row->setVisible (true);
        row->setBounds (0, y, width, h);
        y += h;
    }
    content.setSize (width, juce::jmax (1, y));
}

// Works in two passes: the first collects display indices per key, the second stacks each header
// and its rows from the top down. Groups appear in the order in which their first generation is
// shown, and rows keep their relative order inside a group. An index i must mean the same entry in
// `rows` and in getShownGeneration.
void GenerationsTable::layoutGrouped (int width)
{
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto* generation = getShownGeneration (i);
        if (generation == nullptr)
            continue;

        const auto key = getGroupKey (generation);
        auto it = std::find_if (groups.begin(), groups.end(), [&] (const GroupInfo& g) { return g.key == key; });
        if (it == groups.end())
        {
            // Adding a group can move the vector's storage and leave old iterators invalid, so
            // `it` is taken afresh from the end.
            groups.push_back ({});
            groups.back().key = key;
            it = std::prev (groups.end());
        }
        it->displayIndices.push_back (i);
    }

    const auto receivers = registry.getReceivers();
    int y = 0;

    for (auto& group : groups)
    {
        group.headerBounds = { 0, y, width, groupHeaderHeight };
        group.count = (int) group.displayIndices.size();
        // Only the shown name is quoted; group.key stays as it was, since collapsing and routing
        // compare it.
        group.displayName = groupingMode == 2 ? receiverGroupLabel (group, receivers).quoted ('\'') : group.key;

        if (isReceiverMode())
        {
            addHeaderChips (group, receivers, width);
            // Chips and the active receiver are filled in only in receiver mode; in other modes
            // the chip list stays empty and the header gets no caption.
            group.activeReceiverUuid = activeReceiverOf (group);
        }

        y += groupHeaderHeight;
        const auto expandedGroup = ! isGroupCollapsed (group.key);

        for (auto i : group.displayIndices)
        {
            auto* row = rows.getUnchecked (i);
            if (! expandedGroup)
            {
                // A hidden row does not advance y, so a collapsed group takes up just its header's
                // height.
                row->setVisible (false);
                continue;
            }
            const auto h = isRowExpanded (i) ? expandedRowHeight : collapsedRowHeight;
            row->setVisible (true);
            row->setBounds (0, y, width, h);
            y += h;
        }
    }

    content.setSize (width, juce::jmax (1, y));
}

// Names a receiver group after the receiver of its first generation that has a target. All members
// share a slot through their key, so one is enough. The key itself is the fallback when that
// receiver is no longer in `receivers`.
juce::String GenerationsTable::receiverGroupLabel (const GroupInfo& group,
                                                   const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers) const
{
    if (group.key == masterGroupKey || group.key == disconnectedGroupKey)
        return group.key;

    for (auto i : group.displayIndices)
    {
        const auto* generation = getShownGeneration (i);
        if (generation == nullptr || generation->targetReceiverUuid.isEmpty())
            continue;

        const auto* receiver = findReceiver (receivers, generation->targetReceiverUuid);
        if (receiver == nullptr)
            return group.key;

        const auto name = ReceiverNaming::displayName (receiver->name);
        // A receiver that is called "Disconnected" would look like the group of unregistered
        // targets, so it is labelled by number like a generic name: slot 2 gives "3".
        if (name == disconnectedGroupKey || ReceiverNaming::isGenericReceiverName (name))
            return juce::String (receiver->slot + 1);
        return name;
    }

    return group.key;
}

// Lays the chips out in 27-pixel steps, 24 for the chip and 3 for the gap, ending near 50 pixels
// from the right. Example: width 600 and 3 receivers give x0 = 550 - 27 * 4 = 442, then chips at
// 442, 469, 496 and 523, the last one ending at 547.
void GenerationsTable::addHeaderChips (GroupInfo& group, const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers,
                                       int width) const
{
    const auto x0 = (float) ((width - 50) - 27 * (receivers.size() + 1));
    const auto top = (float) (group.headerBounds.getY() + 4);

    // The Master chip has an empty uuid and slot number 0, which paint uses to choose the house.
    // It must come first, because headerTextsOf takes the front chip as the leftmost one.
    group.chips.push_back ({ {}, {}, { x0, top, 24.0f, 24.0f }, 0 });
    for (int k = 0; k < receivers.size(); ++k)
    {
        const auto& receiver = receivers.getReference (k);
        group.chips.push_back ({ ReceiverNaming::displayUuid (receiver.uuid),
                                 ReceiverNaming::displayName (receiver.name),
                                 { x0 + 27.0f * (float) (k + 1), top, 24.0f, 24.0f },
                                 receiver.slot + 1 });
    }
}

// Targets are trimmed because paint tests the result for equality with the chips' uuids. Two
// different receivers in one group, say a and then b, clear allEqual and give an empty string.
juce::String GenerationsTable::activeReceiverOf (const GroupInfo& group) const
{
    juce::String candidate;
    bool allEqual = true;

    for (auto i : group.displayIndices)
    {
        const auto* generation = getShownGeneration (i);
        if (generation == nullptr)
            continue;

        if (candidate.isEmpty() && allEqual)
            candidate = generation->targetReceiverUuid.trim();
        else if (candidate.isNotEmpty() && generation->targetReceiverUuid.trim() != candidate)
            allEqual = false;
    }

    return allEqual ? candidate : juce::String();
}

//==============================================================================
void GenerationsTable::toggleGroup (const juce::String& key)
{
    // erase returns how many keys it removed, so 0 means the group was open and has to be
    // collapsed now.
    if (collapsedGroups.erase (key) == 0)
        collapsedGroups.insert (key);

    layoutRows();
    // The headers are painted by the content itself, so the turned triangle needs a repaint of its
    // own.
    content.repaint();
}

// Sends every shown generation with this group's key to one receiver; an empty uuid means the
// Master. What is playing and what is armed is noted by id first, because row numbers may mean
// other generations after the rebuild.
void GenerationsTable::routeGroup (const GroupInfo& group, const juce::String& receiverUuid)
{
    const auto key = group.key;
    const auto armedId = processor.getArmedGenerationId();
    const auto playingRow = playback.getPlayingRow();
    const auto* playingGeneration = playingRow >= 0 ? getShownGeneration (playingRow) : nullptr;
    const auto playingId = playingGeneration != nullptr ? playingGeneration->id : juce::String();

    // The ids are collected before any target is changed. In mode 2 the target is part of the key,
    // so testing keys while rerouting would compare against a moving grouping.
    juce::StringArray ids;
    for (int i = 0, n = getNumShownGenerations(); i < n; ++i)
        if (const auto* generation = getShownGeneration (i); generation != nullptr && getGroupKey (generation) == key)
            ids.add (generation->id);

    const auto movesPlaying = playingId.isNotEmpty() && ids.contains (playingId);
    const auto movesArmed = armedId.isNotEmpty() && ids.contains (armedId);

    for (const auto& id : ids)
        manager.setTargetReceiverUuid (id, receiverUuid);

    // Playback that is already running is moved separately, as the loop above only changes the
    // stored targets.
    if (movesPlaying)
        playback.routePlayingTo (receiverUuid);

    rebuildRows (false);

    // The armed generation is looked up again by id after the rebuild, so no pointer from before
    // the changes is used.
    if (movesArmed)
        if (const auto* armed = manager.findGeneration (armedId))
            rearmGeneration (*armed);
}

// In mode 2 displayName already carries its quotes from layoutGrouped; the other modes go through
// the label table.
juce::String GenerationsTable::groupLabelOf (const GroupInfo& group) const
{
    return groupingMode == 2 ? (group.displayName.isNotEmpty() ? group.displayName : group.key) : sourceGroupLabel (group.key);
}

//==============================================================================
void GenerationsTable::ContentComponent::paint (juce::Graphics& g)
{
    if (owner.groupingMode == 0)
        return;

    for (const auto& group : owner.groups)
    {
        const auto y = group.headerBounds.getY();
        const auto h = group.headerBounds.getHeight();
        const auto w = group.headerBounds.getWidth();
        const auto cy = (float) (y + h / 2);

        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (group.headerBounds);
        if (w > 0)
        {
            g.setColour (juce::Colour (0xff3a3a3a));
            g.fillRect (0, y + h - 1, w, 1);
        }

        juce::Path triangle;
        // A collapsed group gets a triangle pointing right, an open one a triangle pointing down.
        if (owner.isGroupCollapsed (group.key))
            triangle.addTriangle (12.0f, cy - 5.0f, 12.0f, cy + 5.0f, 20.0f, cy);
        else
            triangle.addTriangle (10.0f, cy - 3.0f, 20.0f, cy - 3.0f, 15.0f, cy + 5.0f);
        g.setColour (juce::Colour (0xffe0e0e0));
        g.fillPath (triangle);

        g.setColour (juce::Colour (0xffff8c00));
        g.fillEllipse (32.0f, cy - 5.0f, 10.0f, 10.0f);

        const auto texts = headerTextsOf (group, owner.groupLabelOf (group), owner.isReceiverMode());
        g.setColour (juce::Colour (0xffe8e8e8));
        g.setFont (headerLabelFont());
        FittedText::draw (g, texts.label, texts.labelBox, juce::Justification::centredLeft, 1);

        if (! texts.hasCaption)
            continue;

        g.setColour (juce::Colour (0xffff8c00));
        g.setFont (headerCaptionFont());
        FittedText::draw (g, receiverCaption, texts.captionBox, juce::Justification::centredRight, 1);

        for (const auto& chip : group.chips)
        {
            const auto active = chip.uuid == group.activeReceiverUuid;
            const auto textColour = active ? juce::Colours::white : juce::Colour (0xffe0e0e0);

            g.setColour (active ? juce::Colour (0xffff8c00) : juce::Colour (0xff2a2a2a));
            g.fillRoundedRectangle (chip.bounds, 5.0f);
            if (! active)
            {
                g.setColour (juce::Colour (0xff3a3a3a));
                g.drawRoundedRectangle (chip.bounds, 5.0f, 1.0f);
            }

            if (chip.slotNumber == 0)
            {
                HouseIcon::draw (g, chip.bounds, textColour, 1.2f);
            }
            else
            {
                g.setColour (textColour);
                g.setFont (juce::Font (11.0f, juce::Font::bold));
                g.drawText (ReceiverChips::getChipLabel (chip.name, chip.slotNumber), chip.bounds, juce::Justification::centred, true);
            }
        }
    }
}

// The tooltip is set on every move, so leaving a shortened header clears it. The layout is tried
// with the same font, box and line count that paint uses; otherwise the cut found here could
// differ from the one on screen.
void GenerationsTable::ContentComponent::mouseMove (const juce::MouseEvent& e)
{
    // A header label cut short shows in full as the header's tooltip.
    juce::String tooltip;
    if (owner.groupingMode != 0)
        for (const auto& group : owner.groups)
            if (group.headerBounds.contains (e.getPosition()))
            {
                const auto texts = headerTextsOf (group, owner.groupLabelOf (group), owner.isReceiverMode());
                if (FittedText::layOut (headerLabelFont(), texts.label, texts.labelBox, juce::Justification::centredLeft, 1).cut)
                    tooltip = texts.label;
            }
    setTooltip (tooltip);
}

// Handles one target per click and returns at once, since both actions lay the table out again.
void GenerationsTable::ContentComponent::mouseDown (const juce::MouseEvent& e)
{
    if (owner.groupingMode == 0)
        return;

    const auto p = e.getPosition();
    const auto groupsNow = owner.groups; // a rebuild below replaces the list

    for (const auto& group : groupsNow)
    {
        // Chips lie inside the header, from 4 to 28 pixels below its top, so they are tested
        // first; the other way round a click on a chip would collapse the group.
        if (owner.isReceiverMode())
            for (const auto& chip : group.chips)
                if (hits (chip.bounds, p))
                {
                    owner.routeGroup (group, chip.uuid);
                    return;
                }

        if (hits (group.headerBounds.toFloat(), p))
        {
            owner.toggleGroup (group.key);
            return;
        }
    }
}
