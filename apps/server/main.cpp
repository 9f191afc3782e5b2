// holmfast-server: the reference game server (see docs/network.md).
#include "tools/server/ReferenceServer.h"

int main(int argc, char** argv) { return Holmfast::ReferenceServer::Main(argc, argv); }
