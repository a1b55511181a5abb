/*
 * Keeps a pool of row components in step with the generation manager's list and links them to the
 * playback controller. Changes to the list or to the table's switches lead to rebuildRows, which
 * sizes the pool, binds each row to the generation at its display index and lays out the content.
 * Additions run it at once, while removals first unbind the rows and leave the rebuild to the
 * async updater. A display index counts only generations that pass the favourites filter, so it
 * can change with any edit, and the playing row is carried across a removal by generation id. In
 * receiver mode an addition can also give unrouted generations a receiver and re-arm the armed
 * one.
 */
#include "ui/generations/GenerationsTable.h"

#include "core/engines/GenerationTiming.h"
#include "core/processor/PluginProcessor.h"
#include "settings/OVLogger.h"
#include "ui/generations/GenerationRowComponent.h"
#include "ui/widgets/FittedText.h"

#include <map>

GenerationsTable::GenerationsTable (GenerationManager& m, OrvantisAudioProcessor& p) : manager (m), processor (p)
{
    setOpaque (true); // paint() fills the whole table
    manager.addListener (this);

    // The controller is a member of the table, so these callbacks capturing `this` are destroyed
    // along with it.
    playback.onPlayingRowChanged = [this] { rebuildRows (false); };
    playback.onFollowChanged = [this] (const juce::String& id, GenerationPlaybackController::Follow follow)
    { followPlayback (id, follow); };
    playback.onLookChanged = [this] { repaint(); };
    // The table's setReceiverMode returns early on an unchanged value, so the starting value has
    // to be handed over here.
    playback.setReceiverMode (receiverMode);

    addAndMakeVisible (header);
    addAndMakeVisible (viewport);
    // `false` leaves ownership with the table, since the content is a member and must not be
    // deleted by the viewport.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false, false, false);
    content.setInterceptsMouseClicks (true, true);

    rebuildRows (false);
}

GenerationsTable::~GenerationsTable()
{
    // Listening stops first so that no late notification can queue another rebuild after the
    // cancel. The content is then detached because, declared after the viewport, it is destroyed
    // before it.
    manager.removeListener (this);
    cancelPendingUpdate();
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
int GenerationsTable::getNumShownGenerations() const
{
    const auto& list = manager.getGenerations();
    if (! showFavoritesOnly)
        return list.size();

    int count = 0;
    for (const auto& generation : list)
        count += generation.isFavorite ? 1 : 0;
    return count;
}

// The pointer refers into the manager's own list, so it must not be kept across a change to that
// list.
const Generation* GenerationsTable::getShownGeneration (int displayIndex) const
{
    const auto& list = manager.getGenerations();
    if (displayIndex < 0)
        return nullptr;

    if (! showFavoritesOnly)
        return displayIndex < list.size() ? &list.getReference (displayIndex) : nullptr;

    // The index counts down on favourites only, as the left side of && shields it. For index 1 the
    // first favourite lowers it to 0 and the second one is returned.
    for (const auto& generation : list)
        if (generation.isFavorite && displayIndex-- == 0)
            return &generation;

    return nullptr;
}

// Applies the same filter as getShownGeneration, so the two are inverses for a shown generation.
int GenerationsTable::findDisplayIndex (const juce::String& generationId) const
{
    int index = 0;
    for (const auto& generation : manager.getGenerations())
    {
        if (showFavoritesOnly && ! generation.isFavorite)
            continue;
        if (generation.id == generationId)
            return index;
        ++index;
    }
    return -1;
}

// The pointers are borrowed from the manager's list; use the id version when the list may change
// in between.
juce::Array<const Generation*> GenerationsTable::getTickedGenerations() const
{
    juce::Array<const Generation*> ticked;
    for (const auto& generation : manager.getGenerations())
        if (generation.isSelectedForPlay)
            ticked.add (&generation);
    return ticked;
}

juce::StringArray GenerationsTable::getTickedGenerationIds() const
{
    juce::StringArray ids;
    for (const auto* generation : getTickedGenerations())
        ids.add (generation->id);
    return ids;
}

void GenerationsTable::followPlayback (const juce::String& generationId, GenerationPlaybackController::Follow follow)
{
    // OwnedArray's operator[] gives nullptr for an index out of range, so the -1 of a generation
    // that is not shown is simply ignored.
    if (auto* row = rows[findDisplayIndex (generationId)])
        row->followPlayback (follow);
}

//==============================================================================
void GenerationsTable::rebuildRows (bool reconcile)
{
    // This run covers whatever a queued request asked for, so both the message and its flag are
    // dropped.
    cancelPendingUpdate();
    rebuildPending = false;

    // Taken before the pool is resized and bound again, since binding replaces the ids that
    // shouldFlashNewBinding compares against.
    idsShownBeforeRebuild.clear();
    for (auto* row : rows)
        if (row->getGenerationId().isNotEmpty())
            idsShownBeforeRebuild.insert (row->getGenerationId());

    // Moves the marker to where its generation now stands: if row 5 was playing and row 2 was
    // removed, it becomes 4. If the playing generation itself is gone, -1 is passed on.
    if (playingIdBeforeRemoval.isNotEmpty())
    {
        if (playback.getPlayingRow() >= 0)
            playback.relocatePlayingRow (findDisplayIndex (playingIdBeforeRemoval));
        playingIdBeforeRemoval.clear();
    }

    resizePool (getNumShownGenerations());
    playback.refreshSnapshot();
    bindRows();

    // The rows were bound before the routes changed, so they are bound again, and only when some
    // route did change.
    if (reconcile && isReceiverMode() && reconcileReceivers())
    {
        bindRows();
        rearmAfterReconcile();
    }

    layoutRows();
    refreshReceiverDots();
    content.repaint();
    repaint();
    // Set only at the end, so the rows bound by the first rebuild do not flash.
    hasBuiltRows = true;
    idsShownBeforeRebuild.clear();
}

// triggerAsyncUpdate merges repeated calls into one callback. The flag lets flushPendingRebuild
// run the work early and tells generationRemoved that a batch is under way.
void GenerationsTable::requestRebuild()
{
    rebuildPending = true;
    triggerAsyncUpdate();
}

// Running early does not cause a second rebuild later, because rebuildRows cancels the queued
// callback.
void GenerationsTable::flushPendingRebuild()
{
    if (rebuildPending)
        rebuildRows (false);
}

void GenerationsTable::handleAsyncUpdate()
{
    flushPendingRebuild();
}

// Grows and shrinks at the end only, so the remaining rows keep their index and are reused. The
// array owns the rows, and a row leaves the content before it is deleted.
void GenerationsTable::resizePool (int count)
{
    while (rows.size() < count)
    {
        auto* row = rows.add (std::make_unique<GenerationRowComponent> (*this, playback));
        content.addAndMakeVisible (row);
    }

    while (rows.size() > count)
    {
        content.removeChildComponent (rows.getLast());
        rows.removeLast();
    }
}

void GenerationsTable::bindRows()
{
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto* generation = getShownGeneration (i);
        if (generation == nullptr)
        {
            OVLogger::getInstance()->logDebug ("rebuildRows: null generation at index " + juce::String (i));
            continue;
        }
        rows.getUnchecked (i)->update (generation, i, isRowExpanded (i));
    }
}

void GenerationsTable::unbindAllRows()
{
    for (auto* row : rows)
        row->unbind();
}

// Works in two passes: the first learns which receiver each algorithm uses, the second gives it to
// that algorithm's unrouted generations. If an algorithm has two generations on R1 and one
// unrouted, the third gets R1; if the two are on R1 and R2, the route is ambiguous and the third
// stays unrouted. Returns whether anything was changed.
bool GenerationsTable::reconcileReceivers()
{
    struct Route
    {
        juce::String uuid;
        bool ambiguous = false;
    };

    std::map<juce::String, Route> routes;
    for (const auto& generation : manager.getGenerations())
    {
        if (generation.targetReceiverUuid.isEmpty())
            continue;

        // try_emplace keeps the first receiver found for an algorithm, and a later different one
        // only marks the route as ambiguous.
        auto [it, inserted] = routes.try_emplace (generation.algorithmName, Route { generation.targetReceiverUuid });
        if (! inserted && it->second.uuid != generation.targetReceiverUuid)
            it->second.ambiguous = true;
    }

    // Changes are collected first and applied after the loop, so the manager is not modified while
    // its list is being iterated.
    juce::StringArray toRoute, uuids;
    for (const auto& generation : manager.getGenerations())
    {
        if (generation.targetReceiverUuid.isNotEmpty())
            continue;

        const auto it = routes.find (generation.algorithmName);
        if (it != routes.end() && ! it->second.ambiguous)
        {
            toRoute.add (generation.id);
            uuids.add (it->second.uuid);
        }
    }

    for (int i = 0; i < toRoute.size(); ++i)
        manager.setTargetReceiverUuid (toRoute[i], uuids[i]);

    return ! toRoute.isEmpty();
}

void GenerationsTable::rearmAfterReconcile()
{
    // Nothing is done if no generation is armed, if the armed one is no longer in the list, or if
    // it has no receiver.
    const auto armedId = processor.getArmedGenerationId();
    if (armedId.isEmpty())
        return;

    const auto* armed = manager.findGeneration (armedId);
    if (armed == nullptr || armed->targetReceiverUuid.isEmpty())
        return;

    rearmGeneration (*armed);
}

// Prefers the clip held by the generation's row. A generation hidden by the filter, or whose row
// is unbound, is re-armed without one. The clip is a local, so the pointer passed is valid only
// during the call.
void GenerationsTable::rearmGeneration (const Generation& armed)
{
    if (auto* row = rows[findDisplayIndex (armed.id)]; row != nullptr && row->getGeneration() != nullptr)
    {
        const auto clip = row->getPlaybackClip();
        playback.rearm (armed, &clip);
        return;
    }

    playback.rearm (armed, nullptr);
}

void GenerationsTable::refreshReceiverDots()
{
    if (! isReceiverMode())
        return;

    // Collected from the whole list, so receivers of generations hidden by the favourites filter
    // count too. Ids are trimmed so that stray spaces do not make two entries of one receiver.
    std::set<juce::String> inUse;
    for (const auto& generation : manager.getGenerations())
        if (generation.targetReceiverUuid.isNotEmpty())
            inUse.insert (generation.targetReceiverUuid.trim());

    // Comparing the sets first limits repainting to the chips whose set really changed.
    for (auto* row : rows)
        if (auto& chips = row->getReceiverChips(); chips.receiversInUse != inUse)
        {
            chips.receiversInUse = inUse;
            chips.repaint();
        }
}

//==============================================================================
void GenerationsTable::generationAdded (const Generation& added)
{
    // An added generation may carry an id that a row already shows; that row is marked before the
    // rebuild binds it again.
    for (auto* row : rows)
        if (row->getGenerationId() == added.id)
            row->markForReload();

    rebuildForAddition();
}

void GenerationsTable::generationsAdded (const juce::Array<Generation>&)
{
    rebuildForAddition();
}

void GenerationsTable::rebuildForAddition()
{
    // The setter restores the flag on leaving the scope, so shouldFlashNewBinding can answer true
    // only during a rebuild caused by an addition.
    const juce::ScopedValueSetter<bool> flashing (rebuildingForAddition, true);
    rebuildRows (true);
}

void GenerationsTable::generationsRestored (const juce::Array<Generation>&)
{
    // Expansion is stored by display index, so after the list is replaced the old entries would
    // open unrelated rows.
    expandedRows.clear();
    rebuildRows (false);
}

// Only the first removal of a batch records the playing id; by the next one rebuildPending is set
// and the rows are already unbound.
void GenerationsTable::generationRemoved (const juce::String&)
{
    // The playing row's generation, read before its row forgets it: the rows below a removed
    // one move up, and the marker follows its generation so that no other row is taken for it.
    if (! rebuildPending && playback.getPlayingRow() >= 0)
        if (auto* row = rows[playback.getPlayingRow()])
            playingIdBeforeRemoval = row->getGenerationId();

    // The rows' pointers into the list are stale now; a batch removal calls this once per
    // generation, so the rows are unbound at once and rebuilt once when the batch is done.
    unbindAllRows();
    requestRebuild();
}

void GenerationsTable::generationsCleared()
{
    expandedRows.clear();
    rebuildRows (false);
}

// With the favourites filter on, this changes which generations are shown and shifts the indices
// after them, so a full rebuild is needed.
void GenerationsTable::generationFavoriteChanged (const juce::String&, bool)
{
    rebuildRows (false);
}

//==============================================================================
void GenerationsTable::setShowFavoritesOnly (bool on)
{
    if (on == showFavoritesOnly)
        return;

    showFavoritesOnly = on;
    // The filter renumbers the rows, so the expanded indices no longer match their generations.
    expandedRows.clear();
    rebuildRows (false);
}

void GenerationsTable::setReceiverMode (bool on)
{
    if (on == receiverMode)
        return;

    // The flag, the controller and the header are switched before the rebuild, which reads the
    // mode while it runs.
    receiverMode = on;
    playback.setReceiverMode (on);
    header.receiverMode = on;
    header.repaint();
    rebuildRows (false);
}

void GenerationsTable::setGroupingMode (int mode)
{
    if (mode == groupingMode)
        return;

    groupingMode = mode;
    // Group keys depend on the grouping mode, so collapsed keys are not carried over into another
    // one.
    collapsedGroups.clear();
    rebuildRows (false);
}

void GenerationsTable::toggleExpandedRow (int displayIndex)
{
    // erase reports how many entries it removed, so one call both collapses an expanded row and
    // tells which way to toggle.
    const auto wasExpanded = expandedRows.erase (displayIndex) > 0;
    if (! wasExpanded)
        expandedRows.insert (displayIndex);

    // The rebuild comes before the scroll, which needs the row's new position and the new content
    // height.
    rebuildRows (false);

    if (! wasExpanded)
        scrollRowIntoView (displayIndex);
}

void GenerationsTable::scrollRowIntoView (int displayIndex)
{
    auto* row = rows[displayIndex];
    if (row == nullptr)
        return;

    const auto top = row->getY();
    const auto viewY = viewport.getViewPositionY();
    const auto viewH = viewport.getViewHeight();
    const auto contentH = content.getHeight();

    // A row above the view is moved to its top edge, and so is one whose expanded height does not
    // fit below. In a 400 pixel view at 0 with 1000 pixels of content, a row at 300 would end at
    // 545, so the view moves to 300; for a row at 800 it stops at 600, the end of the content.
    if (top < viewY)
        viewport.setViewPosition (0, top);
    else if (top + expandedRowHeight > viewY + viewH)
        viewport.setViewPosition (0, juce::jmax (0, juce::jmin (contentH - viewH, top)));
}

//==============================================================================
void GenerationsTable::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));

    // The text follows the filter, because an empty favourites view does not mean that there are
    // no generations.
    if (rows.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (juce::Font (13.0f));
        const auto text = showFavoritesOnly ? "No favorites yet: mark a generation with its star" : "Generated variations appear here";
        FittedText::draw (g, text, viewport.getBounds().reduced (12).withHeight (40).toFloat(), juce::Justification::centredTop, 2);
    }
}

void GenerationsTable::resized()
{
    // Limiting the header to the table's height keeps the viewport from getting a negative one: at
    // a height of 20 the header takes all 20 and the viewport 0.
    const auto headerH = juce::jmin (getHeight(), headerHeight);
    header.setBounds (0, 0, getWidth(), headerH);
    viewport.setBounds (0, headerH, getWidth(), getHeight() - headerH);
    // Only the width is updated here; the height stays as it was until layoutRows sizes the
    // content for its rows.
    content.setBounds (0, 0, getWidth(), content.getHeight());
    layoutRows();
}
