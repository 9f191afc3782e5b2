#pragma once
// The process's resident memory, as load tools on both sides of a
// connection read it (Linux: /proc/self/statm; 0 where it cannot be read).
namespace Holmfast {

double ResidentBytes();

}  // namespace Holmfast
