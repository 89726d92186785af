/*
 * Turns a slide-show project into a local or a packed file and back. Both kinds carry the same
 * project block; a packed file puts a 4-byte length before it and the archive of pictures and
 * sounds after it. Loading parses into a separate ProjectData and adopts that as its last step,
 * after the checks have passed. The two readers of packed files share ReadPackedFile, which leaves
 * the archive on disk; UnpackProject goes on to check the archive's table and entry names before
 * it extracts.
 */
#include "frameweaver/project/ProjectFiles.h"

#include <memory>

#include "common/ByteReader.h"
#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "common/FixedText.h"
#include "common/GeneralError.h"
#include "common/PathUtil.h"
#include "frameweaver/project/PackData.h"
#include "frameweaver/project/PackExtraction.h"
#include "frameweaver/project/PackTable.h"
#include "frameweaver/project/ProjectBlock.h"
#include "platform/ui/Ui.h"

namespace {

void ShowMessage(const std::string& text) {
  platform::CurrentUi().ShowMessage(text, platform::MessageStyle::Ok);
}

void ShowDamaged(const std::string& path, const std::string& problem) {
  ShowMessage(path + "は壊れているため開けません。\n" + problem);
}

// The duplicate message for the first pair of scenes whose files would share a stored name.
std::string DuplicateProblem(const ProjectData& project) {
  // Empty fields never match, so several scenes may lack a picture or sound. Folders don't count:
  // C:\a\x.jpg and C:\b\x.jpg are both x.jpg and collide.
  auto sameName = [](const char* a, const char* b) {
    return a[0] != '\0' && b[0] != '\0' && FileNameOf(a) == FileNameOf(b);
  };
  for (int i = 0; i < project.scene_count; ++i) {
    for (int j = i + 1; j < project.scene_count; ++j) {
      const SceneData& a = project.Scene(i);
      const SceneData& b = project.Scene(j);
      // Pictures are compared with pictures and sounds with sounds. One file used by two scenes is
      // a duplicate too, since its name equals itself.
      for (auto field : {&SceneData::image_file, &SceneData::sound_file}) {
        if (sameName(a.*field, b.*field)) {
          return FileNameOf(a.*field) + "が重複しています。[" + (a.*field) + "][" + (b.*field) + "]";
        }
      }
    }
  }
  return {};
}

// The scene's file goes into the archive and the copy keeps only its name.
template <size_t N>
bool PackSceneFile(CPackData& pack, char (&field)[N]) {
  std::string path = FixedText(field);
  if (path.empty()) return true;
  std::string name = FileNameOf(path);
  // The full path is needed to add the file, so the field is cut to the bare name only afterwards.
  if (!pack.AddFile(path, name)) return false;
  SetFixedText(field, name);
  return true;
}

// In a packed file each scene names its files bare; they must stay inside the folder.
bool HasOnlyBareNames(const ProjectData& loaded) {
  for (int i = 0; i < loaded.scene_count; ++i) {
    for (const std::string& name : {FixedText(loaded.Scene(i).image_file), FixedText(loaded.Scene(i).sound_file)}) {
      if (!name.empty() && !IsPlainFileName(name)) return false;
    }
  }
  return true;
}

// Points each named file of the scene into folder; false when the path would not fit.
template <size_t N>
bool PointIntoFolder(char (&field)[N], const std::string& folder) {
  std::string name = FixedText(field);
  if (name.empty()) return true;
  std::string path = JoinPath(folder, name);
  // One byte stays free for the terminator: a 260-byte field takes a path of at most 259 bytes. A
  // longer one is refused, not cut, because a cut path would name another file.
  if (path.size() >= N) return false;
  SetFixedText(field, path);
  return true;
}

}  // namespace

bool SaveLocalProject(const std::string& path, const ProjectData& project) {
  return WriteWholeFile(path, BuildProjectBlock(project));
}

bool LoadLocalProject(const std::string& path, ProjectData& project) {
  // The limit is the block of 256 scenes, 52 + 880 * 256 + 4 = 225336 bytes. Testing it first
  // keeps a huge file from being read into memory.
  if (GetFileSize32(path) > ProjectBlockSize(MAX_SCENES)) {
    ShowDamaged(path, "ファイルが大きすぎます。");
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  auto loaded = std::make_unique<ProjectData>();
  std::string problem;
  if (!ParseProjectBlock(bytes, *loaded, problem)) {
    ShowDamaged(path, problem);
    return false;
  }
  AdoptLoadedProject(project, *loaded);
  return true;
}

bool SavePackedProject(const std::string& path, const ProjectData& project) {
  // Must come before packing, because the archive entries are named by bare file name.
  if (std::string duplicate = DuplicateProblem(project); !duplicate.empty()) {
    ShowMessage(duplicate);
    return false;
  }
  CPackData pack;
  // Packing shortens the file fields, so it works on copies; the caller's scenes keep their full
  // paths.
  std::vector<SceneData> copies(project.scenes.begin(), project.scenes.begin() + project.scene_count);
  size_t files = 0;
  // A scene adds 0, 1 or 2 files, so the scene limit alone doesn't keep the total down: 129 scenes
  // with both give 258.
  for (const SceneData& scene : copies) files += (scene.image_file[0] != '\0') + (scene.sound_file[0] != '\0');
  if (files > CPackData::MAX_ENTRIES) {
    ShowMessage("画像とサウンドが合わせて256個を超えるため、まとめて保存できません。");
    return false;
  }
  for (SceneData& scene : copies) {
    if (!PackSceneFile(pack, scene.image_file) || !PackSceneFile(pack, scene.sound_file)) return false;
  }
  // Comes after the last AddFile and before Bytes() is taken.
  pack.Pack();

  std::vector<uint8_t> block = BuildProjectBlock(project, copies);
  ByteWriter file;
  // The length excludes its own four bytes. One scene gives a block of 936, so its archive starts
  // at byte 940.
  file.LE32(static_cast<uint32_t>(block.size()));  // L
  file.Bytes(block);
  file.Bytes(pack.Bytes());
  return WriteWholeFile(path, file.Data());
}

bool LoadPackedProject(const std::string& path, const std::string& programFolder, ProjectData& project) {
  auto folder = platform::CurrentUi().BrowseFolder(programFolder, UNPACK_FOLDER_TITLE);
  // Without a chosen folder the load ends with no message and the project unchanged.
  if (!folder) return false;
  return UnpackProject(path, *folder, project);
}

namespace {

// A packed file's head read and checked: its project (bare names) and where its archive
// lies. The archive itself stays in the file.
struct PackedFile {
  std::unique_ptr<ProjectData> project = std::make_unique<ProjectData>();
  // Counted from the start of the file; offset plus length gives the file size.
  uint64_t archiveOffset = 0;
  uint64_t archiveLength = 0;
};

bool ReadPackedFile(const std::string& path, PackedFile& packed) {
  auto fileSize = RegularFileSize(path);
  if (!fileSize) {
    ShowMessage(path);
    ShowGeneralError(GENE_CANNOT_OPEN);
    return false;
  }
  uint8_t lengthField[4];
  std::vector<uint8_t> block;
  uint32_t blockLength = 0;
  // The stated length is tested only after these four bytes were read; for a file of 3 bytes,
  // *fileSize - 4 would wrap to a huge number.
  bool inside = ReadFileRange(path, 0, lengthField);
  if (inside) {
    blockLength = ByteReader(lengthField).LE32();
    // No project block is longer than one of 256 scenes.
    inside = blockLength <= ProjectBlockSize(MAX_SCENES) && blockLength <= *fileSize - 4;
  }
  if (inside) {
    // The length is bounded by now, so a damaged length field can't ask for a huge buffer.
    block.resize(blockLength);
    inside = ReadFileRange(path, 4, block);
  }
  if (!inside) {
    ShowDamaged(path, "プロジェクト部の長さがファイルを超えています。");
    return false;
  }
  std::string problem;
  if (!ParseProjectBlock(block, *packed.project, problem)) {
    ShowDamaged(path, problem);
    return false;
  }
  if (!HasOnlyBareNames(*packed.project)) {
    ShowDamaged(path, "シーンのファイル名にフォルダが含まれています。");
    return false;
  }
  packed.archiveOffset = 4 + uint64_t{blockLength};
  // Can't wrap, since the block was found to end within the file. It is 0 when nothing follows the
  // block.
  packed.archiveLength = *fileSize - packed.archiveOffset;
  return true;
}

}  // namespace

bool ReadPackedProjectScenes(const std::string& path, ProjectData& project) {
  PackedFile packed;
  if (!ReadPackedFile(path, packed)) return false;
  // The archive's table isn't read on this path, so success says nothing about the pictures and
  // sounds.
  AdoptLoadedProject(project, *packed.project);
  return true;
}

bool UnpackProject(const std::string& path, const std::string& givenFolder, ProjectData& project) {
  // The scenes keep full paths, so that the project works from any current folder.
  auto absoluteFolder = AbsolutePath(givenFolder);
  if (!absoluteFolder) return false;
  const std::string& folder = *absoluteFolder;
  PackedFile packed;
  if (!ReadPackedFile(path, packed)) return false;
  ProjectData& loaded = *packed.project;
  for (int i = 0; i < loaded.scene_count; ++i) {
    SceneData& scene = loaded.Scene(i);
    // Changes the scratch project, so stopping halfway through the scenes leaves the caller's
    // untouched.
    if (!PointIntoFolder(scene.image_file, folder) || !PointIntoFolder(scene.sound_file, folder)) {
      ShowMessage(folder + "\nこのフォルダのパスが長すぎるため展開できません。");
      return false;
    }
  }
  // The whole archive is checked before the folder is made or anything is written.
  std::vector<PackEntryPlace> table;
  std::string problem;
  auto read = [&path, &packed](uint64_t offset, std::span<uint8_t> out) {
    // Offsets count from the archive's start. Testing offset first keeps the subtraction from
    // wrapping, and no sum can overflow: in an archive of 100 bytes, 10 bytes at 90 pass and 11
    // are refused.
    return offset <= packed.archiveLength && out.size() <= packed.archiveLength - offset &&
           ReadFileRange(path, packed.archiveOffset + offset, out);
  };
  if (!ReadPackTable(packed.archiveLength, read, table, problem)) {
    ShowDamaged(path, problem);
    return false;
  }
  // The archive carries names of its own besides those in the scenes, so each is checked against
  // the folder before the first is written.
  for (const PackEntryPlace& entry : table) {
    if (problem = PackEntryNameProblem(folder, entry.name); !problem.empty()) {
      ShowMessage(problem);
      return false;
    }
  }
  if (!ExtractPackedEntries(path, packed.archiveOffset, table, folder, problem)) {
    ShowMessage(problem);
    return false;
  }
  // Waits for the extraction, so a failed one doesn't leave the project pointing at files that
  // weren't written.
  AdoptLoadedProject(project, loaded);
  return true;
}
