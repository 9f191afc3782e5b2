#include "res/ResourceManager.h"

#include "host/Names.h"

namespace Holmfast {

ResourceManager* Base::resManager() { return Cached(resManager_, ManagerName::Resource); }

}  // namespace Holmfast
