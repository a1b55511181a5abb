#include "platform/Utf8.h"

#include <cstdint>

namespace orvantis
{
namespace
{
/** How many continuation bytes follow `lead`, with its payload bits; -1 for no lead byte. */
int continuationBytesOf (unsigned char lead, std::uint32_t& initial) noexcept
{
    if (lead < 0x80) { initial = lead; return 0; }
    if (lead >= 0xc2 && lead <= 0xdf) { initial = lead & 0x1fu; return 1; }
    if (lead >= 0xe0 && lead <= 0xef) { initial = lead & 0x0fu; return 2; }
    if (lead >= 0xf0 && lead <= 0xf4) { initial = lead & 0x07u; return 3; }
    return -1;
}
} // namespace

bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    static constexpr std::uint32_t smallestOf[] = { 0, 0x80, 0x800, 0x10000 };

    for (size_t i = 0; i < numBytes;)
    {
        std::uint32_t code = 0;
        const auto extra = continuationBytesOf (bytes[i], code);

        if (extra < 0 || numBytes - i <= (size_t) extra)
            return false; // not a lead byte, or a character cut short by the end

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + (size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }

        if (code < smallestOf[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}
} // namespace orvantis
