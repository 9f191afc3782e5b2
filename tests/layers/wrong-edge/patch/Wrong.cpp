// A patch file reaching up into the UI: the include check must refuse it.
#include "patch/VersionCheck.h"
#include "ui/TouchLoading.h"
