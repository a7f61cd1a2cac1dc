// The POSIX back end's one mapping from errno values to the file layer's
// codes (the Windows codes of the same conditions), declared for its tests.
#pragma once

#include <string>

// `path` tells a missing file (2) from a missing folder (3); `creating`
// says the name was being made, so a missing name means a missing folder.
int FileErrorFromErrno(int err, const std::string& path, bool creating);
