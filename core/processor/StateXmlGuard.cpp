/*
 * Checks state text in one forward pass and reports the first problem as a string, where an empty
 * string means accepted. findProblem rules out empty text, invalid UTF-8 and zero bytes before the
 * scanner runs, and the scanner relies on that. From document the scan descends through element to
 * attribute and content, and content calls element again for each child. All of them share one
 * read position, which moves only forward, and each leaves it just past what it accepted.
 */
#include "core/processor/StateXmlGuard.h"

#include "platform/Utf8.h"

#include <cstring>
#include <string_view>

namespace
{
/** A cursor over the state text that knows the subset of XML our writer produces. */
class Scanner
{
public:
    // The text is not copied and must outlive the scanner. Bytes are read as unsigned so that
    // those from 0x80 up compare as large values, not negative ones.
    Scanner (const char* text, size_t numBytes) : bytes (reinterpret_cast<const unsigned char*> (text)), size (numBytes) {}

    juce::String document()
    {
        skipWhiteSpace();

        if (startsWith ("<?xml"))
        {
            if (! skipDeclaration())
                return "the XML declaration is not closed";
            skipWhiteSpace();
        }

        if (auto problem = element (1); problem.isNotEmpty())
            return problem;

        skipWhiteSpace();
        return atEnd() ? juce::String() : at ("something follows the root element");
    }

private:
    bool atEnd() const noexcept { return position >= size; }
    // Past the end this gives 0, which cannot be mistaken for content because findProblem has
    // refused zero bytes. Callers can therefore compare against an expected character without
    // testing for the end first.
    unsigned char peek (size_t ahead = 0) const noexcept { return position + ahead < size ? bytes[position + ahead] : 0; }

    bool startsWith (const char* literal) const noexcept
    {
        for (size_t i = 0; literal[i] != 0; ++i)
            if (peek (i) != (unsigned char) literal[i])
                return false;
        return true;
    }

    // Names the byte where the scan stopped, counted from 0: the text "abc" gives "an element was
    // expected at byte 0".
    juce::String at (const juce::String& problem) const
    {
        return problem + " at byte " + juce::String ((juce::int64) position);
    }

    static bool isWhiteSpace (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameByte (unsigned char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void skipWhiteSpace() noexcept
    {
        while (! atEnd() && isWhiteSpace (peek()))
            ++position;
    }

    /** The declaration holds printable ASCII only, up to its "?>". */
    bool skipDeclaration() noexcept
    {
        // Starts behind the five bytes of "<?xml". A forbidden byte ends the scan with false just
        // as a missing "?>" does, so both give the caller's one message.
        for (position += 5; ! atEnd(); ++position)
        {
            const auto c = peek();
            if (c == '?' && peek (1) == '>')
            {
                position += 2;
                return true;
            }
            if (c == '<' || c == '>' || (c < ' ' && ! isWhiteSpace (c)) || c >= 0x7f)
                return false;
        }
        return false;
    }

    // Takes the longest run of name bytes, and returns false if there is none. The view it hands
    // out points into the scanned text, and is set, though empty, on failure too.
    bool name (std::string_view* result = nullptr)
    {
        const auto start = position;
        while (! atEnd() && isNameByte (peek()))
            ++position;

        if (result != nullptr)
            *result = std::string_view (reinterpret_cast<const char*> (bytes + start), position - start);
        return position > start;
    }

    juce::String element (int depth)
    {
        // Checked before anything is consumed, which bounds the recursion through content: the
        // root has depth 1, depth 32 passes and 33 is refused.
        if (depth > StateXmlGuard::maximumDepth)
            return at ("elements nest too deeply");

        if (peek() != '<')
            return at ("an element was expected");
        ++position;

        std::string_view tag;
        if (! name (&tag))
            return at ("an element has no valid name");

        for (;;)
        {
            // Must be noted before the white space is skipped. In <a b="1"c="2"> nothing separates
            // the value from c, so the attribute is refused, while <a b="1"/> passes because both
            // tag ends are tested first.
            const bool spaced = isWhiteSpace (peek());
            skipWhiteSpace();

            if (startsWith ("/>"))
            {
                position += 2;
                return {};
            }

            if (peek() == '>')
            {
                ++position;
                return content (tag, depth);
            }

            if (! spaced)
                return at ("an attribute must follow white space");

            if (auto problem = attribute(); problem.isNotEmpty())
                return problem;
        }
    }

    juce::String attribute()
    {
        if (! name())
            return at ("an attribute has no valid name");

        skipWhiteSpace();
        if (peek() != '=')
            return at ("an attribute has no value");
        ++position;
        skipWhiteSpace();

        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return at ("an attribute value is not quoted");
        ++position;

        // Only the quote that opened the value closes it; the other kind is an ordinary byte.
        // Bytes of multi-byte characters pass unexamined, as the UTF-8 check has covered them.
        while (! atEnd() && peek() != quote)
        {
            if (peek() == '&')
            {
                if (! entity())
                    return at ("an attribute holds an invalid entity");
            }
            else if (peek() == '<')
            {
                return at ("an attribute holds a raw '<'");
            }
            else
            {
                ++position;
            }
        }

        if (atEnd())
            return at ("an attribute value is not closed");

        ++position;
        return {};
    }

    // Called with the position on '&'. On success it moves past the ';', so the caller must not
    // advance again; on failure the position may already lie inside the reference.
    bool entity()
    {
        for (const auto* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (named))
            {
                position += std::strlen (named);
                return true;
            }
        }

        if (! startsWith ("&#"))
            return false;
        position += 2;

        // Only a lower-case 'x' marks hexadecimal. In "&#X41;" the 'X' is read as a digit and
        // refused.
        const bool hex = peek() == 'x';
        if (hex)
            ++position;

        juce::uint32 code = 0;
        int digits = 0;

        for (; ! atEnd() && peek() != ';'; ++position)
        {
            // The digit limit, which counts leading zeros, keeps code far from overflowing 32
            // bits: at most 0xffffff or 9999999. Both "&#65;" (6 * 10 + 5) and "&#x41;" (4 * 16 +
            // 1) give 65.
            const auto value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) peek());
            if (value < 0 || (! hex && value > 9) || ++digits > (hex ? 6 : 7))
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
        }

        // Reaching the end means the ';' is missing, and no digits means "&#;".
        if (atEnd() || digits == 0 || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        ++position; // the ';'
        return true;
    }

    // Runs from behind the opening tag's '>' to behind the matching closing tag. Each turn returns
    // or consumes one whole child, so the loop ends with the text at the latest.
    juce::String content (std::string_view tag, int depth)
    {
        for (;;)
        {
            skipWhiteSpace();

            if (atEnd())
                return at ("an element is not closed");

            if (startsWith ("</"))
            {
                position += 2;
                std::string_view closing;
                // The result can be ignored: a missing name leaves closing empty, and tag never
                // is, so the comparison below refuses it.
                name (&closing);
                skipWhiteSpace();

                if (closing != tag || peek() != '>')
                    return at ("a closing tag does not match its element");

                ++position;
                return {};
            }

            // Tested ahead of element, which would refuse these too but only as an element without
            // a valid name.
            if (startsWith ("<!") || startsWith ("<?"))
                return at ("comments, processing instructions and CDATA are not part of a state");

            if (peek() != '<')
                return at ("text is not part of a state");

            if (auto problem = element (depth + 1); problem.isNotEmpty())
                return problem;
        }
    }

    const unsigned char* bytes;
    size_t size;
    size_t position = 0;
};

} // namespace

juce::String StateXmlGuard::findProblem (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0)
        return "the text is empty";

    if (! orvantis::isValidUtf8 (text, numBytes))
        return "the text is not valid UTF-8";

    // A zero byte is valid UTF-8, so it needs its own test; the scanner's peek uses 0 to mean the
    // end.
    for (size_t i = 0; i < numBytes; ++i)
        if (text[i] == 0)
            return "the text holds a zero byte";

    return Scanner (text, numBytes).document();
}
