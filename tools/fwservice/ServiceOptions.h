#pragma once
// The settings of every role of fwservice: the service (on its own or as a front end of a
// cluster), a conversion worker of a cluster, and the cluster's status.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

#include "tools/fwservice/ConnectionLimits.h"
#include "tools/fwservice/ConversionRunner.h"

// A cluster: front ends and workers sharing one Redis and one data folder.
struct ClusterOptions {
  std::string redis;                     // "redis://HOST[:PORT][/DB]" or "unix:PATH"; empty: on its own
  size_t maxQueue = 64;                  // conversions waiting for a worker; more are refused at once
  int maxAttempts = 3;                   // runs of one job before it is answered as failed
  std::chrono::seconds claimAfter{30};   // silence after which a job or a member counts as lost
};

struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 8080;        // 0: any free port
  int deletePort = 8081;  // 0: any free port
  std::filesystem::path dataFolder;
  std::string publicUrl;  // the base of download addresses; empty: http://host:port
  size_t maxBody = size_t{512} << 20;
  ConnectionLimits limits;         // for each listener
  ConversionLimits conversion;
  ClusterOptions cluster;
  std::filesystem::path converter;  // the program run as "converter --convert ..."
};
