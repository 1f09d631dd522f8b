/*
 * Builds a DROPFILES block in memory. It makes a zero-filled buffer sized for the header, each
 * path's UTF-16 units with a NUL, and one final NUL. Only pFiles and fWide are written,
 * little-endian; the other header fields stay zero, as do all terminators.
 */
#include "dropfiles_block.h"

namespace qov {

namespace {

// Low byte first: 20 is stored as 14 00 00 00.
void putLittleEndian32(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putChar16(std::vector<std::uint8_t> &bytes, std::size_t at, char16_t c)
{
    bytes[at] = static_cast<std::uint8_t>(c & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(c >> 8);
}

} // namespace

std::vector<std::uint8_t> buildDropFilesBlock(const std::vector<std::u16string> &paths)
{
    constexpr std::size_t kHeader = 20;
    // The extra 2 is the final NUL; one path "a" gives 20 + 2 + 4 = 26 bytes.
    std::size_t size = kHeader + 2;
    for (const auto &path : paths)
        size += 2 * path.size() + 2;
    std::vector<std::uint8_t> block(size, 0);
    putLittleEndian32(block, 0, kHeader); // pFiles
    putLittleEndian32(block, 16, 1); // fWide: the names are UTF-16
    std::size_t at = kHeader;
    for (const auto &path : paths) {
        for (char16_t c : path) {
            putChar16(block, at, c);
            at += 2;
        }
        at += 2; // its NUL (zero already)
    }
    return block;
}

} // namespace qov
