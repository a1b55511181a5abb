/*
 * Shows one small chip per routing destination and reports clicks on them. setReceivers rebuilds
 * the chip list, while the selection is kept apart as a uuid and matched against the list when
 * needed, so it outlasts a rebuild. Painting, tooltips and clicks all use the bounds that
 * layoutChips stores in the chips.
 */
#include "ui/generations/ReceiverChips.h"

#include "ui/generations/ReceiverNaming.h"
#include "ui/widgets/HouseIcon.h"

ReceiverChips::ReceiverChips() = default;
ReceiverChips::~ReceiverChips() = default;

void ReceiverChips::setReceivers (const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers)
{
    chips.clear();
    // The Master chip must stay first, because getHighlightedChip falls back to the front of the
    // list.
    chips.push_back ({ {}, "Master (track)", 0, {} });

    for (const auto& receiver : receivers)
        chips.push_back (
            { ReceiverNaming::displayUuid (receiver.uuid), ReceiverNaming::displayName (receiver.name), receiver.slot + 1, {} });

    layoutChips();
    repaint();
}

// Does not call onSelectionChanged; only a click does, so the owner can set the selection without
// getting its own change back.
void ReceiverChips::setSelectedUuid (const juce::String& uuid)
{
    if (selectedUuid == uuid)
        return;

    selectedUuid = uuid;
    repaint();
}

const ReceiverChips::ChipInfo* ReceiverChips::getHighlightedChip() const noexcept
{
    for (const auto& chip : chips)
        if (chip.uuid == selectedUuid)
            return &chip;

    return chips.empty() ? nullptr : &chips.front();
}

juce::String ReceiverChips::getChipLabel (const juce::String& name, int slot)
{
    if (slot == 0)
        return "MA";

    const auto trimmed = name.trim();
    if (ReceiverNaming::isGenericReceiverName (trimmed))
        return juce::String (slot);

    juce::String letters;
    for (auto c : trimmed)
    {
        // Characters that are not letters are skipped, so a name such as "808 Kick" gives "KI". A
        // name without letters falls through to its first two characters.
        if (juce::CharacterFunctions::isLetter (c))
            letters += juce::CharacterFunctions::toUpperCase (c);
        if (letters.length() == 2)
            break;
    }

    if (letters.isNotEmpty())
        return letters;

    const auto firstTwo = trimmed.substring (0, 2).toUpperCase();
    return firstTwo.isNotEmpty() ? firstTwo : juce::String (slot);
}

// Places three chips per row in steps of 22 pixels, 20 for the chip and 2 for the gap; 42 is the
// height of two rows. Example: five chips in a height of 50 give top = 4, and the fifth chip lands
// in column 1, row 1, at x = 26, y = 26.
void ReceiverChips::layoutChips()
{
    const auto gridHeight = chips.size() > 3 ? 42.0f : 20.0f;
    const auto top = ((float) getHeight() - gridHeight) * 0.5f;

    for (size_t n = 0; n < chips.size(); ++n)
    {
        const auto column = (int) (n % 3);
        const auto row = (int) (n / 3);
        chips[n].bounds = { 4.0f + 22.0f * (float) column, top + 22.0f * (float) row, chipSize, chipSize };
    }
}

// The 2-pixel gaps between chips belong to no chip, so a position there gives null.
const ReceiverChips::ChipInfo* ReceiverChips::chipAt (juce::Point<int> position) const
{
    const auto x = (float) position.x;
    const auto y = (float) position.y;

    for (const auto& chip : chips)
    {
        const auto& b = chip.bounds;
        if (x >= b.getX() && y >= b.getY() && x < b.getX() + chipSize && y < b.getY() + chipSize)
            return &chip;
    }

    return nullptr;
}

juce::String ReceiverChips::tooltipAt (juce::Point<int> position) const
{
    const auto* chip = chipAt (position);
    if (chip == nullptr)
        return {};

    if (chip->slot == 0)
        return "Route to Master";

    const auto trimmed = chip->name.trim();
    if (ReceiverNaming::isGenericReceiverName (trimmed))
        return "Route to Receiver #" + juce::String (chip->slot);

    return "Route to " + trimmed;
}

void ReceiverChips::mouseMove (const juce::MouseEvent& e)
{
    setTooltip (tooltipAt (e.getPosition()));
}

void ReceiverChips::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
}

void ReceiverChips::mouseDown (const juce::MouseEvent& e)
{
    const auto* chip = chipAt (e.getPosition());
    // Compares with the highlighted chip, not with selectedUuid: when the selected receiver is
    // gone the Master chip is highlighted, and a click on it changes nothing.
    if (chip == nullptr || chip == getHighlightedChip())
        return;

    selectedUuid = chip->uuid;
    repaint();

    // Runs last, after the final use of `chip`, since a handler that calls setReceivers would
    // leave that pointer dangling.
    if (onSelectionChanged != nullptr)
        onSelectionChanged (selectedUuid);
}

void ReceiverChips::paint (juce::Graphics& g)
{
    if (chips.empty())
    {
        g.setColour (juce::Colour (0xff5a5a5a));
        g.setFont (juce::Font (11.0f));
        g.drawText ("-", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    // resized() does nothing, so a new height takes effect here, before the bounds are used.
    layoutChips();
    const auto* highlighted = getHighlightedChip();

    for (const auto& chip : chips)
    {
        // Compares addresses, so exactly one chip is drawn as selected even if two carry the same
        // uuid.
        const auto selected = &chip == highlighted;
        const auto content = selected ? juce::Colours::white : juce::Colour (0xffe0e0e0);

        g.setColour (selected ? juce::Colour (0xffff8c00) : juce::Colour (0xff2a2a2a));
        g.fillRoundedRectangle (chip.bounds, 4.0f);

        if (! selected)
        {
            g.setColour (juce::Colour (0xff3a3a3a));
            g.drawRoundedRectangle (chip.bounds.reduced (0.5f), 4.0f, 1.0f);
        }

        if (chip.slot == 0)
        {
            HouseIcon::draw (g, chip.bounds, content, 1.2f);
            continue;
        }

        g.setColour (content);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText (getChipLabel (chip.name, chip.slot), chip.bounds, juce::Justification::centred, true);
    }
}
