// Our INI engine: reads and edits the text of Windows initialisation files
// the way the Windows profile calls do, for the native build of the settings
// store. Text in, text out: reading and writing the files themselves is the
// POSIX profile store's work (shared/posix/profilestore_posix.cpp).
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

// Looks `key` up in `section` of the file text `content` like
// GetPrivateProfileStringA with a 1024-byte buffer: the value as
// IniFindValue gives it, or `defaultValue` without its trailing spaces and
// cut at kIniMaxValue characters when the section or key is missing (a
// missing file reads as an empty text).
std::string IniGetValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view defaultValue);
