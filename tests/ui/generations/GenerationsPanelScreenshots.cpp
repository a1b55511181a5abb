#include "ui/UiTestSupport.h"

#include "core/processor/PluginProcessor.h"
#include "ui/generations/ReceiverChips.h"
#include "ui/generations/RightPanel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;

namespace
{
void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

/** The chips as a row shows them, on the row's dark background, scaled up to be seen. */
juce::Image chipsPicture (ReceiverChips& chips)
{
    const auto image = render (chips);
    return drawInto (chips.getWidth() * 3, chips.getHeight() * 3, [&] (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff1e1e1e));
        g.drawImageTransformed (image, juce::AffineTransform::scale (3.0f));
    });
}

juce::Array<SharedReceiverRegistry::ReceiverInfo> receivers (int count)
{
    juce::Array<SharedReceiverRegistry::ReceiverInfo> list;
    const char* names[] = { "Bass", "Lead Synth", "Receiver 3", "808 Kick", "Pads" };
    for (int i = 0; i < count; ++i)
        list.add ({ i, "uuid-" + juce::String (i), names[i], true });
    return list;
}
} // namespace

TEST (GenerationsPanelScreenshots, RightPanel)
{
    OrvantisAudioProcessor processor;
    for (int i = 0; i < 3; ++i)
    {
        auto g = makeTestGeneration ("generation " + juce::String (i + 1));
        g.isSelectedForPlay = i != 1;
        processor.getGenerationManager().addGeneration (g);
    }

    RightPanel panel (processor.getGenerationManager(), processor);
    panel.setSize (820, 520);
    panel.timerCallback();
    const auto image = render (panel);
    save (image, "RightPanel-three-generations-two-ticked");

    EXPECT_EQ (image.getWidth(), 820);
    EXPECT_EQ (argbAt (image, 0, 300), 0xff3a3a3au) << "border";
    EXPECT_EQ (argbAt (image, 4, 300), 0xff232323u) << "background";
    EXPECT_EQ (panel.getExportSelectedButton().getButtonText(), "Export\nSelected (2)");

    panel.setSize (520, 520);
    save (render (panel), "RightPanel-narrow-two-rows");
    EXPECT_EQ (panel.getHeaderHeight(), 142);
}

TEST (GenerationsPanelScreenshots, TrashWindow)
{
    OrvantisAudioProcessor processor;
    processor.getGenerationManager().addGeneration (makeTestGeneration ("a"));
    RightPanel panel (processor.getGenerationManager(), processor);
    panel.setSize (820, 200);
    panel.deleteAllPressed();
    panel.generationsTable.flushPendingRebuild(); // what the next turn of the message loop shows
    const auto image = render (panel);
    save (image, "RightPanel-delete-all-undo-window");

    const auto b = panel.getDeleteAllButton().getBounds();
    EXPECT_EQ (panel.getDeleteAllButton().getButtonText(), "Undo?");
    EXPECT_EQ (argbAt (image, b.getX() + 3, b.getY() + 3), 0xff2a2a2au);
}

TEST (GenerationsPanelScreenshots, ReceiverChips)
{
    for (const auto count : { 0, 1, 5 })
    {
        ReceiverChips chips;
        chips.setSize (72, 50);
        chips.setReceivers (receivers (count));
        if (count > 0)
            chips.setSelectedUuid ("uuid-0");

        const auto image = chipsPicture (chips);
        save (image, "ReceiverChips-" + juce::String (count) + (count == 1 ? "-receiver" : "-receivers"));

        const auto chipImage = render (chips);
        const auto& first = chips.getChips().front().bounds;
        EXPECT_EQ (argbAt (chipImage, (int) first.getX() + 2, (int) first.getCentreY()),
                   count == 0 ? 0xffff8c00u : 0xff2a2a2au);
    }
}
