/*
 * Mixes the running sounds into a small ring of device buffers. Start adds a voice and, if none
 * was running, fills and queues the buffers; from then on each done notice brings a buffer to
 * BufferDone, which refills and queues it while voices remain. When the last voice ends the chain
 * stops by itself, and the next Start sets it going again. Voices and slots are shared by all
 * these calls without a lock, so they must stay on one thread.
 */
#include "frameweaver/swfplayer/SwfSoundMixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t CHANNELS = 2;
constexpr uint32_t BYTES_PER_FRAME = CHANNELS * 2;
constexpr double SWF_POINT_RATE = 44100;  // StartSound's in and out points count 44.1 kHz samples

platform::WaveOutFormat OutputFormat() {
  platform::WaveOutFormat format;
  format.channels = CHANNELS;
  format.sample_rate = SwfSoundMixer::SAMPLE_RATE;
  format.bits_per_sample = 16;
  format.block_align = BYTES_PER_FRAME;
  format.byte_rate = SwfSoundMixer::SAMPLE_RATE * BYTES_PER_FRAME;
  return format;
}

}  // namespace

SwfSoundMixer::SwfSoundMixer(NoticeWrapper notices, platform::WaveOutDriver& driver)
    : notices_(std::move(notices)), driver_(driver) {}

// Reset makes the device give its buffers back, so they can be unprepared before it closes. This
// must happen here, because slots_ is declared after device_ and its memory is freed first.
SwfSoundMixer::~SwfSoundMixer() {
  if (!device_) return;
  device_->Reset();
  for (auto& slot : slots_) device_->Unprepare(slot->header);
  device_->Close();
}

bool SwfSoundMixer::EnsureDevice() {
  if (device_) return true;
  // One failure is final: later sounds do not try the device again.
  if (deviceFailed_) return false;
  platform::WaveOutFormat format = OutputFormat();
  auto onDone = notices_([this](platform::WaveOutBuffer* buffer) { BufferDone(buffer); });
  if (driver_.QueryFormat(platform::WAVE_MAPPER, format) != platform::WaveOutResult::Ok ||
      driver_.Open(platform::WAVE_MAPPER, format, onDone, device_) != platform::WaveOutResult::Ok) {
    device_.reset();
    deviceFailed_ = true;
    return false;
  }
  for (int i = 0; i < BUFFER_COUNT; ++i) {
    // The device keeps the header's address while a buffer is queued, so each slot is allocated on
    // its own and stays put as slots_ grows. The index in user leads a notice back to its slot.
    auto slot = std::make_unique<Slot>();
    slot->bytes.resize(FRAMES_PER_BUFFER * BYTES_PER_FRAME);
    slot->header.data = slot->bytes.data();
    slot->header.length = static_cast<uint32_t>(slot->bytes.size());
    slot->header.user = static_cast<uintptr_t>(i);
    slots_.push_back(std::move(slot));
  }
  return true;
}

void SwfSoundMixer::Start(int32_t key, std::shared_ptr<const PcmSound> sound, const SwfStartSound& info) {
  if (info.stop) {
    // Buffers already queued still play what was mixed into them.
    std::erase_if(voices_, [key](const Voice& v) { return v.key == key; });
    return;
  }
  if (!sound || sound->sampleRate <= 0 || sound->FrameCount() == 0) return;
  if (info.noMultiple && std::any_of(voices_.begin(), voices_.end(), [key](const Voice& v) { return v.key == key; })) {
    return;
  }
  if (!EnsureDevice()) return;
  // Points are converted to the sound's own frames: an in point of 44100 in a 22050 Hz sound is
  // frame 22050.
  double scale = sound->sampleRate / SWF_POINT_RATE;
  int64_t begin = info.inPoint ? std::min<int64_t>(static_cast<int64_t>(*info.inPoint * scale), sound->FrameCount()) : 0;
  int64_t end = info.outPoint ? std::min<int64_t>(static_cast<int64_t>(*info.outPoint * scale), sound->FrameCount())
                              : sound->FrameCount();
  if (end <= begin) return;
  // Read before the voice is added. If others are playing, the new voice simply joins the next
  // buffer mixed.
  bool wasIdle = voices_.empty();
  // loops counts all plays, loopsLeft those after the first: 0 and 1 both give 0, and 3 gives 2.
  voices_.push_back({key, std::move(sound), static_cast<double>(begin), end, begin, std::max<int>(info.loops, 1) - 1});
  if (wasIdle) {
    // Nothing queued is worth keeping: the new sound starts with the next buffer played.
    device_->Reset();
    for (auto& slot : slots_) {
      // A buffer the device still holds must not be written to; its done notice will refill it.
      if (slot->header.flags & platform::WHDR_INQUEUE) continue;
      if (slot->queued) device_->Unprepare(slot->header);
      slot->queued = false;
      Queue(slot->header);
    }
  }
}

void SwfSoundMixer::StopAll() {
  voices_.clear();
  if (device_) device_->Reset();  // the notices that follow find nothing to play
}

void SwfSoundMixer::BufferDone(platform::WaveOutBuffer* buffer) {
  if (!device_ || buffer == nullptr || buffer->user >= slots_.size()) return;
  Slot& slot = *slots_[buffer->user];
  // A notice of a reset that arrives after the buffer was queued again is old news.
  if (&slot.header != buffer || !slot.queued || (buffer->flags & platform::WHDR_INQUEUE)) return;
  slot.queued = false;
  device_->Unprepare(*buffer);
  if (!voices_.empty()) Queue(*buffer);
}

// The buffer must be out of the device's hands and unprepared. On failure queued stays false,
// though the voices have already moved on by one buffer.
void SwfSoundMixer::Queue(platform::WaveOutBuffer& buffer) {
  MixInto(buffer);
  buffer.flags = 0;
  if (device_->Prepare(buffer) != platform::WaveOutResult::Ok || device_->Write(buffer) != platform::WaveOutResult::Ok) {
    device_->Unprepare(buffer);
    return;
  }
  slots_[buffer.user]->queued = true;
}

void SwfSoundMixer::MixInto(platform::WaveOutBuffer& buffer) {
  // Sums are kept in 32 bits and clamped at the end: two voices at 30000 give 60000, stored as
  // 32767.
  std::vector<int32_t> mix(FRAMES_PER_BUFFER * CHANNELS, 0);
  for (Voice& voice : voices_) {
    const PcmSound& sound = *voice.sound;
    // A 22050 Hz sound steps by 0.5, so every second output frame lies halfway between two of its
    // frames.
    const double step = static_cast<double>(sound.sampleRate) / SAMPLE_RATE;
    for (uint32_t i = 0; i < FRAMES_PER_BUFFER; ++i) {
      if (voice.position >= static_cast<double>(voice.end)) {
        // The rest of the buffer stays silent for this voice.
        if (voice.loopsLeft <= 0) break;
        --voice.loopsLeft;
        voice.position = static_cast<double>(voice.begin);
      }
      // Linear between the two nearest frames of the sound.
      int64_t at = static_cast<int64_t>(voice.position);
      double fraction = voice.position - static_cast<double>(at);
      // The last frame is blended with itself, so nothing at or past end is read.
      int64_t next = std::min(at + 1, voice.end - 1);
      for (uint32_t c = 0; c < CHANNELS; ++c) {
        // Mono feeds both sides; of more than two channels the first two are used.
        uint32_t from = sound.channels == 1 ? 0 : std::min<uint32_t>(c, static_cast<uint32_t>(sound.channels) - 1);
        double a = sound.samples[static_cast<size_t>(at * sound.channels + from)];
        double b = sound.samples[static_cast<size_t>(next * sound.channels + from)];
        mix[i * CHANNELS + c] += static_cast<int32_t>(std::lround(a + (b - a) * fraction));
      }
      voice.position += step;
    }
  }
  // Finished voices must go, or Start would never find the mixer idle and BufferDone would queue
  // silence for ever.
  std::erase_if(voices_, [](const Voice& v) { return v.position >= static_cast<double>(v.end) && v.loopsLeft <= 0; });
  for (size_t i = 0; i < mix.size(); ++i) {
    int16_t sample = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
    // Low byte first: -2 is stored as FE FF.
    buffer.data[i * 2] = static_cast<uint8_t>(sample);
    buffer.data[i * 2 + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
  }
}
