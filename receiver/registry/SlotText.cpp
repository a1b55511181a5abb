/*
 * Moves text between a juce::String and a fixed-size array of atomic chars that ends at its first
 * zero byte. Writing cuts at a byte count, so the last character may be stored in part; reading
 * copies the stored bytes out and lets the UTF-8 check drop such a remnant. Each byte is loaded or
 * stored on its own with relaxed order, so a reader that overlaps a writer can see a mix of old
 * and new text. The comparison works on the stored bytes and builds no String.
 */
#include "receiver/registry/SlotText.h"

namespace SlotText
{
namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The bound is tested before the load, so a field without a zero byte counts as full and is not
// read past its end.
std::size_t storedLength (const std::atomic<char>* field, std::size_t fieldSize) noexcept
{
    std::size_t length = 0;
    while (length < fieldSize && field[length].load (std::memory_order_relaxed) != 0)
        ++length;
    return length;
}

/** The length of the valid UTF-8 sequence that starts at `bytes`, or 0 when it is not one. */
std::size_t validSequenceLength (const unsigned char* bytes, std::size_t available) noexcept
{
    const auto lead = bytes[0];
    std::size_t length = 0;
    juce::uint32 minimum = 0, value = 0;

    if (lead < 0x80)
        return 1;
    // The lead byte's high bits give the length and its low bits the first part of the value;
    // `minimum` is the smallest code point that needs that length.
    if ((lead & 0xe0) == 0xc0)
        length = 2, minimum = 0x80, value = lead & 0x1fu;
    else if ((lead & 0xf0) == 0xe0)
        length = 3, minimum = 0x800, value = lead & 0x0fu;
    else if ((lead & 0xf8) == 0xf0)
        length = 4, minimum = 0x10000, value = lead & 0x07u;
    else
        return 0;

    if (length > available)
        return 0;

    for (std::size_t i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (bytes[i] & 0x3fu);
    }

    const bool surrogate = value >= 0xd800 && value <= 0xdfff;
    // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, which is accepted with length 2; C0 80 gives 0,
    // below the minimum 0x80, and is refused as overlong.
    return value >= minimum && value <= 0x10ffff && ! surrogate ? length : 0;
}
} // namespace

void write (std::atomic<char>* field, std::size_t fieldSize, const juce::String& text) noexcept
{
    if (fieldSize == 0)
        return;

    const auto* bytes = text.toRawUTF8();
    // One byte stays free for the zero. In a field of 4, "abé" (61 62 C3 A9) keeps 61 62 C3, and
    // `read` later returns "ab".
    const auto length = juce::jmin (text.getNumBytesAsUTF8(), fieldSize - 1);

    for (std::size_t i = 0; i < fieldSize; ++i)
        field[i].store (i < length ? bytes[i] : 0, std::memory_order_relaxed);
}

void clear (std::atomic<char>* field, std::size_t fieldSize) noexcept
{
    for (std::size_t i = 0; i < fieldSize; ++i)
        field[i].store (0, std::memory_order_relaxed);
}

juce::String decodeUtf8 (const char* bytes, std::size_t length)
{
    const auto* raw = reinterpret_cast<const unsigned char*> (bytes);
    juce::MemoryOutputStream valid;

    for (std::size_t i = 0; i < length;)
    {
        const auto sequence = validSequenceLength (raw + i, length - i);

        // Skipping one byte rather than the length the lead byte promised keeps a good character
        // that follows: C3 41 yields "A".
        if (sequence == 0)
        {
            ++i; // a stray byte, or a character cut at the end
            continue;
        }

        valid.write (raw + i, sequence);
        i += sequence;
    }

    return juce::String::fromUTF8 (static_cast<const char*> (valid.getData()), (int) valid.getDataSize());
}

juce::String read (const std::atomic<char>* field, std::size_t fieldSize)
{
    const auto length = storedLength (field, fieldSize);
    juce::HeapBlock<char> raw (length + 1);

    for (std::size_t i = 0; i < length; ++i)
        raw[i] = field[i].load (std::memory_order_relaxed);

    return decodeUtf8 (raw, length);
}

bool equalsTrimmed (const std::atomic<char>* field, std::size_t fieldSize, const char* utf8, std::size_t length) noexcept
{
    auto end = storedLength (field, fieldSize);
    std::size_t start = 0;

    while (start < end && isBlank (field[start].load (std::memory_order_relaxed)))
        ++start;
    while (end > start && isBlank (field[end - 1].load (std::memory_order_relaxed)))
        --end;

    // A blank or empty field ends with start == end and so matches only length 0. `utf8` itself is
    // not trimmed: given with outer blanks, it does not match.
    if (end - start != length)
        return false;

    for (std::size_t i = 0; i < length; ++i)
        if (field[start + i].load (std::memory_order_relaxed) != utf8[i])
            return false;

    return true;
}
} // namespace SlotText
