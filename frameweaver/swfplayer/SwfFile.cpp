/*
 * Reads a movie file into one uncompressed buffer and cuts it into tags. ReadSwfFile checks the
 * 8-byte prefix, fills movie.bytes by copying or through InflateBody, reads the frame size, rate
 * and count, and lets ReadTags walk the rest. Tag bodies are spans into movie.bytes, so the buffer
 * must be complete before ReadTags runs and must not be resized later. Moving a SwfFileImage keeps
 * the spans valid, but the tags of a copy still point into the first one's buffer.
 */
#include "frameweaver/swfplayer/SwfFile.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "common/ByteReader.h"

namespace {

constexpr size_t HEADER_PREFIX = 8;  // signature, version, FileLength
constexpr int MIN_VERSION = 1;
constexpr int MAX_VERSION = 10;
constexpr size_t INFLATE_STEP = size_t{1} << 20;

// Returns false so that a caller can report and leave in one statement; why may be null.
bool Fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

std::nullopt_t Refuse(std::string* why, const char* reason) {
  Fail(why, reason);
  return std::nullopt;
}

// Inflates the zlib body into out (which holds the 8 header bytes) until the declared
// length; a stream that ends early leaves a shorter movie, one that goes on is cut there.
bool InflateBody(std::span<const uint8_t> body, uint64_t declaredLength, std::vector<uint8_t>& out,
                 std::string* why) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return Fail(why, "the compressed body cannot be read");
  stream.next_in = const_cast<Bytef*>(body.data());
  stream.avail_in = static_cast<uInt>(std::min<size_t>(body.size(), UINT32_MAX));
  int status = Z_OK;
  while (out.size() < declaredLength && status == Z_OK) {
    size_t start = out.size();
    // The buffer grows by at most 1 MiB at a time, so a large declared length takes up memory only
    // as data really comes out.
    size_t step = static_cast<size_t>(std::min<uint64_t>(INFLATE_STEP, declaredLength - start));
    out.resize(start + step);
    stream.next_out = out.data() + start;
    stream.avail_out = static_cast<uInt>(step);
    status = inflate(&stream, Z_NO_FLUSH);
    // Drops the part inflate did not fill: a step of 1000 with avail_out 300 keeps 700 bytes.
    out.resize(start + step - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data stops short
  }
  inflateEnd(&stream);
  // Damage is an error only when nothing came out after the header bytes; otherwise the part
  // inflated so far is kept.
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
    if (out.size() <= HEADER_PREFIX) return Fail(why, "the compressed body is damaged");
  }
  return true;
}

// The tags from the header's end: each short or long header, its body checked against what
// remains.
void ReadTags(SwfFileImage& movie, size_t start) {
  ByteReader reader(std::span<const uint8_t>(movie.bytes).subspan(start));
  // Set first, so that each early return and running out of data leave it true; only the End tag
  // clears it.
  movie.truncated = true;
  while (reader.Remaining() >= 2) {
    uint16_t codeAndLength = reader.LE16();
    // The upper ten bits are the code, the lower six the length: 0x0043 is code 1 with 3 bytes. A
    // length of 0x3F says that the real one follows in 32 bits.
    uint16_t code = codeAndLength >> 6;
    uint32_t length = codeAndLength & 0x3F;
    if (length == 0x3F) {
      length = reader.LE32();
      if (!reader.Ok()) return;
    }
    auto body = reader.Bytes(length);
    if (!reader.Ok()) return;
    if (code == 0) {
      movie.truncated = false;
      return;
    }
    movie.tags.push_back({code, body});
  }
}

}  // namespace

std::optional<SwfFileImage> ReadSwfFile(std::span<const uint8_t> file, std::string* why) {
  ByteReader header(file);
  auto signature = header.Bytes(3);
  uint8_t version = header.U8();
  uint32_t declaredLength = header.LE32();
  // The three reads are checked together here, before signature is indexed.
  if (!header.Ok()) return Refuse(why, "the file is too short for a Flash movie");
  bool compressed = signature[0] == 'C';
  if ((signature[0] != 'F' && !compressed) || signature[1] != 'W' || signature[2] != 'S') {
    if (signature[0] == 'Z' && signature[1] == 'W' && signature[2] == 'S') {
      return Refuse(why, "LZMA-compressed movies (ZWS) are not supported");
    }
    return Refuse(why, "not a Flash movie (no FWS or CWS signature)");
  }
  if (version < MIN_VERSION || version > MAX_VERSION) {
    return Refuse(why, "the movie's version is outside 1 to 10");
  }
  // Checked before any memory is taken, and it also bounds InflateBody, which stops at the
  // declared length.
  if (declaredLength > MAX_SWF_BYTES) return Refuse(why, "the movie declares more than 256 MiB");

  SwfFileImage movie;
  try {
    if (compressed) {
      movie.bytes.assign(file.begin(), file.begin() + HEADER_PREFIX);
      // A declared length below 8 is raised to 8; then nothing is inflated and the header read
      // below fails.
      if (!InflateBody(file.subspan(HEADER_PREFIX), std::max<uint64_t>(declaredLength, HEADER_PREFIX), movie.bytes,
                       why)) {
        return std::nullopt;
      }
    } else {
      // A length that claims less than the file holds ends the movie there; trailing bytes
      // are not the movie's.
      size_t length = declaredLength >= HEADER_PREFIX ? std::min<size_t>(declaredLength, file.size()) : file.size();
      movie.bytes.assign(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
    }
  } catch (const std::bad_alloc&) {
    return Refuse(why, "not enough memory for the movie");
  }

  SwfBitReader bits(std::span<const uint8_t>(movie.bytes).subspan(HEADER_PREFIX));
  movie.version = version;
  movie.frameSize = ReadRect(bits);
  uint16_t rate = bits.U16();
  // The rate is 8.8 fixed point: 0x1E00 is 7680 / 256 = 30 frames per second.
  movie.frameRate = rate / 256.0;
  movie.declaredFrameCount = bits.U16();
  if (!bits.Ok()) return Refuse(why, "the movie's header is cut short");
  // The frame rectangle varies in size, so the start of the tags is known only now; BytePosition
  // counts from after the prefix.
  ReadTags(movie, HEADER_PREFIX + bits.BytePosition());
  return movie;
}
