#include "engine/io/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  void* data = MAP_FAILED;
  if (::fstat(fd, &status) == 0 && status.st_size > 0)
    data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (data == MAP_FAILED) return nullptr;
  // Read where asked, not ahead: the pages around a read are rarely the next ones wanted.
  ::madvise(data, static_cast<std::size_t>(status.st_size), MADV_RANDOM);
  return std::unique_ptr<MappedFile>(new MappedFile(data, static_cast<std::size_t>(status.st_size)));
}

MappedFile::~MappedFile() { ::munmap(data_, size_); }

}  // namespace engine
