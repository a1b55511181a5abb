// The ChordFit tab as the editor's window shows it, as PNGs under build/<dir>/screenshots/: the
// editor installs its theme and gives the tab its size; every state is reached by a user's steps
// (the tab's button, drops on its zones, "Use Recording", a drag held over a zone).

#include "ChordFitTestSupport.h"
#include "core/processor/PluginProcessor.h"
#include "helpers/TestHome.h"
#include "ui/UiTestSupport.h"
#include "ui/master/GenerationTabs.h"
#include "ui/master/LeftPanel.h"
#include "ui/quick/ChordFitTab.h"
#include "ui/shell/PluginEditor.h"
#include "ui/widgets/OrvantisLookAndFeel.h"

#include <gtest/gtest.h>

using namespace orvantis::test;
using namespace orvantis::test::chordfit;

namespace
{
constexpr juce::uint32 tabBackground = 0xff242424;

void save (const juce::Image& image, const juce::String& name)
{
    writePng (image, juce::File (ORVANTIS_SCREENSHOT_DIR).getChildFile (name + ".png"));
}

struct Window
{
    Window()
    {
        editor = std::make_unique<OrvantisAudioProcessorEditor> (processor);
        auto& tabs = editor->getLeftPanel().getTabs();
        auto* button = tabs.getTabbedButtonBar().getTabButton (GenerationTabs::chordFitTabIndex);
        clickAt (*button, button->getLocalBounds().getCentre());
        runPendingMessages();
    }

    ~Window() { editor.reset(); }

    ChordFitTab& tab() { return *editor->getLeftPanel().getChordFitTab(); }

    void dropOn (ChordFitTab::ClickableDropZone& zone, const juce::File& file)
    {
        const auto at = zone.getBounds().getCentre();
        tab().fileDragEnter ({ file.getFullPathName() }, at.x, at.y);
        tab().fileDragMove ({ file.getFullPathName() }, at.x, at.y);
        tab().filesDropped ({ file.getFullPathName() }, at.x, at.y);
    }

    /** The tab as its viewport shows it: its visible part of the window. */
    juce::Image shot()
    {
        runPendingMessages();
        auto* viewport = tab().findParentComponentOfClass<juce::Viewport>();
        return editor->createComponentSnapshot (editor->getLocalArea (viewport, viewport->getLocalBounds()), true);
    }

    OrvantisAudioProcessor processor;
    std::unique_ptr<OrvantisAudioProcessorEditor> editor;
};
} // namespace

TEST (ChordFitScreenshots, EmptyWithOneInputAndWithBoth)
{
    Window window;
    auto& tab = window.tab();
    ASSERT_EQ (window.editor->getLeftPanel().getTabs().getCurrentTabIndex(), GenerationTabs::chordFitTabIndex);
    EXPECT_NE (dynamic_cast<OrvantisLookAndFeel*> (&tab.getLookAndFeel()), nullptr) << "the window's theme";
    auto* viewport = tab.findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (viewport, nullptr);
    // The master panel sizes the tab before its scroll bar shows: the bar covers its right edge.
    EXPECT_GE (tab.getWidth(), viewport->getMaximumVisibleWidth());
    EXPECT_GE (tab.getHeight(), 340);

    const auto empty = window.shot();
    save (empty, "ChordFitTab-empty");
    EXPECT_EQ (argbAt (empty, 3, empty.getHeight() - 3), tabBackground);
    EXPECT_FALSE (tab.getPrimaryGenerateButton().isEnabled());

    window.dropOn (tab.getChordDropZone(), writeChordFile ("Chord progression.mid"));
    save (window.shot(), "ChordFitTab-with-chords");
    EXPECT_EQ (tab.getChordSectionLabel().getText(), "CHORD REFERENCE (4.0 bars)");

    window.dropOn (tab.getMelodyDropZone(), writeMelodyFile ("Lead line.mid", 4));
    const auto both = window.shot();
    save (both, "ChordFitTab-with-both-inputs");
    EXPECT_TRUE (tab.getPrimaryGenerateButton().isEnabled());

    // The section opened with Shuffle picked beside None.
    clickAt (tab.getAlgoToggle(), tab.getAlgoToggle().getLocalBounds().getCentre());
    clickAt (tab.getAlgorithmCard (1), { 30, 30 });
    viewport->setViewPositionProportionately (0.0, 1.0); // scrolled down to the cards and Generate
    const auto open = window.shot();
    save (open, "ChordFitTab-with-both-inputs-cards-open");
    EXPECT_GT (viewport->getViewPositionY(), 0);
    EXPECT_EQ (tab.getAlgoSectionLabel().getText(), "POST-PROCESSING (optional)");
}

TEST (ChordFitScreenshots, TheRecordingAsMelody)
{
    // A two-bar melody dropped on the master's roll becomes the recording the tab can use.
    Window window;
    const auto melody = home().getChildFile ("eighth-note melody.mid");
    ASSERT_TRUE (writeMidiFile (melody, eighthNoteMelody (2)));
    auto& roll = window.editor->getLeftPanel().getPianoRoll();
    roll.fileDragEnter ({ melody.getFullPathName() }, 100, 100);
    roll.filesDropped ({ melody.getFullPathName() }, 100, 100);
    runPendingMessages();
    ASSERT_FALSE (window.processor.copyMasterTake().isEmpty()) << "the dropped phrase is the take";
    auto& tab = window.tab();
    clickAt (tab.getMelodyRecordButton(), tab.getMelodyRecordButton().getLocalBounds().getCentre());
    EXPECT_EQ (tab.getMelodyDropZone().fileName, "Recording");
    save (window.shot(), "ChordFitTab-recording-as-melody");
}

TEST (ChordFitScreenshots, ADragHeldOverEachZone)
{
    Window window;
    auto& tab = window.tab();
    const juce::StringArray files { writeChordFile ("held.mid").getFullPathName() };

    for (auto* zone : { &tab.getChordDropZone(), &tab.getMelodyDropZone() })
    {
        const auto at = zone->getBounds().getCentre();
        tab.fileDragEnter (files, at.x, at.y);
        tab.fileDragMove (files, at.x, at.y);
        ASSERT_TRUE (zone->dragOver);
        const auto shot = window.shot();
        save (shot, zone == &tab.getChordDropZone() ? "ChordFitTab-drag-over-chords" : "ChordFitTab-drag-over-melody");

        // The zone's orange wash (0x33ff8c00 over the dark ground) left of its centred text.
        const auto* viewport = tab.findParentComponentOfClass<juce::Viewport>();
        const auto point = viewport->getLocalPoint (&tab, zone->getBounds().getPosition() + juce::Point<int> (5, zone->getHeight() / 2));
        const juce::Colour wash (argbAt (shot, point.x, point.y));
        EXPECT_GT (wash.getRed(), 0x40);
        EXPECT_GT (wash.getRed(), wash.getGreen());
        EXPECT_GT (wash.getGreen(), wash.getBlue());
        tab.fileDragExit (files);
    }
}
