#pragma once
// Components that only carry identifiers for the scripts and tools that
// look for them.
#include <cstdint>

#include "engine/core/Component.h"

namespace Holmfast {

// The formation editor's scene root: it survives scene changes.
class FormationEditor final : public engine::Component {
 public:
  std::int32_t scene_id = 0;

 protected:
  void Start() override;
};

class PreviewStroyLine final : public engine::Component {
 public:
  std::int32_t scene_id = 0;
  std::int32_t story_line_id = 0;
};

}  // namespace Holmfast
