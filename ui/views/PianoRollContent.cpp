#include "ui/views/PianoRoll.h"

#include "core/processor/PluginProcessor.h"
#include "ui/views/NotePainting.h"
#include "ui/views/PlayheadRenderer.h"
#include "ui/views/ProcessorPlayback.h"

#include <array>
#include <cmath>

namespace
{
constexpr float stripHeight = (float) PianoRoll::loopStripHeight;
constexpr float boundaryReach = 6.0f;
constexpr float markerReach = 20.0f;
constexpr float markerGrabHeight = 20.0f;
constexpr float minimumNoteHitWidth = 4.0f;
constexpr float minimumTooltipHitWidth = 2.0f;

constexpr std::array<juce::uint32, 9> kSegmentColours {
    0xFF3D85C6, 0xFFCC7A00, 0xFF3D8B5C, 0xFF7A4FA0, 0xFF0E8A8A, 0xFFB85050, 0xFF9A7A30, 0xFF5A7ABF, 0xFF6A9A5A,
};

juce::Colour segmentColour (size_t index)
{
    return juce::Colour (kSegmentColours[index % kSegmentColours.size()]);
}

/** Below this height a note's corners, shading and outline are each less than a pixel: it is
    drawn as a filled rectangle in its middle shade with a half-pixel light edge, which looks
    the same and costs a fraction, so a dense phrase still paints within a frame. */
constexpr float smallNoteHeight = 4.0f;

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

void PianoRoll::drawLoopMarker (juce::Graphics& g, float x, float, bool)
{
    juce::Path triangle;
    triangle.addTriangle (x - 6.0f, 0.0f, x + 6.0f, 0.0f, x, 10.0f);
    g.setColour (juce::Colour (0xffff8c00));
    g.fillPath (triangle);
    g.setColour (juce::Colour (0xffc46b00));
    g.strokePath (triangle, juce::PathStrokeType (1.5f));
}

PianoRoll::PianoRollContent::PianoRollContent (PianoRoll& owner) : roll (owner) {}

PianoRoll::PianoRollContent::~PianoRollContent() = default;

//==============================================================================
// Painting

void PianoRoll::PianoRollContent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xff1a1a1a));

    if (roll.visibleSpan() > 0.0)
        paintGrid (g, w, h);

    paintLoopStrip (g, w, h);
    paintChordBands (g, h);
    paintNotes (g, h);
    paintChordBoundaries (g, h);
    paintChordNames (g, h);
    paintLoopMarkers (g, w);
    paintEmptyState (g, w, h);
    paintRecordingCursor (g, h);

    if (roll.shownPlayheadProgress >= 0.0f)
    {
        const bool looping = roll.processor != nullptr && ProcessorPlayback::isMasterLooping (*roll.processor);
        const auto height = juce::jmax (h, 4) - 4;
        const auto style = (! looping && ! roll.playhead.isGenerationView()) ? PlayheadRenderer::phraseStyle : PlayheadRenderer::loopStyle;
        PlayheadRenderer::paint (g, juce::Rectangle<int> (0, (h - height) / 2, roll.playedWidth(), height).toFloat(),
                                 roll.shownPlayheadProgress, style);
    }

    paintRubberBand (g);
}

void PianoRoll::PianoRollContent::paintGrid (juce::Graphics& g, int w, int h)
{
    const auto viewStart = roll.visibleStart();
    const auto span = roll.visibleSpan();
    const auto secondsPerBeat = 60.0 / roll.model.getTempo();
    const auto barSeconds = 4.0 * secondsPerBeat;
    const auto firstBar = (int) std::floor (viewStart / barSeconds);
    const auto lastBar = (int) std::ceil ((viewStart + span) / barSeconds);
    const auto pixelsPerBar = roll.recording ? w * barSeconds / roll.recordingViewSeconds : roll.pixelsPerSecond * barSeconds;

    const int lineMask = pixelsPerBar < 12.0 ? 3 : (pixelsPerBar < 25.0 ? 1 : 0);
    const int numberMask = pixelsPerBar < 25.0 ? 3 : (pixelsPerBar < 40.0 ? 1 : 0);
    const bool beatLines = pixelsPerBar >= 40.0;

    // Only the columns that this paint has to fill are walked.
    const auto clip = g.getClipBounds();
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
        for (int bar = firstBar; bar <= lastBar; ++bar)
            for (int k = 1; k <= 3; ++k)
                if (shown (bar * barSeconds + k * secondsPerBeat, x))
                    g.fillRect ((int) x, 0, 1, h);
    }

    const juce::Font numberFont (11.0f);
    g.setFont (numberFont);
    for (int bar = firstBar; bar <= lastBar; ++bar)
    {
        if ((bar & lineMask) != 0 || ! shown (bar * barSeconds, x))
            continue;

        g.setColour (juce::Colour (0xff3a3a3a));
        g.drawLine (x, 0.0f, x, (float) h, 2.0f);

        if ((bar & numberMask) != 0)
            continue;

        const juce::String label (bar + 1);
        const auto labelX = (int) (x + 4.0f);
        const auto textWidth = (int) numberFont.getStringWidthFloat (label);
        g.setColour (juce::Colour (0xff2a2a2a));
        g.fillRect (labelX, 0, textWidth + 4, 13);
        g.setColour (juce::Colour (0xffe0e0e0));
        g.drawText (label, labelX + 2, 0, textWidth + 4, 13, juce::Justification::centredLeft, true);
    }
}

juce::Range<float> PianoRoll::PianoRollContent::visibleLoopSpan (int w) const
{
    if (roll.model.getNotes().isEmpty())
        return {};

    const auto xs = juce::jmax (0.0f, roll.timeToX (roll.model.getLoopStart()));
    const auto xe = juce::jmin ((float) w, roll.timeToX (roll.model.getLoopEnd()));
    return xs < xe ? juce::Range<float> (xs, xe) : juce::Range<float>();
}

void PianoRoll::PianoRollContent::paintLoopStrip (juce::Graphics& g, int w, int h)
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

void PianoRoll::PianoRollContent::paintChordBands (juce::Graphics& g, int h)
{
    if (! roll.showChordLane)
        return;

    for (size_t i = 0; i < roll.model.getChordSegments().size(); ++i)
    {
        const auto& segment = roll.model.getChordSegments()[i];
        if (segment.startTime >= roll.model.getLoopEnd())
            continue;

        const auto x1 = roll.timeToX (segment.startTime);
        const auto x2 = roll.timeToX (juce::jmin (segment.endTime, roll.model.getLoopEnd()));
        g.setColour (segmentColour (i).withAlpha ((juce::uint8) 0x1f));
        g.fillRect (juce::Rectangle<float> (x1, stripHeight, x2 - x1, (float) h - stripHeight));
    }
}

void PianoRoll::PianoRollContent::paintNotes (juce::Graphics& g, int h)
{
    const auto layout = roll.rows.layout ((float) h - stripHeight);
    if (layout.rows <= 0 || roll.model.getLengthSeconds() <= 0.0 || roll.model.getNotes().isEmpty())
        return;

    const auto rowH = layout.rowHeight;
    const auto noteH = rowH - 2.0f;
    const auto viewStart = roll.visibleStart();
    const auto viewEnd = viewStart + roll.visibleSpan();
    const auto clip = g.getClipBounds().toFloat();
    const bool drawNames = rowH >= 12.0f;
    const juce::Font nameFont (juce::jmin (12.0f, noteH));
    if (drawNames)
        g.setFont (nameFont);

    std::array<int, 128> rowOf {};
    for (int pitch = 0; pitch < 128; ++pitch)
        rowOf[(size_t) pitch] = roll.rows.rowOfPitch (pitch);

    const auto now = juce::Time::getMillisecondCounter();
    const juce::Colour selectedOrange (0xffff8c00);

    for (int i = 0; i < roll.model.getNotes().size(); ++i)
    {
        const auto& note = roll.model.getNotes().getReference (i);
        if (roll.model.isDeleted (i) || note.startTime + note.duration < viewStart || note.startTime > viewEnd)
            continue;

        const auto row = rowOf[(size_t) (note.pitch & 127)];
        if (row < 0)
            continue;

        const auto rowTop = stripHeight + row * rowH;
        const auto x = roll.timeToX (note.startTime);
        const auto noteW = juce::jmax (2.0f, roll.durationToWidth (note.duration));
        const juce::Rectangle<float> bar (x, rowTop + 1.0f, noteW, noteH);

        // Notes outside what this paint fills (a playhead strip, say) cost nothing.
        if (bar.getRight() + 2.0f < clip.getX() || bar.getX() - 2.0f > clip.getRight() || rowTop > clip.getBottom()
            || rowTop + rowH < clip.getY())
            continue;

        const auto velocity = note.velocity / 127.0f;
        const bool selected = roll.model.isSelected (i);
        const auto base = selected ? selectedOrange : NotePainting::velocityBlue (velocity);

        if (noteH < smallNoteHeight)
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
            g.setColour (juce::Colour (0xffffa63a));
            g.drawRoundedRectangle (x - 1.0f, rowTop, juce::jmax (0.0f, noteW + 2.0f), juce::jmax (0.0f, noteH + 2.0f), 3.0f, 2.0f);
        }
        else if (noteH >= smallNoteHeight)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
            g.drawRoundedRectangle (bar, 2.0f, 0.5f);
        }

        if (i == roll.flashNoteIndex && now - roll.flashStartMs <= 199u)
        {
            g.setColour (juce::Colour (0x8cffa63a));
            g.fillRoundedRectangle (bar, 2.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
            g.drawRoundedRectangle (x - 1.0f, rowTop, noteW + 2.0f, noteH + 2.0f, 3.0f, 1.5f);
        }

        if (drawNames)
        {
            const auto name = roll.getNoteName (note.pitch);
            if (noteW >= nameFont.getStringWidthFloat (name) + 4.0f)
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
                g.drawText (name, juce::Rectangle<float> (x + 2.0f, rowTop + 1.0f, juce::jmax (0.0f, noteW - 2.0f), noteH),
                            juce::Justification::centredLeft, false);
            }
        }
    }
}

void PianoRoll::PianoRollContent::paintChordBoundaries (juce::Graphics& g, int h)
{
    const auto& segments = roll.model.getChordSegments();
    if (! roll.showChordLane || segments.size() < 2)
        return;

    for (int k = 0; k + 1 < (int) segments.size(); ++k)
    {
        const auto end = segments[(size_t) k].endTime;
        if (end > roll.model.getLoopEnd())
            continue;

        const auto x = roll.timeToX (end);
        if (k == hoveredChordBoundary)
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

void PianoRoll::PianoRollContent::paintChordNames (juce::Graphics& g, int h)
{
    if (! roll.showChordLane || roll.model.getChordSegments().empty())
        return;

    const juce::Font font (9.0f, juce::Font::plain);
    g.setFont (font);

    for (const auto& segment : roll.model.getChordSegments())
    {
        if (segment.startTime >= roll.model.getLoopEnd())
            continue;

        const auto x1 = roll.timeToX (segment.startTime);
        const auto x2 = roll.timeToX (juce::jmin (segment.endTime, roll.model.getLoopEnd()));
        const auto segW = x2 - x1;
        if (segW < 25.0f)
            continue;

        const auto pillW = font.getStringWidthFloat (segment.name) + 8.0f;
        const juce::Rectangle<float> pill (x1 + (segW - pillW) / 2.0f, (float) h - 16.0f, pillW, 13.0f);
        g.setColour (juce::Colour (0x881a1a1a));
        g.fillRoundedRectangle (pill, 4.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.drawText (segment.name, pill, juce::Justification::centred, false);
    }
}

void PianoRoll::PianoRollContent::paintLoopMarkers (juce::Graphics& g, int w)
{
    const auto span = visibleLoopSpan (w);
    if (span.isEmpty())
        return;

    drawLoopMarker (g, span.getStart(), (float) getHeight(), true);
    drawLoopMarker (g, span.getEnd(), (float) getHeight(), false);
}

void PianoRoll::PianoRollContent::paintEmptyState (juce::Graphics& g, int w, int h)
{
    if (! roll.model.getNotes().isEmpty() || roll.recording || roll.fileDragOver || roll.emptyStateText.isEmpty() || w <= 0 || h <= 0)
        return;

    g.setColour (juce::Colour (0x73e0e0e0));
    g.setFont (juce::Font (13.0f, juce::Font::italic));
    g.drawFittedText (roll.emptyStateText, 40, 20, juce::jmax (w, 80) - 80, juce::jmax (h, 40) - 40, juce::Justification::centred, 2);
}

void PianoRoll::PianoRollContent::paintRecordingCursor (juce::Graphics& g, int h)
{
    if (! roll.recording || roll.processor == nullptr)
        return;

    const auto seconds = ProcessorPlayback::recordedSeconds (*roll.processor);
    if (seconds < 0.0)
        return;

    const auto x = roll.timeToX (seconds);
    g.setColour (juce::Colour (0xffff0000));
    g.drawLine (x, 0.0f, x, (float) h, 3.0f);
}

void PianoRoll::PianoRollContent::paintRubberBand (juce::Graphics& g)
{
    if (! rubberBanding)
        return;

    const auto band = juce::Rectangle<float> (rubberBandStart, rubberBandEnd);
    g.setColour (juce::Colour (0x33ff8c00));
    g.fillRect (band);
    g.setColour (juce::Colour (0xffff8c00));
    g.drawRect (band, 1.0f);
}

//==============================================================================
// Hit tests

int PianoRoll::findNoteIndexAtPosition (juce::Point<float> position) const
{
    return findNoteIndexAt (position, minimumNoteHitWidth);
}

int PianoRoll::findNoteIndexAt (juce::Point<float> position, float minimumWidth) const
{
    const auto layout = rows.layout ((float) content.getHeight() - stripHeight);
    const auto span = visibleSpan();
    if (layout.rows <= 0 || layout.rowHeight <= 0.0f || model.getLengthSeconds() <= 0.0 || span <= 0.0)
        return -1;

    // Truncation toward zero: up to a row above the first one still counts as the first.
    const auto row = (int) ((position.y - stripHeight) / layout.rowHeight);
    if (row < 0 || row >= layout.rows)
        return -1;

    const auto pitch = rows.pitchOfRow (row);
    const auto viewStart = visibleStart();

    for (int i = model.getNotes().size(); --i >= 0;)
    {
        const auto& note = model.getNotes().getReference (i);
        if (note.pitch != pitch || model.isDeleted (i) || note.startTime > viewStart + span
            || note.startTime + note.duration < viewStart)
            continue;

        const auto x = timeToX (note.startTime);
        if (position.x >= x && position.x <= x + juce::jmax (minimumWidth, durationToWidth (note.duration)))
            return i;
    }

    return -1;
}

PianoRoll::MarkerHit PianoRoll::getMarkerHitTest (juce::Point<float> position) const
{
    MarkerHit hit;
    if (position.y >= markerGrabHeight)
        return hit;

    const auto xs = timeToX (model.getLoopStart());
    const auto xe = timeToX (model.getLoopEnd());
    hit.nearStart = std::abs (position.x - xs) < markerReach;
    hit.nearEnd = std::abs (position.x - xe) < markerReach;

    if (hit.nearStart || hit.nearEnd)
        hit.cursor = juce::MouseCursor::LeftRightResizeCursor;
    else if (position.x > xs && position.x < xe && position.y < stripHeight)
        hit.cursor = juce::MouseCursor::DraggingHandCursor;

    return hit;
}

int PianoRoll::PianoRollContent::chordBoundaryNear (float x) const
{
    const auto& segments = roll.model.getChordSegments();
    for (int k = 0; k + 1 < (int) segments.size(); ++k)
        if (std::abs (x - roll.timeToX (segments[(size_t) k].endTime)) <= boundaryReach)
            return k;
    return -1;
}

void PianoRoll::PianoRollContent::updateTooltipForPosition (juce::Point<float> position)
{
    const auto hit = roll.getMarkerHitTest (position);
    const auto time = roll.xToTime (position.x);

    if (hit.nearStart)
        setTooltip ("Drag to set loop start point");
    else if (hit.nearEnd)
        setTooltip ("Drag to set loop end point");
    else if (position.y < stripHeight && time >= roll.model.getLoopStart() && time <= roll.model.getLoopEnd())
        setTooltip ("Drag to move entire loop region.\nDouble-click to fit loop to all notes.\nRight-click to clear loop region.");
    else if (const auto index = roll.findNoteIndexAt (position, minimumTooltipHitWidth); index >= 0)
        setTooltip (roll.getNoteName (roll.model.getNotes().getReference (index).pitch));
    else
        setTooltip ({});
}
