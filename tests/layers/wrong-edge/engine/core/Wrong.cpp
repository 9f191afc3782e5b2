// The scene model reaching up into the renderer: the include check must refuse it.
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
