/*
 * Scales the resident page count, statm's second field, to bytes; a failed read leaves zero.
 */
#include "host/ProcessMemory.h"

#include <unistd.h>

#include <fstream>

namespace Holmfast {

double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

}  // namespace Holmfast
