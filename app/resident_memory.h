// The process's resident memory, for the autoplayer's progress lines and the soak test.
#pragma once

#include <optional>

namespace dm {

// VmRSS of this process in KiB, from /proc/self/status; nothing where that cannot be read.
std::optional<long> ResidentMemoryKiB();

}  // namespace dm
