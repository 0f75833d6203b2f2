// The running program's core state, shared by every command.
#pragma once
#include <functional>
#include <string>

#include "app_context.h"
#include "command_table.h"
#include "host.h"
#include "opened.h"
#include "pools.h"

namespace kelvara {

struct App {
  const ApplicationContext& context;
  Host& host;
  Pools& pools;
  Opened opened;
  CommandTable commands;  // filled at start by each command folder
  App(const ApplicationContext& c, Host& h, Pools& p) : context(c), host(h), pools(p) {}
};

}  // namespace kelvara
