#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

/** Strikes known secrets out of a text in one pass.

    Built once from the secrets (an automaton over their UTF-8 bytes), it walks a text a byte at a
    time and never goes back, so striking costs time in proportion to the text's length however
    many secrets there are and however often they occur. Where occurrences overlap (one secret
    inside or across another) the whole stretch they cover becomes one "[redacted]". */
class SecretStriker
{
public:
    /** Secrets shorter than this many bytes are not struck: they would strike ordinary words. */
    static constexpr size_t shortestSecret = 8;

    static constexpr const char* redactedText = "[redacted]";

    explicit SecretStriker (const juce::StringArray& secrets);

    /** `text` with every occurrence of a secret replaced. */
    std::string strike (std::string_view text) const;

    /** True when no secret is long enough to be struck. */
    bool isEmpty() const noexcept { return nodes.size() == 1; }

private:
    struct Node
    {
        std::vector<std::pair<unsigned char, int>> children; ///< by byte, ascending
        int fallback = 0;                                    ///< the longest proper suffix that is also a prefix
        size_t longestSecretEndingHere = 0;                  ///< in bytes; 0 for none
    };

    struct Span
    {
        size_t start, end;
    };

    int childOf (int node, unsigned char byte) const noexcept;
    int next (int node, unsigned char byte) const noexcept;
    void add (std::string_view secret);
    void linkFallbacks();
    std::vector<Span> occurrences (std::string_view text) const;

    std::vector<Node> nodes;
};
