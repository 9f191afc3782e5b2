/*
 * Forwards the components' facade access and message subscriptions to the process-wide instances,
 * so the component itself stores no subscription list.
 */
#include "host/Base.h"

#include "host/Controller.h"

namespace Holmfast {

AppFacade& Base::facade() { return AppFacade::Instance(); }

void Base::RegisterMessage(View* view, const std::vector<std::string>& names) {
  Controller::Instance().RegisterViewCommand(view, names);
}

void Base::RemoveMessage(View* view, const std::vector<std::string>& names) {
  Controller::Instance().RemoveViewCommand(view, names);
}

}  // namespace Holmfast
