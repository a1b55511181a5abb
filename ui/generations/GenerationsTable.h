#pragma once

#include "core/engines/GenerationManager.h"
#include "receiver/registry/SharedReceiverRegistry.h"
#include "ui/generations/GenerationPlaybackController.h"
#include "ui/generations/GenerationsTableHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

class OrvantisAudioProcessor;
class GenerationRowComponent;

/** The list of generations in the right panel: one pooled row per generation shown (all of the
    manager's, or the favourites only), oldest at the top, optionally gathered into groups by
    source or by receiver under clickable headers.

    The table follows the manager through its listener calls. Additions rebuild at once (the new
    rows flash); removals unbind the rows at once and rebuild once on the next message-loop turn,
    so a batch deletion of 200 generations (or its undo) costs one rebuild, not 200.

    What plays belongs to the table's GenerationPlaybackController: the rows, the right panel and
    the editor ask it to play, arm, route and stop, and it tells the table when the marker of the
    playing row moved or a row should follow the playhead differently.

    Message thread only. It reaches the audio thread only through the processor's operations.
*/
class GenerationsTable : public juce::Component,
                         public GenerationManager::Listener,
                         public juce::DragAndDropContainer,
                         private juce::AsyncUpdater
{
public:
    GenerationsTable (GenerationManager&, OrvantisAudioProcessor&);
    ~GenerationsTable() override;

    //==============================================================================
    /** A row's Regenerate: (algorithm id, generation id). */
    std::function<void (const juce::String& algorithmId, const juce::String& generationId)> onRegenerate;
    /** A row's Re-Use: the whole clip with its stored rate, tempo and loop end (0 stays 0). */
    std::function<void (const juce::MidiBuffer& midi, double sampleRate, double tempo, double loopEnd)> onSendToInput;
    /** A drag started on a row's grip: the generation and its row's loop region (from 0). */
    std::function<void (const Generation&, const juce::MidiBuffer& loopMidi)> onRowMidiDrag;

    /** Which row plays: a display index, or one of these (the playback controller's marker). */
    static constexpr int nothingPlaying = GenerationPlaybackController::nothingPlaying;
    static constexpr int selectionPlaying = GenerationPlaybackController::selectionPlaying;
    static constexpr int liveClipsPlaying = GenerationPlaybackController::liveClipsPlaying;

    GenerationManager& manager;
    OrvantisAudioProcessor& processor;

    /** The table's own view of the receiver registry: receiver lists and slot lookups. */
    SharedReceiverRegistry registry;

    //==============================================================================
    /** Sizes the pool to the generations shown, binds every row, and when `reconcile` is set in
        receiver mode routes unrouted generations like the others of their algorithm; then lays
        out and repaints. Cancels a pending coalesced rebuild. */
    void rebuildRows (bool reconcile);

    /** Asks for one rebuild on the next message-loop turn; many requests make one rebuild. */
    void requestRebuild();

    /** Runs a requested rebuild now, if one is pending. */
    void flushPendingRebuild();
    bool isRebuildPending() const noexcept { return rebuildPending; }

    /** The generations shown, in display order: all of them, or the favourites only. */
    int getNumShownGenerations() const;
    const Generation* getShownGeneration (int displayIndex) const;
    /** The display index of the generation with this id, or -1 when it is not shown. */
    int findDisplayIndex (const juce::String& generationId) const;

    /** Every generation ticked for Play Selected, in list order, whatever the favourites filter. */
    juce::Array<const Generation*> getTickedGenerations() const;
    juce::StringArray getTickedGenerationIds() const;

    /** What plays from the table: the rows, the panel and the editor start and stop it there. */
    GenerationPlaybackController& getPlayback() noexcept { return playback; }
    const GenerationPlaybackController& getPlayback() const noexcept { return playback; }

    //==============================================================================
    // The switches the right panel drives; none of them saves settings.
    void setShowFavoritesOnly (bool on);
    bool isShowingFavoritesOnly() const noexcept { return showFavoritesOnly; }
    void setReceiverMode (bool on);
    bool isReceiverMode() const noexcept { return receiverMode; }
    /** 0 no grouping, 1 by source, 2 by receiver. */
    void setGroupingMode (int mode);
    int getGroupingMode() const noexcept { return groupingMode; }

    /** Expands or collapses one row and brings an expanded row into view. */
    void toggleExpandedRow (int displayIndex);
    bool isRowExpanded (int displayIndex) const { return expandedRows.count (displayIndex) > 0; }

    /** Hands every row's chips the set of receivers some generation is routed to. */
    void refreshReceiverDots();

    /** The row pool; index = display index. */
    int getNumRows() const noexcept { return rows.size(); }
    GenerationRowComponent* getRow (int displayIndex) const noexcept { return rows[displayIndex]; }

    /** True once the first rebuild is done; rows bound later flash. */
    bool hasBuiltRows = false;

    /** During a rebuild: whether a row bound to this generation should flash. Only generations
        that an addition brought into the table flash; rows that only moved (a deletion above
        them) or came back into view (a filter change) do not. */
    bool shouldFlashNewBinding (const juce::String& generationId) const
    {
        return hasBuiltRows && rebuildingForAddition && idsShownBeforeRebuild.count (generationId) == 0;
    }

    //==============================================================================
    // Grouping.
    struct GroupInfo
    {
        struct HeaderChip
        {
            juce::String uuid;             ///< trimmed; empty for the Master chip
            juce::String name;             ///< as shown; empty for the Master chip
            juce::Rectangle<float> bounds; ///< in content coordinates
            int slotNumber = 0;            ///< registry slot + 1; 0 for the Master chip
        };

        juce::String key;
        juce::String displayName;
        juce::Rectangle<int> headerBounds;
        int count = 0;
        std::vector<HeaderChip> chips;
        juce::String activeReceiverUuid;
        std::vector<int> displayIndices;
    };

    static constexpr int collapsedRowHeight = 45;
    static constexpr int expandedRowHeight = 245;
    static constexpr int groupHeaderHeight = 32;
    static constexpr int headerHeight = 28;

    /** Places the rows (and the group headers) in the content and sizes it. */
    void layoutRows();
    juce::String getGroupKey (const Generation*) const;
    /** The header label of a by-source group key. */
    static juce::String sourceGroupLabel (const juce::String& key);
    /** The label a group's header shows before its count. */
    juce::String groupLabelOf (const GroupInfo&) const;
    const std::vector<GroupInfo>& getGroups() const noexcept { return groups; }
    bool isGroupCollapsed (const juce::String& key) const { return collapsedGroups.count (key) > 0; }

    /** Routes every shown generation of a group to a receiver (empty: Master), moving a playing
        or armed one with it. */
    void routeGroup (const GroupInfo&, const juce::String& receiverUuid);
    /** Collapses or expands a group. */
    void toggleGroup (const juce::String& key);

    //==============================================================================
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContent() noexcept { return content; }
    GenerationsTableHeader& getHeader() noexcept { return header; }

    void paint (juce::Graphics&) override;
    void resized() override;

    void generationAdded (const Generation&) override;
    void generationsAdded (const juce::Array<Generation>&) override;
    void generationsRestored (const juce::Array<Generation>&) override;
    void generationRemoved (const juce::String& id) override;
    void generationsCleared() override;
    void generationFavoriteChanged (const juce::String& id, bool isFavorite) override;

private:
    class ContentComponent : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit ContentComponent (GenerationsTable& t) : owner (t) {}
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        GenerationsTable& owner;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComponent)
    };

    void handleAsyncUpdate() override;
    void rebuildForAddition();
    void resizePool (int count);
    void bindRows();
    bool reconcileReceivers();
    void rearmAfterReconcile();
    void rearmGeneration (const Generation&);
    void followPlayback (const juce::String& generationId, GenerationPlaybackController::Follow);
    void unbindAllRows();
    void layoutUngrouped (int width);
    void layoutGrouped (int width);
    void addHeaderChips (GroupInfo&, const juce::Array<SharedReceiverRegistry::ReceiverInfo>&, int width) const;
    juce::String receiverGroupLabel (const GroupInfo&, const juce::Array<SharedReceiverRegistry::ReceiverInfo>&) const;
    juce::String activeReceiverOf (const GroupInfo&) const;
    void scrollRowIntoView (int displayIndex);

    GenerationPlaybackController playback { manager, processor };
    GenerationsTableHeader header;
    juce::Viewport viewport;
    ContentComponent content { *this };
    juce::OwnedArray<GenerationRowComponent> rows;
    std::set<int> expandedRows;
    bool showFavoritesOnly = false;
    bool receiverMode = false;
    int groupingMode = 0;
    std::set<juce::String> collapsedGroups;
    std::vector<GroupInfo> groups;
    bool rebuildPending = false;
    std::set<juce::String> idsShownBeforeRebuild;
    bool rebuildingForAddition = false;
    juce::String playingIdBeforeRemoval;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenerationsTable)
};
