#pragma once
// The WMV reelpress is writing, read while it grows, so that the phone conversion runs beside
// reelpress instead of after it. reelpress writes into a part file beside its target (renamed
// to the target once whole): an ASF header, then data packets of one fixed size, then an
// index, and at last the header again with the sizes filled in. A reader gets the header as
// it was first written and then whole data packets only, never the index; once reelpress has
// ended well, the rest of the data, up to its end as the final header gives it. Paths are as
// the file system spells them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class WmvBeingWritten {
 public:
  // Notes the part files of the target that are there already (left by a run killed
  // outright), so that only the one the coming run makes is read. Made before reelpress
  // starts. cancel, when given, ends a waiting read.
  WmvBeingWritten(std::string target, const std::atomic<bool>* cancel);
  ~WmvBeingWritten();
  WmvBeingWritten(const WmvBeingWritten&) = delete;
  WmvBeingWritten& operator=(const WmvBeingWritten&) = delete;

  // Called once reelpress has ended (from any thread): written is true when the target is
  // whole.
  void WriterEnded(bool written);
  // Set once reelpress has ended without a whole target.
  const std::atomic<bool>& WriterFailed() const { return failed_; }

  // Up to size bytes from where the last read ended: the count; 0 at the end of the data;
  // -1 when reelpress failed, cancel was set or the file is not the WMV reelpress writes.
  // Waits while reelpress writes on. One reader at a time.
  int Read(uint8_t* buffer, int size);

 private:
  bool Look(bool ended);
  bool OpenWritten(bool ended);
  bool TakeHeader(uint64_t fileSize);
  bool TakeFinalEnd(uint64_t fileSize);
  uint64_t WholePackets(uint64_t fileSize, bool& dataEnded);
  bool ReadAt(uint64_t offset, void* buffer, size_t size) const;
  bool Stopped() const { return failed_.load() || (cancel_ != nullptr && cancel_->load()); }

  std::string target_;
  const std::atomic<bool>* cancel_;
  std::set<std::string> earlierParts_;
  int fd_ = -1;
  std::vector<uint8_t> header_;  // bytes 0 .. the first packet, as handed out
  uint32_t packetSize_ = 0;
  uint64_t ready_ = 0;  // bytes that may be handed out
  uint64_t end_ = 0;    // the end of the data, once reelpress has ended well
  uint64_t position_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> failed_{false};
};
