/*
 * Draws a piano roll's note area as a stack of layers, back to front, and moves the playhead by
 * repainting only the strip that changed. Each layer asks the roll afresh for its model, view and
 * time-to-pixel mapping, so nothing about the clip is cached between paints. Notes go through two
 * stages: one lays out and culls them against the clip rectangle, the next draws the survivors in
 * model order. The only paint state kept here is the shown playhead position, which the mover
 * updates before it asks for a repaint and the painter reads back.
 */
#include "ui/views/PianoRollContent.h"

#include "ui/views/PianoRoll.h"

#include "core/processor/PluginProcessor.h"
#include "ui/views/NotePainting.h"
#include "ui/views/PlayheadRenderer.h"
#include "ui/views/ProcessorPlayback.h"
#include "ui/widgets/FittedText.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Notes, chord bands and chord boundaries start below this height, so the loop strip at the top
// stays free of them.
constexpr float stripHeight = (float) PianoRoll::loopStripHeight;

constexpr std::array<juce::uint32, 9> kSegmentColours {
    0xFF3D85C6, 0xFFCC7A00, 0xFF3D8B5C, 0xFF7A4FA0, 0xFF0E8A8A, 0xFFB85050, 0xFF9A7A30, 0xFF5A7ABF, 0xFF6A9A5A,
};

// The index wraps round the table, so the tenth segment (index 9) takes the first colour again and
// any number of segments is valid.
juce::Colour segmentColour (size_t index)
{
    return juce::Colour (kSegmentColours[index % kSegmentColours.size()]);
}

/** Below this height a note's corners, shading and outline are each less than a pixel: it is
    drawn as a filled rectangle in its middle shade with a half-pixel light edge, which looks
    the same and costs a fraction, so a dense phrase still paints within a frame. */
constexpr float smallNoteHeight = 4.0f;

// A selected note returns before the light edge is drawn, because paintNotes puts its own orange
// outline round it.
void paintSmallNote (juce::Graphics& g, juce::Rectangle<float> bar, juce::Colour base, float velocity, bool selected)
{
    g.setColour (NotePainting::middleShade (base, velocity));
    g.fillRect (bar);

    if (selected)
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.fillRect (bar.withHeight (0.5f));
    g.fillRect (bar.withTop (bar.getBottom() - 0.5f));
    g.fillRect (bar.withWidth (0.5f));
    g.fillRect (bar.withLeft (bar.getRight() - 0.5f));
}
} // namespace

// The triangle hangs from the top edge with its tip 10 pixels down at x, which is the exact loop
// time; it reaches 6 pixels to either side.
void PianoRollContent::drawLoopMarker (juce::Graphics& g, float x, float, bool)
{
    juce::Path triangle;
    triangle.addTriangle (x - 6.0f, 0.0f, x + 6.0f, 0.0f, x, 10.0f);
    g.setColour (juce::Colour (0xffff8c00));
    g.fillPath (triangle);
    g.setColour (juce::Colour (0xffc46b00));
    g.strokePath (triangle, juce::PathStrokeType (1.5f));
}

// Only a reference is kept, and the gestures member is built from the same one, so the roll has to
// outlive this component.
PianoRollContent::PianoRollContent (PianoRoll& owner) : roll (owner) {}

PianoRollContent::~PianoRollContent() = default;

//==============================================================================
// Painting

void PianoRollContent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xff1a1a1a));

    // The grid needs a view of positive length; without one only the background and the other
    // layers are drawn.
    if (roll.visibleSpan() > 0.0)
        paintGrid (g, w, h);

    // The order decides what covers what: the loop strip and chord tints lie under the notes,
    // boundaries, names and markers over them, and the playhead and rubber band come last so that
    // notes never hide them.
    paintLoopStrip (g, w, h);
    paintChordBands (g, h);
    paintNotes (g, h);
    paintChordBoundaries (g, h);
    paintChordNames (g, h);
    paintLoopMarkers (g, w);
    paintEmptyState (g, w, h);
    paintRecordingCursor (g, h);

    paintPlayhead (g, h);
    paintRubberBand (g);
}

void PianoRollContent::paintPlayhead (juce::Graphics& g, int h)
{
    // A negative progress means that no playhead is shown.
    if (shownPlayheadProgress < 0.0f)
        return;

    const auto* processor = roll.getProcessor();
    const bool looping = processor != nullptr && ProcessorPlayback::isMasterLooping (*processor);
    // Leaves 2 pixels free above and below: a height of 100 gives a 96 pixel playhead starting at
    // 2. The jmax keeps the result at zero for areas under 4 pixels high.
    const auto height = juce::jmax (h, 4) - 4;
    // The phrase style needs both conditions: the processor is not looping and the roll is not in
    // generation view. Having no processor counts as not looping.
    const auto style = (! looping && ! roll.isGenerationView()) ? PlayheadRenderer::phraseStyle : PlayheadRenderer::loopStyle;
    PlayheadRenderer::paint (g, juce::Rectangle<int> (0, (h - height) / 2, playedWidth(), height).toFloat(), shownPlayheadProgress, style);
}

// Works out the bar width first, picks the line and number spacing from it, then walks the bars
// that touch the clip. Bars are fixed at four beats.
void PianoRollContent::paintGrid (juce::Graphics& g, int w, int h)
{
    const auto viewStart = roll.visibleStart();
    const auto span = roll.visibleSpan();
    const auto secondsPerBeat = 60.0 / roll.getModel().getTempo();
    const auto barSeconds = 4.0 * secondsPerBeat;
    // At tempo 120 a beat lasts 0.5 s and a bar 2 s, so 50 pixels per second gives 100 pixels per
    // bar. While recording, the scale comes from fitting the recording view's seconds into the
    // width instead.
    const auto pixelsPerBar = roll.isRecording() ? w * barSeconds / roll.getRecordingViewSeconds() : roll.getPixelsPerSecond() * barSeconds;
    // Written as a negated comparison so that NaN is rejected too; an infinite width, as a zero
    // tempo would give, fails the second test.
    if (! (pixelsPerBar > 0.0) || ! std::isfinite (pixelsPerBar))
        return;

    // Only the bars in the columns that this paint has to fill are walked (a label reaches 40
    // pixels right of its line), so a paint costs what is in view, never what the clip spans.
    const auto clip = g.getClipBounds();
    const auto from = juce::jmax (viewStart, roll.xToTime ((float) juce::jmax (0, clip.getX() - 40)));
    const auto to = juce::jmin (viewStart + span, roll.xToTime ((float) juce::jmin (w, clip.getRight() + 2)));
    // Also false for NaN, which must not reach the integer conversions below.
    if (! (from <= to))
        return;

    // Rounding outwards may add a bar outside the view at either end; the shown test below drops
    // it again.
    const auto firstBar = (juce::int64) std::floor (from / barSeconds);
    const auto lastBar = (juce::int64) std::ceil (to / barSeconds);

    // Lines every 1, 2 or 4 bars by zoom, numbers every 1, 2 or 4; zoomed out further, both
    // thin out by doubling, so lines stay 12 pixels apart and numbers 40.
    const auto widenedStep = [pixelsPerBar] (juce::int64 step, double minimumPixels)
    {
        // The cap ends the doubling when bars are so narrow that the minimum would otherwise take
        // enormous steps.
        while (step * pixelsPerBar < minimumPixels && step < ((juce::int64) 1 << 40))
            step *= 2;
        return step;
    };
    // With 2 pixels per bar, 4 bars span only 8 pixels, so the step doubles to 8 bars, or 16
    // pixels.
    const auto lineStep = pixelsPerBar < 12.0 ? widenedStep (4, 12.0) : (pixelsPerBar < 25.0 ? 2 : 1);
    // At the same 2 pixels per bar, numbers go from 4 to 32 bars, which is 64 pixels. Both steps
    // are powers of two and this one is never the smaller, so each numbered bar also has a line.
    const auto numberStep = pixelsPerBar < 25.0 ? juce::jmax (lineStep, widenedStep (4, 40.0)) : (pixelsPerBar < 40.0 ? 2 : 1);
    const bool beatLines = pixelsPerBar >= 40.0;

    // Tells whether a time falls in the view and near the clip, and passes its pixel position back
    // through x. Callers use x only after a true result.
    const auto shown = [&] (double t, float& x)
    {
        if (t < viewStart || t > viewStart + span)
            return false;
        x = roll.timeToX (t);
        return x >= 0.0f && x <= (float) w && x >= (float) clip.getX() - 40.0f && x <= (float) clip.getRight() + 2.0f;
    };

    float x = 0.0f;
    if (beatLines && h > 0)
    {
        g.setColour (juce::Colour (0xff2e2e2e));
        // Beat 0 is left to the bar lines, which are drawn afterwards and so lie on top.
        for (auto bar = firstBar; bar <= lastBar; ++bar)
            for (int k = 1; k <= 3; ++k)
                if (shown ((double) bar * barSeconds + k * secondsPerBeat, x))
                    g.fillRect ((int) x, 0, 1, h);
    }

    const juce::Font numberFont (11.0f);
    g.setFont (numberFont);
    // Starts on a multiple of the step, for example bar 12 for a first bar of 13 and a step of 4.
    // Without this, the lines would jump to other bars while scrolling.
    for (auto bar = firstBar - firstBar % lineStep; bar <= lastBar; bar += lineStep)
    {
        if (! shown ((double) bar * barSeconds, x))
            continue;

        g.setColour (juce::Colour (0xff3a3a3a));
        g.drawLine (x, 0.0f, x, (float) h, 2.0f);

        if (bar % numberStep != 0)
            continue;

        // Bars are counted from zero here but numbered from one on screen.
        const juce::String label (bar + 1);
        const auto labelX = (int) (x + 4.0f);
        const auto textWidth = (int) numberFont.getStringWidthFloat (label);
        g.setColour (juce::Colour (0xff2a2a2a));
        // The dark box covers any grid line behind the digits so that they stay readable.
        g.fillRect (labelX, 0, textWidth + 4, 13);
        g.setColour (juce::Colour (0xffe0e0e0));
        g.drawText (label, labelX + 2, 0, textWidth + 4, 13, juce::Justification::centredLeft, true);
    }
}

// Gives the loop in pixels, cut to the component: with a width of 800, a loop from -50 to 300
// yields 0 to 300. The range is empty when there are no notes or no part of the loop is in view,
// and both callers draw nothing then.
juce::Range<float> PianoRollContent::visibleLoopSpan (int w) const
{
    if (roll.getModel().getNotes().isEmpty())
        return {};

    const auto xs = juce::jmax (0.0f, roll.timeToX (roll.getModel().getLoopStart()));
    const auto xe = juce::jmin ((float) w, roll.timeToX (roll.getModel().getLoopEnd()));
    return xs < xe ? juce::Range<float> (xs, xe) : juce::Range<float>();
}

void PianoRollContent::paintLoopStrip (juce::Graphics& g, int w, int h)
{
    const auto span = visibleLoopSpan (w);
    if (span.isEmpty())
        return;

    const auto xs = span.getStart();
    const auto xe = span.getEnd();

    NotePainting::fillLoopRegion (g, { xs, 0.0f, xe - xs, stripHeight });

    if (h > 0)
    {
        g.setColour (juce::Colour (0x66ff8c00));
        g.fillRect ((int) xs, 0, 1, h);
        g.fillRect ((int) xe, 0, 1, h);
    }
}

// Tints each chord's stretch of time below the loop strip, in a colour tied to its position in the
// segment list.
void PianoRollContent::paintChordBands (juce::Graphics& g, int h)
{
    if (! roll.isChordLaneShown())
        return;

    for (size_t i = 0; i < roll.getModel().getChordSegments().size(); ++i)
    {
        const auto& segment = roll.getModel().getChordSegments()[i];
        // Chords end with the loop: for a loop end at 8 s, a segment from 6 to 10 s is drawn from
        // 6 to 8 s and one starting at 8 s is skipped.
        if (segment.startTime >= roll.getModel().getLoopEnd())
            continue;

        const auto x1 = roll.timeToX (segment.startTime);
        const auto x2 = roll.timeToX (juce::jmin (segment.endTime, roll.getModel().getLoopEnd()));
        g.setColour (segmentColour (i).withAlpha ((juce::uint8) 0x1f));
        g.fillRect (juce::Rectangle<float> (x1, stripHeight, x2 - x1, (float) h - stripHeight));
    }
}

// Lays out the notes in two passes. The first keeps, in model order, those that are not deleted,
// in view, on a shown row and near the clip; the second marks those buried under later ones.
// Hidden notes stay in the list because paintNotes still needs their extent to tell which notes
// are stacked.
std::vector<PianoRollContent::ShownNote> PianoRollContent::notesToPaint (const std::array<int, 128>& rowOf, float top, float rowH,
                                                                         float noteH, juce::Rectangle<float> clip) const
{
    const auto& model = roll.getModel();
    const auto viewStart = roll.visibleStart();
    const auto viewEnd = viewStart + roll.visibleSpan();

    std::vector<ShownNote> shown;
    shown.reserve ((size_t) model.getNotes().size());

    for (int i = 0; i < model.getNotes().size(); ++i)
    {
        const auto& note = model.getNotes().getReference (i);
        if (model.isDeleted (i) || note.startTime + note.duration < viewStart || note.startTime > viewEnd)
            continue;

        // The mask keeps the index inside the 128 entries; a negative row means that the pitch has
        // no row to be drawn on.
        const auto row = rowOf[(size_t) (note.pitch & 127)];
        if (row < 0)
            continue;

        const auto rowTop = top + row * rowH;
        // Even the shortest note gets 2 pixels so that it can be seen. The 2 pixel margin in the
        // clip test below makes room for the selection outline, which reaches that far beyond the
        // bar on both sides.
        const juce::Rectangle<float> bar (roll.timeToX (note.startTime), rowTop + 1.0f,
                                          juce::jmax (2.0f, roll.durationToWidth (note.duration)), noteH);

        // Notes outside what this paint fills (a playhead strip, say) cost nothing.
        if (bar.getRight() + 2.0f < clip.getX() || bar.getX() - 2.0f > clip.getRight() || rowTop > clip.getBottom()
            || rowTop + rowH < clip.getY())
            continue;

        shown.push_back ({ i, row, bar, false });
    }

    // A note that a later one of its row covers from the same pixel column to at least its own
    // end never shows: it is left out, so however many notes pile up in a row, a paint draws
    // at most about one per column. Selected and flashing notes always show.
    struct Cover
    {
        // The clamped columns below can never equal this value, so the first note met in a row
        // always starts a new cover.
        int column = std::numeric_limits<int>::min();
        float right = 0.0f;
    };
    std::array<Cover, 128> coverOfRow {};

    // Runs backwards because later notes are painted on top: when a note is reached, its row's
    // cover already describes what will be drawn over it.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
    {
        auto& cover = coverOfRow[(size_t) it->row & 127];
        // Clamped before the conversion, since casting a float beyond the range of int is
        // undefined.
        const auto column = (int) std::floor (juce::jlimit (-1.0e9f, 1.0e9f, it->bar.getX()));
        const bool marked = model.isSelected (it->index) || it->index == roll.getFlashNoteIndex();

        if (column == cover.column)
        {
            // A note from 100.2 to 140 under a later one from 100.6 to 150 shares column 100 and
            // ends sooner, so it is hidden. If it ended at 160 it would be drawn, as its tail
            // would show.
            it->hidden = ! marked && cover.right >= it->bar.getRight();
            cover.right = juce::jmax (cover.right, it->bar.getRight());
        }
        else
        {
            // Only the latest column of a row is remembered. Notes that alternate between columns
            // are therefore drawn even when covered, which costs time but never loses a visible
            // note.
            cover = { column, it->bar.getRight() };
        }
    }

    return shown;
}

// Draws what notesToPaint returns, from fill to outline, flash and name. Going in model order is
// essential, as the hidden marks assume that later notes end up on top.
void PianoRollContent::paintNotes (juce::Graphics& g, int h)
{
    const auto layout = roll.getRows().layout ((float) h - stripHeight);
    if (layout.rows <= 0 || roll.getModel().getLengthSeconds() <= 0.0 || roll.getModel().getNotes().isEmpty())
        return;

    const auto rowH = layout.rowHeight;
    // Leaves one pixel free above and below the bar within its row.
    const auto noteH = rowH - 2.0f;
    const auto clip = g.getClipBounds().toFloat();
    const bool drawNames = rowH >= 12.0f;
    const juce::Font nameFont (juce::jmin (12.0f, noteH));
    // Set once for the whole loop; nothing that the loop itself does selects another font.
    if (drawNames)
        g.setFont (nameFont);

    // Where each row's last drawn name ends: a name that would overlap it is left out, so the
    // names a paint draws are bounded by the width in view, however many notes overlap.
    std::array<float, 128> nameEndOfRow;
    nameEndOfRow.fill (std::numeric_limits<float>::lowest());

    // Where each row's last painted note ends: a note that starts under it is one of a stack
    // of overlapping notes, of which only a sliver shows; it takes the small notes' plain look,
    // which costs a fraction of the shaded one.
    std::array<float, 128> barEndOfRow;
    barEndOfRow.fill (std::numeric_limits<float>::lowest());

    std::array<int, 128> rowOf {};
    // Looked up once per pitch here, so the cost does not grow with the number of notes.
    for (int pitch = 0; pitch < 128; ++pitch)
        rowOf[(size_t) pitch] = roll.getRows().rowOfPitch (pitch);

    const auto now = juce::Time::getMillisecondCounter();
    const juce::Colour selectedOrange (0xffff8c00);
    const auto shownNotes = notesToPaint (rowOf, stripHeight, rowH, noteH, clip);

    for (const auto& shown : shownNotes)
    {
        const auto row = shown.row;
        const auto bar = shown.bar;
        auto& barEnd = barEndOfRow[(size_t) row & 127];
        const bool stacked = bar.getX() < barEnd;
        // Updated before hidden notes are skipped, so they count too. After a note from 10 to 50,
        // one starting at 30 is stacked and moves the end to 70 if it ends there.
        barEnd = juce::jmax (barEnd, bar.getRight());
        if (shown.hidden)
            continue;

        const auto i = shown.index;
        const auto& note = roll.getModel().getNotes().getReference (i);
        const auto rowTop = stripHeight + row * rowH;
        const auto x = bar.getX();
        const auto noteW = bar.getWidth();

        const auto velocity = note.velocity / 127.0f;
        const bool selected = roll.getModel().isSelected (i);
        const auto base = selected ? selectedOrange : NotePainting::velocityBlue (velocity);

        if (noteH < smallNoteHeight || stacked)
        {
            paintSmallNote (g, bar, base, velocity, selected);
        }
        else
        {
            g.setGradientFill (NotePainting::shading (base, velocity, rowTop + 1.0f, rowTop + rowH - 1.0f));
            g.fillRoundedRectangle (bar, 2.0f);
        }

        if (selected)
        {
            // Drawn one pixel outside the bar, for the plain look as well as the shaded one, so a
            // selection shows at every zoom.
            g.setColour (juce::Colour (0xffffa63a));
            g.drawRoundedRectangle (x - 1.0f, rowTop, juce::jmax (0.0f, noteW + 2.0f), juce::jmax (0.0f, noteH + 2.0f), 3.0f, 2.0f);
        }
        else if (noteH >= smallNoteHeight && ! stacked)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
            g.drawRoundedRectangle (bar, 2.0f, 0.5f);
        }

        // The flash lies over the fill and outline for paints within 199 ms of its start. Nothing
        // here asks for another paint, so it stays on screen until the next one.
        if (i == roll.getFlashNoteIndex() && now - roll.getFlashStartMs() <= 199u)
        {
            g.setColour (juce::Colour (0x8cffa63a));
            g.fillRoundedRectangle (bar, 2.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
            g.drawRoundedRectangle (x - 1.0f, rowTop, noteW + 2.0f, noteH + 2.0f, 3.0f, 1.5f);
        }

        auto& nameEnd = nameEndOfRow[(size_t) row & 127];
        if (drawNames && x >= nameEnd && x + 2.0f <= clip.getRight())
        {
            const auto name = roll.getNoteName (note.pitch);
            const auto nameW = nameFont.getStringWidthFloat (name);
            // The name needs 2 pixels on each side: one 14 pixels wide needs a note of at least
            // 18. The row's name end moves only when a name is drawn, so a note too narrow for its
            // name does not block the next.
            if (noteW >= nameW + 4.0f)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
                g.drawText (name, juce::Rectangle<float> (x + 2.0f, rowTop + 1.0f, juce::jmax (0.0f, noteW - 2.0f), noteH),
                            juce::Justification::centredLeft, false);
                nameEnd = x + nameW + 4.0f;
            }
        }
    }
}

void PianoRollContent::paintChordBoundaries (juce::Graphics& g, int h)
{
    const auto& segments = roll.getModel().getChordSegments();
    if (! roll.isChordLaneShown() || segments.size() < 2)
        return;

    // The boundary with index k is the end of segment k. The last segment's end is left out
    // because no chord follows it.
    for (int k = 0; k + 1 < (int) segments.size(); ++k)
    {
        const auto end = segments[(size_t) k].endTime;
        if (end > roll.getModel().getLoopEnd())
            continue;

        const auto x = roll.timeToX (end);
        // The hovered boundary gets a faint 7 pixel glow under a brighter 3 pixel line; the index
        // must count boundaries the same way as this loop.
        if (k == gestures.getHoveredChordBoundary())
        {
            g.setColour (juce::Colour (0x26e0e0e0));
            g.drawLine (x, stripHeight, x, (float) h, 7.0f);
            g.setColour (juce::Colour (0xb2e0e0e0));
            g.drawLine (x, stripHeight, x, (float) h, 3.0f);
        }
        else
        {
            g.setColour (juce::Colour (0x66e0e0e0));
            g.drawLine (x, stripHeight, x, (float) h, 2.0f);
        }
    }
}

void PianoRollContent::paintChordNames (juce::Graphics& g, int h)
{
    if (! roll.isChordLaneShown() || roll.getModel().getChordSegments().empty())
        return;

    const juce::Font font (9.0f, juce::Font::plain);
    g.setFont (font);

    for (const auto& segment : roll.getModel().getChordSegments())
    {
        if (segment.startTime >= roll.getModel().getLoopEnd())
            continue;

        const auto x1 = roll.timeToX (segment.startTime);
        const auto x2 = roll.timeToX (juce::jmin (segment.endTime, roll.getModel().getLoopEnd()));
        const auto segW = x2 - x1;
        // Under 25 pixels a segment keeps its tint but loses its name.
        if (segW < 25.0f)
            continue;

        const auto pillW = font.getStringWidthFloat (segment.name) + 8.0f;
        // Centred in the visible part of the segment: starting at 100 and 60 wide, a 40 pixel pill
        // begins at 110. Its bottom stays 3 pixels above the area's edge.
        const juce::Rectangle<float> pill (x1 + (segW - pillW) / 2.0f, (float) h - 16.0f, pillW, 13.0f);
        g.setColour (juce::Colour (0x881a1a1a));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.drawText (segment.name, pill, juce::Justification::centred, false);
    }
}

void PianoRollContent::paintLoopMarkers (juce::Graphics& g, int w)
{
    const auto span = visibleLoopSpan (w);
    if (span.isEmpty())
        return;

    // Uses the same clipped span as the strip, so the markers sit at the strip's ends even where
    // the loop runs past the area.
    drawLoopMarker (g, span.getStart(), (float) getHeight(), true);
    drawLoopMarker (g, span.getEnd(), (float) getHeight(), false);
}

void PianoRollContent::paintEmptyState (juce::Graphics& g, int w, int h)
{
    if (! roll.getModel().getNotes().isEmpty() || roll.isRecording() || roll.isFileDragOver() || roll.getEmptyStateText().isEmpty()
        || w <= 0 || h <= 0)
        return;

    g.setColour (juce::Colour (0x73e0e0e0));
    g.setFont (juce::Font (13.0f, juce::Font::italic));
    // Keeps margins of 40 pixels at the sides and 20 at the top and bottom; the jmax calls stop
    // the size from going negative in a small area.
    FittedText::draw (g, roll.getEmptyStateText(),
                      juce::Rectangle<int> (40, 20, juce::jmax (w, 80) - 80, juce::jmax (h, 40) - 40).toFloat(),
                      juce::Justification::centred, 2);
}

void PianoRollContent::paintRecordingCursor (juce::Graphics& g, int h)
{
    if (! roll.isRecording() || roll.getProcessor() == nullptr)
        return;

    const auto seconds = ProcessorPlayback::recordedSeconds (*roll.getProcessor());
    // A negative time means that there is no recording position to show.
    if (seconds < 0.0)
        return;

    const auto x = roll.timeToX (seconds);
    g.setColour (juce::Colour (0xffff0000));
    g.drawLine (x, 0.0f, x, (float) h, 3.0f);
}

void PianoRollContent::paintRubberBand (juce::Graphics& g)
{
    if (! gestures.isRubberBanding())
        return;

    const auto band = gestures.getRubberBand();
    g.setColour (juce::Colour (0x33ff8c00));
    g.fillRect (band);
    g.setColour (juce::Colour (0xffff8c00));
    g.drawRect (band, 1.0f);
}

bool PianoRollContent::keyPressed (const juce::KeyPress& key)
{
    return roll.keyPressed (key);
}

//==============================================================================
// Playhead

int PianoRollContent::playedWidth() const
{
    const auto w = getWidth();
    const auto length = roll.getModel().getLengthSeconds();
    if (roll.isRecording() || length <= 0.0)
        return w;

    return juce::jlimit (0, w, (int) (length * roll.getPixelsPerSecond()));
}

// Bounds the pixels that a playhead at this progress can touch, rounded outwards so that its soft
// edges leave no trace when it moves. It must use the same played width as paintPlayhead, or the
// wrong place would be repainted.
juce::Rectangle<int> PianoRollContent::playheadStrip (float progress) const
{
    if (progress < 0.0f)
        return {};

    const auto x = progress * (float) playedWidth();
    const auto left = (int) std::floor (x - PlayheadRenderer::reachLeft);
    const auto right = (int) std::ceil (x + PlayheadRenderer::reachRight) + 1;
    return { left, 0, right - left, getHeight() };
}

void PianoRollContent::showPlayheadAt (float newProgress)
{
    if (newProgress == shownPlayheadProgress)
        return;

    // Taken before the stored progress changes, as it is the strip that has to be cleared.
    const auto oldStrip = playheadStrip (shownPlayheadProgress);
    const auto newStrip = playheadStrip (newProgress);
    shownPlayheadProgress = newProgress;

    // A single rectangle spans both positions. A small step repaints a narrow strip, while a jump
    // from the end of the clip back to its start repaints everything between.
    const auto dirty = oldStrip.isEmpty() ? newStrip : (newStrip.isEmpty() ? oldStrip : oldStrip.getUnion (newStrip));
    if (! dirty.isEmpty())
        repaint (dirty);
}
