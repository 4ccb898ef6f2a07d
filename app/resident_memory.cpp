/*
 * Scans the process's own status file for its resident-size line and returns the number there, or
 * nothing when it cannot be found or read.
 */
#include "resident_memory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace dm {

std::optional<long> ResidentMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Searching backwards from position 0 makes this a prefix test.
    if (line.rfind("VmRSS:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    long kib = 0;
    if (fields >> kib) return kib;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace dm
