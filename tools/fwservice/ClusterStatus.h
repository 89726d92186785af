#pragma once
// fwservice --status --redis URL: the state of a cluster, one line each:
//
//   queue length: 0                     jobs waiting for a worker
//   jobs in flight: 2                   jobs a worker has
//   workers seen in the last minute: 3
//   front ends seen in the last minute: 2
//   failures: 0                         jobs answered as failed, ever

#include "tools/fwservice/ServiceOptions.h"

// The exit code: 0, or 1 (with a line on standard error) when Redis cannot be reached.
int PrintClusterStatus(const ClusterOptions& cluster);
