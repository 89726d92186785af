#pragma once
// The list of the files a service stored: kept by the service itself in its data folder
// (LocalIndex), or in Redis, shared by every front end of a cluster (RedisIndex). A name is
// served and deleted only while it is listed.

#include <optional>
#include <string>

class StoredIndex {
 public:
  virtual ~StoredIndex() = default;

  // Lists a name; false when the list could not take it.
  virtual bool Add(const std::string& name) = 0;
  // Whether the name is listed; nothing when the list cannot be read.
  virtual std::optional<bool> Contains(const std::string& name) = 0;
  // Takes the name out of the list (a name left listed for a gone file is never served).
  virtual void Remove(const std::string& name) = 0;
};
