// PNG files of RGB pictures (frame dumps) and RGBA ones (the desktop icon):
// stored deflate blocks, no compression.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// height rows of width RGB pixels (3 bytes each, rows packed); 0 or -1.
// Nothing is written when a side is 0 or above 16,384.
int pc_png_write_rgb(std::FILE* stream, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
// The same for RGBA pixels (4 bytes each): the desktop entry's icon.
int pc_png_write_rgba(std::FILE* stream, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);

// Incremental CRC-32 (start with 0) and Adler-32 (start with 1).
std::uint32_t pc_png_crc32(std::uint32_t crc, const void* bytes, std::size_t count);
std::uint32_t pc_png_adler32(std::uint32_t adler, const void* bytes, std::size_t count);
