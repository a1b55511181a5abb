#include "core/processor/PluginStateCodec.h"
#include "core/processor/StateXmlGuard.h"

#include <gtest/gtest.h>

namespace
{
juce::String problemOf (const std::string& text)
{
    return StateXmlGuard::findProblem (text.data(), text.size());
}
} // namespace

TEST (StateXmlGuard, RefusesWhatJuceCannotReadSafely)
{
    const std::string cases[] = {
        "<O>\xff",                                // invalid UTF-8 after the root
        "<v i=\"\xff",                            // invalid UTF-8 in an attribute
        "<a><?x?>b</a>",                          // a processing instruction, then text
        "<a><!--c-->b</a>",                       // a comment, then text
        "<a>text</a>",                            // text inside an element
        "<a><![CDATA[x]]></a>",                   // CDATA
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>",   // a document type
        "<a b=\"&#x\"/>",                         // a character reference cut short
        "<a b=\"&#0;\"/>",                        // a reference to character 0
        "<a b=\"&#xD800;\"/>",                    // a reference to a surrogate
        "<a b=\"&#1114112;\"/>",                  // beyond U+10FFFF
        "<a b=\"&e;\"/>",                         // an entity of a document type
        "<a b=\"x\"",                             // unterminated
        "<a b=\"1\"></b>",                        // a closing tag of another element
        "<a/><b/>",                               // two roots
        "<a b=1/>",                               // an unquoted value
        "\xc0\xaf<a/>",                           // an overlong encoding
        "\xed\xa0\x80<a/>",                       // an encoded surrogate
        "<a>\xe2\x82</a>",                        // a character cut short
        std::string ("<a b=\"x") + '\0' + "\"/>", // a zero byte
        "",
    };

    for (const auto& text : cases)
        EXPECT_TRUE (problemOf (text).isNotEmpty()) << text;
}

TEST (StateXmlGuard, RefusesNestingBeyondTheLimit)
{
    std::string deep;
    for (int i = 0; i < StateXmlGuard::maximumDepth + 1; ++i)
        deep += "<a>";
    for (int i = 0; i < StateXmlGuard::maximumDepth + 1; ++i)
        deep += "</a>";
    EXPECT_TRUE (problemOf (deep).isNotEmpty());
}

TEST (StateXmlGuard, AcceptsTheXmlOurWriterProduces)
{
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrvantisState padToBar=\"1\"><Generations/></OrvantisState>",
        "<OrvantisState><Generations><Gen id=\"a\" filename=\"&lt;x&gt; &amp; &quot;y&quot; &apos;\"/></Generations></OrvantisState>",
        "<a b='&#9;&#10;&#13;&#1;&#233;&#128512;&#x1F600;'  c = \"\xc3\xa9\xf0\x9f\x98\x80\" />\r\n",
        "  <a:b-c.d_e/>  ",
    };

    for (const auto& text : cases)
        EXPECT_TRUE (problemOf (text).isEmpty()) << text << ": " << problemOf (text);
}

TEST (StateXmlGuard, EveryChunkTheCodecWritesReadsBackByteForByte)
{
    PluginStateCodec::State state;
    state.hasTake = true;
    state.take.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 441);
    state.take.addEvent (juce::MidiMessage::noteOff (1, 60), 44100);
    state.takeTempo = 97.5;
    state.recordingDuration = 2.0;
    state.loopStart = 0.5;
    state.loopEnd = 2.0;
    state.hasGenerations = true;

    Generation generation;
    generation.id = Generation::makeId();
    // Every character class the writer escapes: markup, quotes, controls, non-ASCII, emoji.
    generation.filename = juce::String::fromUTF8 ("<a> & \"b\" 'c' \t\n\r\x01 \xc3\xa9 \xf0\x9f\x98\x80.mid");
    generation.transformationType = "Bass";
    generation.parameters = juce::JSON::parse (R"({"style": "Walking <&>", "variationCount": 2})");
    generation.midi.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 0);
    state.generations.add (generation);

    juce::MemoryBlock first, second;
    PluginStateCodec::write (state, 44100.0, first);

    const auto text = PluginStateCodec::unwrapText (first.getData(), (int) first.getSize());
    EXPECT_TRUE (StateXmlGuard::findProblem (text.data(), text.size()).isEmpty());

    const auto back = PluginStateCodec::read (first.getData(), (int) first.getSize(), 44100.0);
    ASSERT_TRUE (back.has_value());
    ASSERT_EQ (back->generations.size(), 1);
    EXPECT_EQ (back->generations[0].filename, generation.filename);

    PluginStateCodec::write (*back, 44100.0, second);
    EXPECT_EQ (first, second);
}
