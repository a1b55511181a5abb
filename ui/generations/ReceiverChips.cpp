#include "ui/generations/ReceiverChips.h"

#include "ui/HouseIcon.h"
#include "ui/generations/ReceiverNaming.h"

ReceiverChips::~ReceiverChips() = default;

void ReceiverChips::setReceivers (const juce::Array<SharedReceiverRegistry::ReceiverInfo>& receivers)
{
    chips.clear();
    chips.push_back ({ {}, "Master (track)", 0, {} });

    for (const auto& receiver : receivers)
        chips.push_back ({ ReceiverNaming::displayUuid (receiver.uuid), ReceiverNaming::displayName (receiver.name), receiver.slot + 1, {} });

    placeChips();
    repaint();
}

juce::String ReceiverChips::getChipLabel (const juce::String& name, int slot)
{
    if (slot == 0)
        return "MA";

    const auto trimmed = ReceiverNaming::displayName (name);
    if (ReceiverNaming::isGenericReceiverName (trimmed))
        return juce::String (slot);

    juce::String letters;
    for (auto c : trimmed)
    {
        if (juce::CharacterFunctions::isLetter (c))
            letters << juce::String::charToString (juce::CharacterFunctions::toUpperCase (c));
        if (letters.length() == 2)
            break;
    }

    if (letters.isEmpty())
        letters = trimmed.substring (0, 2).toUpperCase();

    return letters.isEmpty() ? juce::String (slot) : letters;
}

void ReceiverChips::placeChips()
{
    const auto gridHeight = chips.size() > 3 ? 42.0f : 20.0f;
    const auto top = ((float) getHeight() - gridHeight) / 2.0f;

    for (size_t n = 0; n < chips.size(); ++n)
        chips[n].bounds = { 4.0f + 22.0f * (float) (n % 3), top + 22.0f * (float) (n / 3), 20.0f, 20.0f };
}

const ReceiverChips::ChipInfo* ReceiverChips::chipAt (juce::Point<int> p) const
{
    for (const auto& chip : chips)
    {
        const auto b = chip.bounds;
        if ((float) p.x >= b.getX() && (float) p.y >= b.getY() && (float) p.x < b.getX() + 20.0f && (float) p.y < b.getY() + 20.0f)
            return &chip;
    }
    return nullptr;
}

void ReceiverChips::mouseMove (const juce::MouseEvent& e)
{
    const auto* chip = chipAt (e.getPosition());
    if (chip == nullptr)
        setTooltip ({});
    else if (chip->slot == 0)
        setTooltip ("Route to Master");
    else if (ReceiverNaming::isGenericReceiverName (chip->name))
        setTooltip ("Route to Receiver #" + juce::String (chip->slot));
    else
        setTooltip ("Route to " + chip->name.trim());
}

void ReceiverChips::mouseExit (const juce::MouseEvent&)
{
    setTooltip ({});
}

void ReceiverChips::mouseDown (const juce::MouseEvent& e)
{
    const auto* chip = chipAt (e.getPosition());
    if (chip == nullptr || chip->uuid == selectedUuid)
        return;

    selectedUuid = chip->uuid;
    repaint();

    if (onSelectionChanged)
        onSelectionChanged (selectedUuid);
}

void ReceiverChips::paint (juce::Graphics& g)
{
    if (chips.empty())
    {
        g.setColour (juce::Colour (0xff5a5a5a));
        g.setFont (juce::Font (11.0f));
        g.drawText ("-", getLocalBounds(), juce::Justification::centred);
        return;
    }

    placeChips();

    for (const auto& chip : chips)
    {
        const auto selected = chip.uuid == selectedUuid;
        const auto content = selected ? juce::Colours::white : juce::Colour (0xffe0e0e0);

        g.setColour (selected ? juce::Colour (0xffff8c00) : juce::Colour (0xff2a2a2a));
        g.fillRoundedRectangle (chip.bounds, 4.0f);
        if (! selected)
        {
            g.setColour (juce::Colour (0xff3a3a3a));
            g.drawRoundedRectangle (chip.bounds, 4.0f, 1.0f);
        }

        if (chip.slot == 0)
        {
            HouseIcon::draw (g, chip.bounds, content, 1.2f);
        }
        else
        {
            g.setColour (content);
            g.setFont (juce::Font (11.0f, juce::Font::bold));
            g.drawText (getChipLabel (chip.name, chip.slot), chip.bounds, juce::Justification::centred, true);
        }
    }
}
