#include "startup/Bindings.h"

#include "codec/Chlxor_lua.h"
#include "debug/DrawFps_lua.h"
#include "debug/ProfilerLog_lua.h"
#include "device/BuglyUtil_lua.h"
#include "device/DeviceID_lua.h"
#include "device/ImageTool_lua.h"
#include "device/JavaHelper_lua.h"
#include "device/QUON_US_SDK_lua.h"
#include "device/ScreenShotManager_lua.h"
#include "device/SdkTools_lua.h"
#include "device/UtilDevice_lua.h"
#include "device/Util_System_lua.h"
#include "effects/Afterimages_lua.h"
#include "effects/AnimationHooks_lua.h"
#include "effects/Flash_lua.h"
#include "effects/ImageEffectBase_lua.h"
#include "effects/ImageEffects_lua.h"
#include "effects/LightingChain_lua.h"
#include "effects/ModelHelper_lua.h"
#include "effects/SceneMarkers_lua.h"
#include "effects/SceneMotion_lua.h"
#include "effects/VideoPlay_lua.h"
#include "engine/anim/AnimationClip_lua.h"
#include "engine/anim/Animation_lua.h"
#include "engine/anim/AnimatorController_lua.h"
#include "engine/anim/Animator_lua.h"
#include "engine/anim/Model_lua.h"
#include "engine/assets/AssetBundleManifest_lua.h"
#include "engine/assets/AssetBundle_lua.h"
#include "engine/assets/TextAsset_lua.h"
#include "engine/audio/AudioClip_lua.h"
#include "engine/audio/AudioSource_lua.h"
#include "engine/core/Application_lua.h"
#include "engine/core/Component_lua.h"
#include "engine/core/Engine_lua.h"
#include "engine/core/GameObject_lua.h"
#include "engine/core/LayerMask_lua.h"
#include "engine/core/Math_lua.h"
#include "engine/core/RenderMath_lua.h"
#include "engine/device/JavaBridge_lua.h"
#include "engine/input/Input_lua.h"
#include "engine/reflect/ClassInfo_lua.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Camera_lua.h"
#include "engine/render/LineRenderer_lua.h"
#include "engine/render/Material_lua.h"
#include "engine/render/ParticleSystem_lua.h"
#include "engine/render/RenderTexture_lua.h"
#include "engine/render/Renderer_lua.h"
#include "engine/render/Shader_lua.h"
#include "engine/render/SkinnedMeshRenderer_lua.h"
#include "engine/render/Texture2D_lua.h"
#include "engine/render/Texture_lua.h"
#include "engine/render/TrailRenderer_lua.h"
#include "engine/video/VideoPlayer_lua.h"
#include "engine/video/VideoTexture_lua.h"
#include "host/AppConst_lua.h"
#include "host/ThreadMgr_lua.h"
#include "host/UtilPlatform_lua.h"
#include "host/UtilScreen_lua.h"
#include "net/ByteBuffer_lua.h"
#include "net/NetworkManager_lua.h"
#include "patch/BuildVersionCfg_lua.h"
#include "patch/DownLoadMgr_lua.h"
#include "patch/GameBuildCfg_lua.h"
#include "patch/GlobalPath_lua.h"
#include "patch/UtilMd5_lua.h"
#include "patch/VersionCfg_lua.h"
#include "patch/ZipInterface_lua.h"
#include "res/ResourceManager_lua.h"
#include "res/UtilRes_lua.h"
#include "script/GameTimer_lua.h"
#include "script/LuaManager_lua.h"
#include "script/UtilBridge_lua.h"
#include "script/UtilGeneral_lua.h"
#include "script/UtilHttp_lua.h"
#include "script/UtilInvoke_lua.h"
#include "startup/GameManager_lua.h"
#include "startup/LuaHelper_lua.h"
#include "ui/BindRenderQueueToWidget_lua.h"
#include "ui/CircleTrack_lua.h"
#include "ui/CustomUIGrid_lua.h"
#include "ui/DragCircleTrack_lua.h"
#include "ui/EventHandlers_lua.h"
#include "ui/MyUIDragDropItem_lua.h"
#include "ui/TouchLoading_lua.h"
#include "ui/UIInvisibleWidget_lua.h"
#include "ui/UIMoveSelectBox_lua.h"
#include "ui/UtilColors_lua.h"
#include "ui/UtilEffects_lua.h"
#include "ui/UtilExpression_lua.h"
#include "ui/WidgetHandlers_lua.h"
#include "uikit/Font_lua.h"
#include "uikit/UIAtlas_lua.h"
#include "uikit/UIButton_lua.h"
#include "uikit/UICamera_lua.h"
#include "uikit/UICollider_lua.h"
#include "uikit/UIDragDropItem_lua.h"
#include "uikit/UIDrawCall_lua.h"
#include "uikit/UIEventListener_lua.h"
#include "uikit/UIGrid_lua.h"
#include "uikit/UILabel_lua.h"
#include "uikit/UIPanel_lua.h"
#include "uikit/UIRoot_lua.h"
#include "uikit/UIScrollView_lua.h"
#include "uikit/UISprite_lua.h"
#include "uikit/UITable_lua.h"
#include "uikit/UITexture_lua.h"
#include "uikit/UITweener_lua.h"
#include "uikit/UIWidget_lua.h"

namespace Holmfast {

void RegisterHostClasses() {
  // The registry runs each registrar once, however often this is called.
  // The engine's and the toolkit's classes come first: host classes name them as bases.
  auto& registry = engine::ClassRegistry::Instance();
  for (auto registrar : {
           // engine
           &engine::RegisterMath,
           &engine::RegisterRenderMath,
           &engine::RegisterGameObject,
           &engine::RegisterComponent,
           &engine::RegisterAnimatorController,
           &engine::RegisterAnimator,
           &engine::RegisterTexture,
           &engine::RegisterTexture2D,
           &engine::RegisterTextAsset,
           &engine::RegisterAssetBundle,
           &engine::RegisterAssetBundleManifest,
           &engine::RegisterShader,
           &engine::RegisterMaterial,
           &engine::RegisterRenderTexture,
           &engine::RegisterCamera,
           &engine::RegisterRenderer,
           &engine::RegisterSkinnedMeshRenderer,
           &engine::RegisterLineRenderer,
           &engine::RegisterTrailRenderer,
           &engine::RegisterParticleSystem,
           &engine::RegisterAnimationClip,
           &engine::RegisterAnimation,
           &engine::RegisterApplication,
           &engine::RegisterTime,
           &engine::RegisterInput,
           &engine::RegisterLayerMask,
           &engine::RegisterAudioClip,
           &engine::RegisterAudioSource,
           &engine::RegisterVideoTexture,
           &engine::RegisterVideoPlayer,
           &engine::RegisterModel,
           &engine::RegisterClassInfo,
           // toolkit
           &uikit::RegisterUIWidget,
           &uikit::RegisterFont,
           &uikit::RegisterUILabel,
           &uikit::RegisterUIAtlas,
           &uikit::RegisterUISprite,
           &uikit::RegisterUITexture,
           &uikit::RegisterUIRoot,
           &uikit::RegisterUIDrawCall,
           &uikit::RegisterUIPanel,
           &uikit::RegisterUICamera,
           &uikit::RegisterUICollider,
           &uikit::RegisterUIEventListener,
           &uikit::RegisterUIButton,
           &uikit::RegisterUITweener,
           &uikit::RegisterUIGrid,
           &uikit::RegisterUITable,
           &uikit::RegisterUIScrollView,
           &uikit::RegisterUIDragDropItem,
           // host
           &RegisterUtilPlatform,
           &RegisterUtilScreen,
           &RegisterAppConst,
           &RegisterThreadMgr,
           // subsystems
           &RegisterVersionCfg,
           &RegisterBuildVersionCfg,
           &RegisterGameBuildCfg,
           &RegisterGlobalPath,
           &RegisterUtilMd5,
           &RegisterDownLoadMgr,
           &RegisterZipInterface,
           &RegisterLuaManager,
           &RegisterChlxor,
           &RegisterUtilBridge,
           &RegisterUtilInvoke,
           &RegisterUtilHttp,
           &RegisterUtilGeneral,
           &RegisterGameTimer,
           &RegisterByteBuffer,
           &RegisterNetworkManager,
           &RegisterResourceManager,
           &RegisterUtilRes,
           &RegisterTouchLoading,
           &engine::RegisterJavaBridge,
           &RegisterJavaHelper,
           &RegisterSdkTools,
           &RegisterUtil_System,
           &RegisterBuglyUtil,
           &RegisterDeviceID,
           &RegisterProfilerLog,
           &RegisterDrawFps,
           &RegisterUtilDevice,
           &RegisterQUON_US_SDK,
           &RegisterUtilExpression,
           &RegisterImageTool,
           &RegisterScreenShotManager,
           &RegisterImageEffectBase,
           &RegisterImageEffects,
           &RegisterFlash,
           &RegisterSceneMotion,
           &RegisterAfterimages,
           &RegisterLightingChain,
           &RegisterAnimationHooks,
           &RegisterSceneMarkers,
           &RegisterModelHelper,
           &RegisterVideoPlay,
           &RegisterEventHandlers,
           &RegisterWidgetHandlers,
           &RegisterMyUIDragDropItem,
           &RegisterCustomUIGrid,
           &RegisterUIMoveSelectBox,
           &RegisterCircleTrack,
           &RegisterDragCircleTrack,
           &RegisterUtilColors,
           &RegisterUIInvisibleWidget,
           &RegisterBindRenderQueueToWidget,
           &RegisterUtilEffects,
           // start-up
           &RegisterGameManager,
           &RegisterLuaHelper,
       })
    registry.AddRegistrar(registrar);
}

}  // namespace Holmfast
