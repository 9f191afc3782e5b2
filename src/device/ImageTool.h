#pragma once
// Whether an image file is completely written: a PNG whose last chunk is the
// empty IEND, or a JFIF JPEG that ends with its end marker. A screenshot the
// system is still writing reads as not ready.
#include <string>

namespace Holmfast {

class ImageTool {
 public:
  // False for a missing file (silently), another format, or a file cut short;
  // errors other than a missing file are logged.
  static bool CheckImageReadyOk(const std::string& imagePath);
};

}  // namespace Holmfast
