// Our INI engine: reads and edits Windows initialisation files the way the
// Windows profile calls do, for the native build of the settings store.
// Only the C++ standard library; the file name is used as given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The longest value a read returns: the profile calls fill a 1024-byte
// buffer, one byte of which is the terminating zero.
constexpr std::size_t kIniMaxValue = 1023;

// Looks `key` up in `section` of the file text `content`. Section and key
// names match without regard to ASCII letter case; the first of two equal
// sections or keys wins and only the first matching section is searched.
// Lines whose first non-blank character is ";" are comments. CR LF, LF and
// CR line ends are all read. Returns the value with the blanks around it
// dropped and one outer pair of matching double or single quotes removed,
// cut at kIniMaxValue characters; nullopt when the section or key is absent.
std::optional<std::string> IniFindValue(std::string_view content, std::string_view section,
                                        std::string_view key);

// Returns `content` with `key` in `section` set to `value`, written exactly
// as given as "key=value" and CR LF:
// - an existing key keeps its line, its line end and its spelling;
// - a new key goes right after the last key of its section (or its header);
// - a new section goes at the end of the text with no blank line before
//   it, after a CR LF when the text does not end with a line break.
// Every other byte of `content` is kept.
std::string IniSetValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);

// Reads `key` of `section` from the file at `path`, like
// GetPrivateProfileStringA with a 1024-byte buffer: the value as
// IniFindValue gives it, or `defaultValue` without its trailing spaces and
// cut at kIniMaxValue characters when the file, section or key is missing.
std::string IniGetString(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view defaultValue);

// Sets `key` of `section` in the file at `path` to `value`, making the file
// when it is missing (its folder must exist). The new text replaces the
// file only once it is written out whole. Returns false when the file could
// not be read or written; the file is then left as it was.
bool IniPutString(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value);
