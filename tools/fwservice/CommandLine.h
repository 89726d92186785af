#pragma once
// The command line of fwservice's roles:
//
//   fwservice --port P --delete-port Q --data DIR [--redis URL] [options]   the service
//   fwservice --worker --redis URL --data DIR [options]                     a conversion worker
//   fwservice --status --redis URL                                          a cluster's state
//
// ("fwservice --convert ..." is the service's own conversion child, not read here.)

#include <optional>

#include "tools/fwservice/ServiceOptions.h"

enum class ServiceRole { Service, Worker, Status };

struct CommandLine {
  ServiceRole role = ServiceRole::Service;
  ServiceOptions options;
  long long exitAfter = 0;  // seconds; 0: until stopped
};

// Nothing, with the usage printed on standard error, for a word or value it does not take
// or a role without what it needs.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv);
