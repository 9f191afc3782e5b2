#include "startup/Bindings.h"

#include "codec/Classes.h"
#include "debug/Classes.h"
#include "device/Classes.h"
#include "effects/Classes.h"
#include "engine/anim/Classes.h"
#include "engine/assets/Classes.h"
#include "engine/audio/Classes.h"
#include "engine/core/Classes.h"
#include "engine/device/Classes.h"
#include "engine/gui/Classes.h"
#include "engine/input/Classes.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/reflect/Classes.h"
#include "engine/render/Classes.h"
#include "engine/video/Classes.h"
#include "host/Classes.h"
#include "net/Classes.h"
#include "patch/Classes.h"
#include "res/Classes.h"
#include "script/Classes.h"
#include "startup/Classes.h"
#include "ui/Classes.h"
#include "uikit/Classes.h"
#include "uikit/draw/Classes.h"
#include "uikit/controls/Classes.h"
#include "uikit/input/Classes.h"
#include "uikit/layout/Classes.h"
#include "uikit/text/Classes.h"

namespace Holmfast {

void RegisterHostClasses() {
  // The registry runs each folder's entry once, however often this is called.
  // The engine's and the toolkit's classes come first: host classes name them
  // as bases. Several folders add operations to one class (Util, the
  // toolkit's widgets): they take their members in this order.
  auto& registry = engine::ClassRegistry::Instance();
  for (auto registrar : {
           // engine
           &engine::RegisterCoreClasses,
           &engine::RegisterAnimClasses,
           &engine::RegisterRenderClasses,
           &engine::RegisterAssetsClasses,
           &engine::RegisterInputClasses,
           &engine::RegisterAudioClasses,
           &engine::RegisterVideoClasses,
           &engine::RegisterGuiClasses,
           &engine::RegisterReflectClasses,
           // toolkit
           &uikit::RegisterUikitClasses,
           &uikit::RegisterTextClasses,
           &uikit::RegisterInputClasses,
           &uikit::RegisterLayoutClasses,
           &uikit::RegisterDrawClasses,
           &uikit::RegisterControlsClasses,
           // host
           &RegisterHostFolderClasses,
           // subsystems
           &RegisterPatchClasses,
           &RegisterScriptClasses,
           &RegisterCodecClasses,
           &RegisterNetClasses,
           &RegisterResClasses,
           &engine::RegisterDeviceClasses,  // the Java objects the device services hand out
           &RegisterDeviceClasses,
           &RegisterDebugClasses,
           &RegisterEffectsClasses,
           &RegisterUiClasses,
           // start-up
           &RegisterStartupClasses,
       })
    registry.AddRegistrar(registrar);
}

}  // namespace Holmfast
