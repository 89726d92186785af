#pragma once
// Turns a scene's MP3 into the phone sound file a phone Flash movie embeds: MFi for docomo,
// SMAF for au and SoftBank.

#include <atomic>
#include <string>

#include "frameweaver/project/FrameweaverSettings.h"

enum class PhoneSoundTarget { Mfi, Smaf };

// The decoded sound's work file in the work folder of ConvertSceneSound.
constexpr const char* PHONE_SOUND_WORK_FILE = "phone_sound.wav";

// Decodes soundFile with the MP3 tool of the settings block into PHONE_SOUND_WORK_FILE in
// workFolder (made when missing; the file is removed again however the conversion ends),
// prepares it and writes outputPath. True when outputPath was written; failures have been
// shown to the user. cancel, when given, stops the MP3 tool.
bool ConvertSceneSound(const std::string& outputPath, const std::string& soundFile,
                       PhoneSoundTarget target, const std::string& workFolder,
                       FrameweaverSettings& settings, const std::atomic<bool>* cancel = nullptr);

// The steps after decoding: reads wavPath, prepares it for the phones and writes outputPath
// (MFi with its title from outputPath's name; SMAF to outputPath with ".mmf" as its
// extension). True when the file was written; failures have been shown to the user.
bool ConvertWavToPhoneSound(const std::string& wavPath, const std::string& outputPath,
                            PhoneSoundTarget target);
