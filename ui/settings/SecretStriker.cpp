/*
 * Finds many secrets at once with an Aho-Corasick automaton. The constructor adds the secrets to a
 * tree of bytes, then links each node to the one to resume from on a mismatch; the links need the
 * finished tree. After that the nodes don't change: strike() has occurrences() run the text
 * through next() and replaces the merged spans it returns. Nodes refer to each other by index,
 * with the root at 0, so the vector may grow while the tree is built.
 */
#include "ui/settings/SecretStriker.h"

#include <algorithm>
#include <deque>

SecretStriker::SecretStriker (const juce::StringArray& secrets) : nodes (1)
{
    for (const auto& secret : secrets)
    {
        const std::string_view bytes (secret.toRawUTF8(), secret.getNumBytesAsUTF8());
        if (bytes.size() >= shortestSecret)
            add (bytes);
    }
    linkFallbacks();
}

// Gives -1 for no child, since 0 is the root. Bytes are compared unsigned, matching the ascending
// order add() keeps for this binary search.
int SecretStriker::childOf (int node, unsigned char byte) const noexcept
{
    const auto& children = nodes[(size_t) node].children;
    const auto found =
        std::lower_bound (children.begin(), children.end(), byte, [] (const auto& child, unsigned char b) { return child.first < b; });
    return found != children.end() && found->first == byte ? found->second : -1;
}

// Follows fallbacks until one can take the byte. Each is shallower than the last, so the loop ends
// at the root at the latest, which swallows bytes that start no secret.
int SecretStriker::next (int node, unsigned char byte) const noexcept
{
    for (;;)
    {
        if (const auto child = childOf (node, byte); child >= 0)
            return child;
        if (node == 0)
            return 0;
        node = nodes[(size_t) node].fallback;
    }
}

void SecretStriker::add (std::string_view secret)
{
    int node = 0;
    for (const auto c : secret)
    {
        const auto byte = (unsigned char) c;
        auto child = childOf (node, byte);
        if (child < 0)
        {
            child = (int) nodes.size();
            auto& children = nodes[(size_t) node].children;
            const auto at = std::lower_bound (children.begin(), children.end(), byte,
                                              [] (const auto& entry, unsigned char b) { return entry.first < b; });
            // This must come before the node is appended: growing the vector can move the nodes
            // and leave `children` dangling.
            children.insert (at, { byte, child });
            nodes.emplace_back();
        }
        node = child;
    }
    nodes[(size_t) node].longestSecretEndingHere = secret.size();
}

void SecretStriker::linkFallbacks()
{
    // Breadth first, so a node's fallback (shallower) is complete before the node itself.
    std::deque<int> queue;
    // First-level nodes keep the root as fallback. Computing it as below would link each to
    // itself, and next() would never return on a mismatch.
    for (const auto& [byte, child] : nodes[0].children)
        queue.push_back (child);

    while (! queue.empty())
    {
        const auto node = queue.front();
        queue.pop_front();

        for (const auto& [byte, child] : nodes[(size_t) node].children)
        {
            auto& entry = nodes[(size_t) child];
            entry.fallback = next (nodes[(size_t) node].fallback, byte);
            // A node's own secret is longer than any suffix of it, so the fallback's length is
            // taken only when there is none. With secrets "abcdefgh" and "xabcdefghy", the node
            // for "xabcdefgh" gets 8 this way.
            if (entry.longestSecretEndingHere == 0)
                entry.longestSecretEndingHere = nodes[(size_t) entry.fallback].longestSecretEndingHere;
            queue.push_back (child);
        }
    }
}

std::vector<SecretStriker::Span> SecretStriker::occurrences (std::string_view text) const
{
    std::vector<Span> spans;
    int node = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        node = next (node, (unsigned char) text[i]);
        const auto length = nodes[(size_t) node].longestSecretEndingHere;
        if (length == 0)
            continue;

        // Spans end in ascending order and start at most one secret back, so an overlap can only
        // be with the last few spans, each of which is merged away once.
        Span span { i + 1 - length, i + 1 };
        // With secrets "abcdefgh" and "cdefghij", the text "abcdefghij" gives 0 to 8, then 2 to
        // 10, merged into 0 to 10. Spans that merely touch stay apart and give two marks.
        while (! spans.empty() && span.start < spans.back().end)
        {
            span.start = std::min (span.start, spans.back().start);
            spans.pop_back();
        }
        spans.push_back (span);
    }

    return spans;
}

std::string SecretStriker::strike (std::string_view text) const
{
    if (isEmpty())
        return std::string (text);

    std::string out;
    out.reserve (text.size());

    size_t copiedUpTo = 0;
    for (const auto& span : occurrences (text))
    {
        out.append (text.data() + copiedUpTo, span.start - copiedUpTo);
        out += redactedText;
        copiedUpTo = span.end;
    }
    out.append (text.data() + copiedUpTo, text.size() - copiedUpTo);
    return out;
}
