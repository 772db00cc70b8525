#pragma once
// Writing pictures as 16-bit MAT textures: RGB565, or ARGB1555 with a keyed transparent colour,
// each texture followed by its Hermite-resampled mip levels. A file is assembled whole in memory
// and saved in one piece at the end, so a failed write leaves any existing file as it was.
#include <string>
#include <vector>

#include "core/format/bytes.h"
#include "core/format/picture.h"

namespace celforge {

class Host;
struct Options;

// Levels a texture of this size carries, level 0 included: the mip setting (1 to 4) while
// automatic mipmaps are on, else 1; lowered so that level k, (width >> k) x (height >> k),
// never has a side below 1.
int mipcount(int width, int height, const Options& options);

// The 140 bytes of a single-texture MAT: header, one material record, texture header.
void writematheaders(ByteWriter& stream, int width, int height, const Options& options);
// One texture header of a multi-texture MAT.
void writetexheader(ByteWriter& stream, int width, int height, const Options& options);

// Append one level of pixels. write565 leaves the picture holding its 5-6-5 colours (16-bit);
// write1555 brings it to 24-bit and leaves its colours as they were. write1555 reads the
// transparent colour and tolerance boxes and raises their integer error before appending. A
// picture with alpha is instead made transparent where its alpha is below 128 and keeps its
// alpha (the boxes are not read), unless the options ask for the colour key over alpha.
void write565(Picture& picture, ByteWriter& stream);
void write1555(Picture& picture, ByteWriter& stream, const Options& options);
// Appends levels 1 .. mipcount - 1, each resampled from the whole picture with Hermite. In debug
// mode saves each level as "Celforge_debug_miptest<k-1>.bmp" in the current folder and reports
// the number of levels made.
void writemips(Picture& picture, ByteWriter& stream, const Options& options, Host& host);

// The picture as a single-texture MAT; the picture ends 24-bit, or 5-6-5 colours widened back to
// 24-bit in RGB565 mode with mipmaps (16-bit without them).
void writemat(Picture& picture, const std::string& FileName, const Options& options, Host& host);
// Every cel as one multi-texture MAT, in list order; picture is the working picture and ends
// holding the last cel as converted. Cels must all have the size of the first.
void writematcels(Picture& picture, const std::vector<Picture>& cels, const std::string& FileName,
                  const Options& options, Host& host);

}  // namespace celforge
