#pragma once
// What the members of a cluster clear up after each other: the work folders of members no
// longer seen, and the jobs (with their files) whose front end is gone, whose outcome nobody
// took in time, or whose files lie in the shared folder without a job. Any member may sweep
// at any time; two sweeping at once do no harm.

#include <chrono>
#include <filesystem>
#include <string>

#include "tools/fwservice/ClusterPresence.h"
#include "tools/fwservice/JobQueue.h"

// gone: the silence after which a member counts as gone. self: the sweeping member, named
// as the finisher of the jobs it fails.
void SweepCluster(JobQueue& jobs, ClusterPresence& presence, const std::filesystem::path& data,
                  std::chrono::milliseconds gone, const std::string& self);
