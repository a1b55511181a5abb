// The generations panel's bulk actions: play and stop, selection, the favourites filter, the two
// trash buttons, export and drag of the ticked generations, and the test MIDI patterns.

#include "ui/generations/RightPanel.h"

#include "core/engines/GenerationManager.h"
#include "core/processor/PluginProcessor.h"
#include "platform/UserFolders.h"
#include "settings/OVLogger.h"
#include "settings/SettingsManager.h"
#include "ui/generations/GenerationMidiExport.h"
#include "ui/generations/TestPatternFiles.h"

//==============================================================================
void RightPanel::playOrStopSelected()
{
    generationsTable.getPlayback().playOrStopSelected();
}

void RightPanel::stopAll()
{
    generationsTable.getPlayback().stopAll();
}

void RightPanel::selectAll (bool shouldSelect)
{
    // The loop only gives read access, so each change goes through the record found by id. All
    // generations are covered, including those the favourites filter hides.
    for (const auto& g : generationManager.getGenerations())
        if (auto* record = generationManager.findGeneration (g.id))
            record->isSelectedForPlay = shouldSelect;

    generationsTable.rebuildRows (false);
    // Brings the count up to date now instead of at the next poll.
    updateCheckedCount();
}

void RightPanel::toggleFavoritesFilter()
{
    // The panel owns this flag and passes the same value to the table and the button, which keeps
    // the two in step.
    showFavoritesOnly = ! showFavoritesOnly;
    generationsTable.setShowFavoritesOnly (showFavoritesOnly);
    favoritesFilterButton.setActive (showFavoritesOnly);
    repaint();
}

//==============================================================================
void RightPanel::deselectAllGenerations()
{
    // Changes the records only; unlike selectAll (false) it neither rebuilds the rows nor updates
    // the count.
    for (const auto& g : generationManager.getGenerations())
        if (auto* record = generationManager.findGeneration (g.id))
            record->isSelectedForPlay = false;
}

void RightPanel::deleteAllPressed()
{
    // While the undo window is open the same button means undo, so this test must come before
    // anything that deletes.
    if (deleteAllUndo.isOpen())
        return deleteAllUndo.undoAndClose();

    bool hasFavourites = false;
    for (const auto& g : generationManager.getGenerations())
        hasFavourites = hasFavourites || g.isFavorite;

    // Without favourites both answers would delete the same generations, so the question is
    // skipped.
    if (! hasFavourites)
    {
        deleteAll (false);
        return;
    }

    if (confirmDeleteFavouritesForTesting != nullptr)
    {
        // The hook has no way to cancel: false still deletes everything that is not a favourite.
        deleteAll (confirmDeleteFavouritesForTesting());
        return;
    }

    // JUCE reports 1 for the first button, 2 for the second and 0 for Cancel. So 1 keeps the
    // favourites, 2 deletes them too and 0 does nothing. The weak reference covers a panel that is
    // closed while the box is open.
    juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Delete All",
                                           "Some generations are favourites. Delete the favourites too?", "Keep favourites",
                                           "Delete favourites too", "Cancel", this,
                                           juce::ModalCallbackFunction::create (
                                               [safe = juce::WeakReference<RightPanel> (this)] (int result)
                                               {
                                                   if (safe != nullptr && result != 0)
                                                       safe->deleteAll (result == 2);
                                               }));
}

void RightPanel::deleteAll (bool includeFavourites)
{
    // Playback is stopped before any generation is removed, and also when the list turns out to be
    // empty.
    processor.stopPlayback();
    processor.clearPendingGeneration();
    processor.stopMasterPhrase();

    if (generationManager.getNumGenerations() == 0)
        return;

    // The ids are collected first, so the deletion does not change the list while it is being
    // walked.
    juce::StringArray ids;
    for (const auto& g : generationManager.getGenerations())
        if (includeFavourites || ! g.isFavorite)
            ids.add (g.id);

    // Only favourites, kept: nothing was deleted, so there is nothing to undo either.
    if (! deleteAllUndo.deleteGenerations (ids, "Delete All"))
        return;

    // Matters for favourites that were kept: they lose their ticks as well.
    deselectAllGenerations();
    // Reached only after a successful deletion, so a window opened here has something to undo.
    deleteAllUndo.openWindow();
}

void RightPanel::deleteSelectedPressed()
{
    if (deleteSelectedUndo.isOpen())
        return deleteSelectedUndo.undoAndClose();

    // Runs before the ticks are looked at, so a press with nothing ticked still stops playback.
    // Unlike deleteAll(), this leaves the master phrase alone.
    processor.stopPlayback();
    processor.clearPendingGeneration();

    juce::StringArray ids;
    for (const auto& g : generationManager.getGenerations())
        if (g.isSelectedForPlay)
            ids.add (g.id);

    if (ids.isEmpty())
        return;

    if (! deleteSelectedUndo.deleteGenerations (ids, ids.size() == 1 ? "Delete Generation" : "Delete Generations"))
        return;

    deselectAllGenerations();
    deleteSelectedUndo.openWindow();
}

//==============================================================================
void RightPanel::reportExport (const juce::String& text, bool failed)
{
    lastExportReport = text;
    OVLogger::getInstance()->logInfo ("RightPanel: " + text);

    // A set folder hook means a test is running, so the box is held back; that covers failed drags
    // as well, since they report through here.
    if (failed && chooseExportFolderForTesting == nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export", text, "OK", this);
}

void RightPanel::exportSelected()
{
    if (tickedGenerations().isEmpty())
        return;

    if (chooseExportFolderForTesting != nullptr)
    {
        exportSelectedTo (chooseExportFolderForTesting());
        return;
    }

    const auto start = orvantis::platform::getDialogStartFolder (SettingsManager::getInstance()->getLastExportFolder ({}),
                                                                 orvantis::platform::UserFolder::downloads);

    // Kept in a member because the chooser must outlive this method until its callback runs. A
    // further export replaces it.
    exportChooser = std::make_unique<juce::FileChooser> ("Choose export folder", start, juce::String());
    exportChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [safe = juce::WeakReference<RightPanel> (this)] (const juce::FileChooser& chooser)
                                {
                                    if (safe == nullptr)
                                        return;

                                    // A cancelled chooser gives an empty file, which the path
                                    // check below filters out.
                                    const auto folder = chooser.getResult();
                                    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
                                        safe->exportSelectedTo (folder);
                                });
}

void RightPanel::exportSelectedTo (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    // Remembered before writing, so the folder is kept as the next starting point even if files
    // fail.
    SettingsManager::getInstance()->setLastExportFolder (folder.getFullPathName());
    SettingsManager::getInstance()->save();

    // The ticks are read again here, so a tick changed while the chooser was open counts.
    const auto outcome = GenerationMidiExport::exportToFolder (tickedGenerations(), folder, processorRate());
    reportExport (outcome.describe (folder), ! outcome.failures.isEmpty());
}

void RightPanel::dragSelected()
{
    const auto ticked = tickedGenerations();
    if (ticked.isEmpty())
        return;

    const auto outcome = GenerationMidiExport::writeDragFiles (ticked, processorRate());

    // A partial failure does not end the drag: if one of three files fails, the failure is
    // reported and the other two are still handed over.
    if (! outcome.failures.isEmpty())
        reportExport ("Drag: " + juce::String (outcome.failures.size()) + " files could not be written: " + outcome.failures[0], true);

    if (outcome.written.isEmpty())
        return;

    juce::StringArray paths;
    for (const auto& f : outcome.written)
        paths.add (f.getFullPathName());

    OVLogger::getInstance()->logInfo ("Multi-MIDI drag: " + juce::String (paths.size()) + " files from "
                                      + outcome.written.getFirst().getParentDirectory().getFullPathName());
    // False tells the host it may only copy these files, not move them; dragRow() passes true.
    juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, this);
}

void RightPanel::dragRow (const Generation& generation, const juce::MidiBuffer& loopMidi)
{
    const auto file = GenerationMidiExport::writeSingleDragFile (loopMidi, GenerationMidiExport::rateFor (generation, processorRate()),
                                                                 generation.generationTempo, generation.filename);
    // An empty file is the writer's sign of failure, so no drag is started.
    if (file == juce::File())
    {
        reportExport ("Drag: the MIDI file could not be written", true);
        return;
    }

    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, true, this);
}

//==============================================================================
void RightPanel::showTestMidiMenu()
{
    juce::PopupMenu menu;

    for (int c = 0; c < 4; ++c)
    {
        if (c > 0)
            menu.addSeparator();

        for (int n = 1; n <= 3; ++n)
        {
            // Numbers the entries 1 to 12: category 0 has 1 to 3, category 3 has 10 to 12. Zero
            // stays unused because the menu returns it when dismissed.
            const auto id = c * 3 + n;
            // An entry whose file is missing is shown but cannot be chosen.
            menu.addItem (id, TestPatternFiles::categoryName (c) + " " + juce::String (n), TestPatternFiles::fileForId (id).existsAsFile());
        }
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&testButton),
                        [safe = juce::WeakReference<RightPanel> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->runTestMidiPattern (result);
                        });
}

void RightPanel::runTestMidiPattern (int id)
{
    // Filters out the 0 of a dismissed menu, and blocks direct calls while the test controls are
    // switched off.
    if (id < 1 || ! showsTestControls())
        return;

    const auto name = TestPatternFiles::fileNameForId (id);
    const auto file = TestPatternFiles::fileForId (id);
    auto* log = OVLogger::getInstance();
    juce::MidiBuffer buffer;

    if (file.existsAsFile())
    {
        buffer = TestPatternFiles::load (file, processorRate());
        log->logInfo ("RightPanel: Loaded test MIDI: " + name + ", events=" + juce::String (buffer.getNumEvents()));
    }

    // One check for two cases: a missing file leaves the buffer empty, just like a file that
    // yields no events.
    if (buffer.getNumEvents() == 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Test Pattern Error",
                                                "Could not load test MIDI file: " + name, "OK", this);
        return;
    }

    log->logInfo ("RightPanel: Running test pattern index " + juce::String (id - 1) + " (" + name + ") through shrinkexpand");
    // Stays disabled until the callback below enables it, so a second run cannot be started from
    // the button meanwhile.
    testButton.setEnabled (false);

    auto params = std::make_unique<juce::DynamicObject>();
    params->setProperty ("expansionFactor", "1.5x");

    // The var takes over the released object by reference counting, so nothing here has to delete
    // it.
    processor.executeAlgorithmsAsync (
        buffer, { "shrinkexpand" }, juce::var (params.release()),
        [safe = juce::WeakReference<RightPanel> (this)] (juce::Array<Generation> results)
        {
            // If the panel has gone by the time the results arrive, they are dropped and not added
            // to the processor.
            if (safe == nullptr)
                return;

            // Done before the results are checked, so a run without output frees the button too.
            safe->testButton.setEnabled (true);
            OVLogger::getInstance()->logInfo ("RightPanel: Test pattern generated " + juce::String (results.size()) + " results");

            if (results.isEmpty())
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Test Failed",
                                                        "No output was generated from the test pattern.", "OK", safe.get());
                return;
            }

            for (const auto& g : results)
                safe->processor.addGeneration (g);
        });
}
