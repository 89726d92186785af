#pragma once
// fwservice --worker: takes conversion jobs from the cluster's queue, as many at once as
// ConversionLimits::maxParallel, and runs each in the same child process as a service on its
// own (ConversionRunner, with its time-out, output cap and niceness). A job runs from its
// input in the shared jobs folder; its result is laid beside it whole, under a name of the
// job's own, so that a job run twice (claimed again after its worker fell silent) leaves one
// result, and the first outcome is the one its front end gets. While a job runs its worker
// tells the queue so; a job no longer its own (finished elsewhere, or failed by its front
// end) is stopped. A job that fails is queued again until it has had maxAttempts runs.

#include <atomic>

#include "tools/fwservice/ServiceOptions.h"

// Runs until stopping turns true; false (with a line on standard error) when Redis or the
// data folder is not there for it at the start.
bool RunConversionWorker(const ServiceOptions& options, const std::atomic<bool>& stopping);
