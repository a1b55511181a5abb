/*
 * Checks which receiver a Band track is routed to, purely from names. A table of cases gives the
 * receiver names in order, a track name and the uuid expected back from
 * BandTrackRouting::receiverFor, and one parameterised test runs each case. A separate test calls
 * the name rule itself, suits, with names longer than its limit.
 */
#include "ui/quick/BandTrackRouting.h"

#include <gtest/gtest.h>

namespace
{
using Receivers = juce::Array<SharedReceiverRegistry::ReceiverInfo>;

// The uuid is built from the position in the list, so an expected "uuid-1" means the second name
// given.
Receivers receiversNamed (const std::vector<const char*>& names)
{
    Receivers receivers;
    int slot = 0;
    for (const auto* name : names)
    {
        // fromUTF8 is needed because one case holds the two-byte "ü", and juce::String's plain
        // const char* constructor is meant for ASCII only.
        receivers.add ({ slot, "uuid-" + juce::String (slot), juce::String::fromUTF8 (name) });
        ++slot;
    }
    return receivers;
}

struct RoutingCase
{
    std::vector<const char*> receivers;
    const char* track;
    const char* expectedUuid; ///< empty: the plug-in's own output
};

class BandRouting : public ::testing::TestWithParam<RoutingCase>
{
};
} // namespace

TEST_P (BandRouting, EachTrackGoesToTheFirstReceiverWhoseNameSuitsIt)
{
    const auto& c = GetParam();
    EXPECT_EQ (BandTrackRouting::receiverFor (c.track, receiversNamed (c.receivers)), juce::String (c.expectedUuid))
        << c.track << " among " << c.receivers.size() << " receivers";
}

// With "Keys" and "Lead", "Band: Melody" passes over slot 0 and takes slot 1. Cases are named by
// index because gtest allows no spaces or colons in a test name.
INSTANTIATE_TEST_SUITE_P (
    ByReceiverName, BandRouting,
    ::testing::Values (RoutingCase { { "Bass", "Drums" }, "Band: Bass", "uuid-0" },
                       RoutingCase { { "Bass", "Drums" }, "Band: Drums", "uuid-1" },
                       RoutingCase { { "Bass", "Drums" }, "Band: Original", "" }, RoutingCase { { "Bass", "Drums" }, "Band: Melody", "" },
                       RoutingCase { { "Lead Synth" }, "Band: Melody", "uuid-0" },
                       RoutingCase { { "Lead Synth" }, "Band: Motif", "uuid-0" }, RoutingCase { { "Percussion" }, "Band: Drums", "uuid-0" },
                       RoutingCase { { "Keys" }, "Band: Chords", "uuid-0" }, RoutingCase { { "Warm PAD" }, "Band: Chords", "uuid-0" },
                       RoutingCase { { "Motif box" }, "Band: Motif", "uuid-0" }, RoutingCase { { "Motif box" }, "Band: Melody", "" },
                       RoutingCase { { "Synth" }, "Band: Motif", "" }, RoutingCase { { "Bass 1", "Bass 2" }, "Band: Bass", "uuid-0" },
                       // The receiver order decides, not the order of the rules.
                       RoutingCase { { "Melody", "Lead" }, "Band: Motif", "uuid-0" },
                       RoutingCase { { "Keys", "Lead" }, "Band: Melody", "uuid-1" },
                       // Case is ignored on both sides; the "Original" test is exact.
                       RoutingCase { { "BASS" }, "band: bass", "uuid-0" }, RoutingCase { { "Bass" }, "Band: original bass", "uuid-0" },
                       RoutingCase { { "Bass" }, "Band: Original Bass", "" }, RoutingCase { {}, "Band: Bass", "" },
                       RoutingCase { { "D\xc3\xbcsseldorf Bass" }, "Band: Bass", "uuid-0" }),
    [] (const ::testing::TestParamInfo<RoutingCase>& info) { return "case" + std::to_string (info.index); });

TEST (BandRoutingNames, OnlyTheBeginningOfAnOverlongNameIsMatched)
{
    // The padding alone fills the whole limit, so "Bass" placed after it starts just past the part
    // that is compared, while "Bass" before it stays inside.
    const auto padding = juce::String::repeatedString ("x", BandTrackRouting::maxNameLength);
    EXPECT_TRUE (BandTrackRouting::suits ("Band: Bass", "Bass" + padding));
    EXPECT_FALSE (BandTrackRouting::suits ("Band: Bass", padding + "Bass"));
}
