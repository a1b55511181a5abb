#include "transcriber/BasicPitch.h"

#include "transcriber/NoteUtils.h"

BasicPitch::BasicPitch (const TranscriberModels& models) : features (models.features), network (models) {}

BasicPitch::~BasicPitch()
{
    // The working storage goes first; the members' own order then releases the network and the
    // feature model (its run options, session, environment, session options, memory description
    // and tensors, in that order).
    stackedFrames.clear();
    featureValues.clear();
    noteEvents.clear();
    contoursPosteriorgram.clear();
    notesPosteriorgram.clear();
    onsetsPosteriorgram.clear();
}
