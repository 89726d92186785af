#pragma once
// Path helpers over code page 932 texts. "\" and "/" both separate (a "\" that is the trail
// byte of a double-byte character does not); joining uses "/".

#include <optional>
#include <string>
#include <string_view>

// The part after the last separator; the whole text when there is none.
std::string FileNameOf(std::string_view path);

// The part before the last separator ("/" for a file in the root); the current folder when
// the path has no folder part (general error 0x0100000C when that cannot be read).
std::optional<std::string> FolderOf(std::string_view path);

// Cuts at the last "."; a text without "." is returned whole.
std::string StripExtension(std::string_view path);

// The text after the last ".", with A-Z made lower case; empty when there is no ".".
std::string LowerExtension(std::string_view path);

// folder + "/" + name; no separator is added after a folder that already ends with one,
// and an empty folder leaves the name as it is.
std::string JoinPath(std::string_view folder, std::string_view name);

// A name that stays inside the folder it is joined to: not empty, no separator, not "." or "..".
bool IsPlainFileName(std::string_view name);

// The path as the file system spells it (UTF-8), and back; nothing when it cannot be converted.
std::optional<std::string> NativePath(std::string_view path);
std::optional<std::string> ProgramPath(std::string_view nativePath);

// The path from the root of the file system: a relative path is taken from the current folder
// ("." and ".." folded away). Nothing when the current folder cannot be read (general error
// 0x0100000C) or the result cannot be represented.
std::optional<std::string> AbsolutePath(std::string_view path);

// The current folder as a program path; nothing when it cannot be read or represented.
std::optional<std::string> CurrentFolder();
