#include "frameweaver/output/WmvBeingWritten.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "frameweaver/output/PartFileNames.h"

namespace {

using namespace std::chrono_literals;

// The object GUIDs of ASF as they lie in the file.
constexpr uint8_t HEADER_OBJECT[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t DATA_OBJECT[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                     0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uint8_t FILE_PROPERTIES_OBJECT[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr size_t OBJECT_PREFIX = 24;         // GUID and 64-bit size
constexpr size_t HEADER_OBJECT_FIXED = 30;   // the prefix, object count and two reserved bytes
constexpr size_t DATA_OBJECT_FIXED = 50;     // the prefix, file ID, packet count, reserved
constexpr size_t MIN_PACKET_OFFSET = 92;     // in the file properties object
constexpr size_t FILE_PROPERTIES_SIZE = 104;
constexpr uint64_t MAX_HEADER = 1 << 20;
constexpr uint32_t MIN_PACKET = 32;
constexpr uint32_t MAX_PACKET = 1 << 20;
// Every data packet reelpress writes starts so (error correction data present); its index,
// which follows the packets, does not.
constexpr uint8_t PACKET_START = 0x82;
// How long a read waits before it looks at the file again.
constexpr auto LOOK_AGAIN = 4ms;

uint64_t Le64(const uint8_t* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

uint32_t Le32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool IsObject(const uint8_t* at, const uint8_t (&guid)[16]) { return std::memcmp(at, guid, 16) == 0; }

// The packet size the file properties of a header give, or 0 when they give none.
uint32_t PacketSizeOf(const std::vector<uint8_t>& header, uint64_t headerSize) {
  for (uint64_t at = HEADER_OBJECT_FIXED; at + OBJECT_PREFIX <= headerSize;) {
    uint64_t size = Le64(&header[at + 16]);
    if (size < OBJECT_PREFIX || size > headerSize - at) return 0;
    if (IsObject(&header[at], FILE_PROPERTIES_OBJECT)) {
      if (size < FILE_PROPERTIES_SIZE) return 0;
      uint32_t least = Le32(&header[at + MIN_PACKET_OFFSET]), most = Le32(&header[at + MIN_PACKET_OFFSET + 4]);
      return least == most && least >= MIN_PACKET && least <= MAX_PACKET ? least : 0;
    }
    at += size;
  }
  return 0;
}

}  // namespace

WmvBeingWritten::WmvBeingWritten(std::string target, const std::atomic<bool>* cancel)
    : target_(std::move(target)), cancel_(cancel) {
  for (const auto& part : PartFilesOf(target_)) earlierParts_.insert(part.filename().string());
}

WmvBeingWritten::~WmvBeingWritten() {
  if (fd_ >= 0) ::close(fd_);
}

void WmvBeingWritten::WriterEnded(bool written) {
  {
    std::lock_guard lock(mutex_);
    failed_.store(!written);
    ended_.store(true);
  }
  changed_.notify_all();
}

int WmvBeingWritten::Read(uint8_t* buffer, int size) {
  for (;;) {
    if (size <= 0) return 0;
    if (position_ < ready_) {
      size_t count = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size), ready_ - position_));
      if (position_ < header_.size()) {
        count = std::min<size_t>(count, header_.size() - position_);
        std::memcpy(buffer, header_.data() + position_, count);
      } else if (!ReadAt(position_, buffer, count)) {
        return -1;
      }
      position_ += count;
      return static_cast<int>(count);
    }
    if (end_ != 0) return 0;
    bool ended = ended_.load();
    if (Stopped() || !Look(ended)) return -1;
    if (position_ < ready_ || end_ != 0) continue;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, LOOK_AGAIN, [this] { return ended_.load(); });
  }
}

// Finds the file and moves ready_ on to what may be handed out now. False when the file is
// not what reelpress writes, or is gone although reelpress ended well.
bool WmvBeingWritten::Look(bool ended) {
  if (fd_ < 0 && !OpenWritten(ended)) return !ended;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return false;
  auto fileSize = static_cast<uint64_t>(info.st_size);
  if (ended) return TakeFinalEnd(fileSize);
  if (header_.empty()) return TakeHeader(fileSize);
  bool dataEnded = false;
  ready_ = WholePackets(fileSize, dataEnded);
  return true;
}

// The target once reelpress has ended well; before, the part file it made, once it is there.
bool WmvBeingWritten::OpenWritten(bool ended) {
  if (ended) {
    fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
  }
  for (const auto& part : PartFilesOf(target_)) {
    if (earlierParts_.count(part.filename().string()) != 0) continue;
    // Gone (renamed to the target) meanwhile: reelpress is about to end, and the next look
    // opens the target.
    fd_ = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) return true;
  }
  return false;
}

// The header as reelpress first wrote it, once it and the data object's head are there and
// reelpress has not yet begun to write them again: the packets are looked at after the
// header is read, and only while none of them is the index has the header not been rewritten.
bool WmvBeingWritten::TakeHeader(uint64_t fileSize) {
  uint8_t head[OBJECT_PREFIX];
  if (fileSize < OBJECT_PREFIX) return true;
  if (!ReadAt(0, head, sizeof head) || !IsObject(head, HEADER_OBJECT)) return false;
  uint64_t headerSize = Le64(head + 16);
  if (headerSize < HEADER_OBJECT_FIXED || headerSize > MAX_HEADER) return false;
  if (fileSize < headerSize + DATA_OBJECT_FIXED) return true;
  std::vector<uint8_t> header(headerSize + DATA_OBJECT_FIXED);
  if (!ReadAt(0, header.data(), header.size()) || !IsObject(&header[headerSize], DATA_OBJECT)) return false;
  uint32_t packetSize = PacketSizeOf(header, headerSize);
  if (packetSize == 0) return false;

  struct stat info {};
  if (::fstat(fd_, &info) != 0) return false;
  header_ = std::move(header);
  packetSize_ = packetSize;
  bool dataEnded = false;
  uint64_t whole = WholePackets(static_cast<uint64_t>(info.st_size), dataEnded);
  if (dataEnded) {
    header_.clear();  // maybe half rewritten: the final one is read once reelpress has ended
    return true;
  }
  ready_ = whole;
  return true;
}

// The end of the data as the final header gives it; the header handed out before has the
// same length, since reelpress rewrites it in place.
bool WmvBeingWritten::TakeFinalEnd(uint64_t fileSize) {
  uint8_t head[OBJECT_PREFIX], data[OBJECT_PREFIX];
  if (fileSize < OBJECT_PREFIX || !ReadAt(0, head, sizeof head) || !IsObject(head, HEADER_OBJECT)) return false;
  uint64_t headerSize = Le64(head + 16);
  if (headerSize < HEADER_OBJECT_FIXED || headerSize > MAX_HEADER || fileSize < headerSize + OBJECT_PREFIX) return false;
  if (!ReadAt(headerSize, data, sizeof data) || !IsObject(data, DATA_OBJECT)) return false;
  uint64_t dataSize = Le64(data + 16);
  if (dataSize < DATA_OBJECT_FIXED || dataSize > fileSize - headerSize) return false;
  if (!header_.empty() && header_.size() != headerSize + DATA_OBJECT_FIXED) return false;
  uint64_t end = headerSize + dataSize;
  if (end < ready_) return false;
  ready_ = end_ = end;
  return true;
}

// The end of the whole data packets from the first packet on that the file holds now.
// dataEnded is set when a packet's place holds something else (the index).
uint64_t WmvBeingWritten::WholePackets(uint64_t fileSize, bool& dataEnded) {
  uint64_t first = header_.size();
  uint64_t at = std::max(ready_, first);
  while (at < fileSize) {
    uint8_t mark = 0;
    if (!ReadAt(at, &mark, 1) || mark != PACKET_START) {
      dataEnded = true;
      break;
    }
    if (fileSize - at < packetSize_) break;  // still being written
    at += packetSize_;
  }
  return at;
}

bool WmvBeingWritten::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    offset += static_cast<uint64_t>(got);
    size -= static_cast<size_t>(got);
  }
  return true;
}
